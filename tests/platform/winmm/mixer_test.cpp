/*
 * Walks the winmm mixer API as a volume control would: open the device, read its destinations,
 * list the controls of the speakers line, then read and set a control by its ID. The handle in
 * mixer_ links these steps, and each later query builds on IDs and counts returned by an earlier
 * one. Volumes set this way or through the test controls are then compared with the gain the
 * platform mixer applies to a line. The second test switches between device layouts, among them
 * ones whose calls fail.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/mixer.h"
#include "platform/testing.h"
#include "platform/winmm.h"

namespace {

namespace pt = platform::testing;
using platform::audio::Line;
using platform::audio::LineGain;

class MixerModelTest : public ::testing::Test {
 protected:
  // 40000 is neither zero nor full scale, so a volume read back as 40000 must have come from here.
  // TearDown restores the standard layout, as the topology outlives a test.
  void SetUp() override { pt::SetMixerTopology(pt::MixerTopology::kStandard, 40000); }
  void TearDown() override { pt::SetMixerTopology(pt::MixerTopology::kStandard); }
  // The query calls take a general object handle, and MIXER_OBJECTF_HMIXER tells them that it is
  // an open mixer.
  HMIXEROBJ Obj() const { return reinterpret_cast<HMIXEROBJ>(mixer_); }
  HMIXER mixer_ = nullptr;
};

MIXERLINEA Destination(HMIXEROBJ mixer, DWORD d, MMRESULT* result) {
  MIXERLINEA line{};
  // The struct size must be filled in before the call. The result goes out by pointer so that a
  // test can also check for a failure.
  line.cbStruct = sizeof line;
  line.dwDestination = d;
  *result = mixerGetLineInfoA(mixer, &line, MIXER_GETLINEINFOF_DESTINATION | MIXER_OBJECTF_HMIXER);
  return line;
}

TEST_F(MixerModelTest, StandardDeviceWalksFromSpeakersToTheirSourceVolumes) {
  ASSERT_EQ(mixerGetNumDevs(), 1u);
  ASSERT_EQ(mixerOpen(&mixer_, 0, 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(pt::OpenMixerHandles(), 1);
  MIXERCAPSA caps{};
  ASSERT_EQ(mixerGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  ASSERT_EQ(caps.cDestinations, 2u);
  MMRESULT r = 0;
  MIXERLINEA speakers = Destination(Obj(), 0, &r);
  ASSERT_EQ(r, MMSYSERR_NOERROR);
  EXPECT_EQ(speakers.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  EXPECT_EQ(speakers.cConnections, 3u);
  // With two destinations the valid indexes are 0 and 1, so 2 is the first bad one.
  Destination(Obj(), 2, &r);
  EXPECT_EQ(r, MIXERR_INVALLINE);

  // The speakers' controls: a mute first, then the master volume.
  std::vector<MIXERCONTROLA> controls(speakers.cControls);
  // The count and the array must agree: the vector was sized from the same cControls.
  MIXERLINECONTROLSA query{sizeof query,       speakers.dwLineID,     {0},
                           speakers.cControls, sizeof(MIXERCONTROLA), controls.data()};
  ASSERT_EQ(mixerGetLineControlsA(Obj(), &query, MIXER_GETLINECONTROLSF_ALL | MIXER_OBJECTF_HMIXER),
            MMSYSERR_NOERROR);
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[0].dwControlType, MIXERCONTROL_CONTROLTYPE_MUTE);
  EXPECT_EQ(controls[1].dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
  query.cControls = 1;  // the count must be the line's
  EXPECT_EQ(mixerGetLineControlsA(Obj(), &query, MIXER_GETLINECONTROLSF_ALL | MIXER_OBJECTF_HMIXER),
            MMSYSERR_INVALPARAM);

  MIXERCONTROLDETAILS_UNSIGNED value{};
  MIXERCONTROLDETAILS details{};
  details.cbStruct = sizeof details;
  // The control is named by the ID just listed. The same struct is reused below, with the value or
  // the ID changed in place.
  details.dwControlID = controls[1].dwControlID;
  details.cChannels = 1;
  details.cbDetails = sizeof value;
  details.paDetails = &value;
  ASSERT_EQ(mixerGetControlDetailsA(Obj(), &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
  EXPECT_EQ(value.dwValue, 40000u);

  // The wave-out source, and what its volume does to the platform mixer's line.
  MIXERLINEA wave = speakers;
  // The copy keeps the struct size and destination 0. Sources are numbered within a destination,
  // so only dwSource needs setting.
  wave.dwSource = 0;
  ASSERT_EQ(mixerGetLineInfoA(Obj(), &wave, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER),
            MMSYSERR_NOERROR);
  EXPECT_EQ(wave.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT);
  // The master goes to full scale first, so the gains below are those of the sources alone: 16384
  // gives about 0.25 and 40000 about 0.61.
  value.dwValue = 65535;
  ASSERT_EQ(mixerSetControlDetails(Obj(), &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
  pt::SetMixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 16384);
  EXPECT_NEAR(LineGain(Line::kWaveOut), 16384 / 65535.0, 1e-6);
  EXPECT_NEAR(LineGain(Line::kCompactDisc), 40000 / 65535.0, 1e-6);
  // One above the largest volume, 65535.
  value.dwValue = 65536;
  EXPECT_EQ(mixerSetControlDetails(Obj(), &details, MIXER_OBJECTF_HMIXER), MIXERR_INVALVALUE);
  // The value is still out of range here, so the expected error shows that the control is looked
  // up before the value is judged.
  details.dwControlID = 0;
  EXPECT_EQ(mixerSetControlDetails(Obj(), &details, MIXER_OBJECTF_HMIXER), MIXERR_INVALCONTROL);

  ASSERT_EQ(mixerClose(mixer_), MMSYSERR_NOERROR);
  // mixer_ still holds the closed handle, and that stale value must be refused by a second close
  // and by a query.
  EXPECT_EQ(mixerClose(mixer_), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(mixerGetLineInfoA(Obj(), &wave, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER),
            MMSYSERR_INVALHANDLE);
  EXPECT_EQ(pt::OpenMixerHandles(), 0);
}

TEST_F(MixerModelTest, TopologiesFromTheTestControls) {
  pt::SetMixerTopology(pt::MixerTopology::kNoDevice);
  EXPECT_EQ(mixerGetNumDevs(), 0u);
  EXPECT_EQ(mixerOpen(&mixer_, 0, 0, 0, 0), MMSYSERR_BADDEVICEID);
  pt::SetMixerTopology(pt::MixerTopology::kFailingOpen);
  // The device is still counted, so the failure appears only when it is opened.
  EXPECT_EQ(mixerGetNumDevs(), 1u);
  EXPECT_NE(mixerOpen(&mixer_, 0, 0, 0, 0), MMSYSERR_NOERROR);
  pt::SetMixerTopology(pt::MixerTopology::kFailingCaps);
  MIXERCAPSA caps{};
  EXPECT_NE(mixerGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  pt::SetMixerTopology(pt::MixerTopology::kTwoWaveOuts, 1000);
  // The last argument picks the second wave-out line; the first must keep its initial 1000.
  pt::SetMixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2000, 1);
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0), 1000u);
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 1), 2000u);
  pt::SetMixerTopology(pt::MixerTopology::kSpeakersWithoutVolume);
  // A missing volume control reads as 0 but does not silence the output: the gain stays 1.
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), 0u);
  EXPECT_FLOAT_EQ(LineGain(Line::kWaveOut), 1.0f);
}

}  // namespace
