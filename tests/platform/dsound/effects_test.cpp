// A buffer's effects as the mix hears them, and the parameters in force as the audio test
// control reports them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound.h"
#include "platform/testing.h"
#include "platform/dsound/dsound_fixture.h"

namespace {

namespace testing_ = platform::testing;

// Buffers with effect control, reached through IDirectSoundBuffer8; no effect outlives a test.
class BufferEffectsTest : public dsound_test::DirectSoundTest {
 protected:
  void TearDown() override {
    DirectSoundTest::TearDown();
    EXPECT_TRUE(testing_::AudioEffectsInForce().empty());
  }
  // A mono buffer with effect control holding `samples`.
  IDirectSoundBuffer8* Make8(const std::vector<std::int16_t>& samples, DWORD rate = 44100) {
    IDirectSoundBuffer* b =
        Make(samples, 1, rate,
             DSBCAPS_CTRLFX | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE);
    void* b8 = nullptr;
    if (b) {
      EXPECT_EQ(b->QueryInterface(IID_IDirectSoundBuffer8, &b8), DS_OK);
    }
    if (b8) static_cast<IUnknown*>(b8)->Release();  // the fixture holds the buffer
    return static_cast<IDirectSoundBuffer8*>(b8);
  }
  static HRESULT SetOne(IDirectSoundBuffer8* b, REFGUID effectClass) {
    DSEFFECTDESC desc{32, 0, effectClass, 0, 0};
    return b->SetFX(1, &desc, nullptr);
  }
};

std::vector<std::int16_t> Click(std::size_t frames) {
  std::vector<std::int16_t> s(frames, 0);
  s[0] = 16384;
  return s;
}

TEST_F(BufferEffectsTest, EchoOfA22050HzSoundComesAfter500MsOfOutput) {
  IDirectSoundBuffer8* b = Make8(Click(22050 * 12 / 10), 22050);
  ASSERT_EQ(SetOne(b, GUID_DSFX_STANDARD_ECHO), DS_OK);
  b->Play(0, 0, 0);
  const std::vector<float> out = testing_::RenderAudio(44100 + 8);
  // The click, resampled to the output rate, at half level (wet/dry 50 %); its repeat exactly
  // 22,050 output frames later, then at a quarter.
  EXPECT_NEAR(out[0], 0.25f, 1e-6);
  EXPECT_NEAR(out[2], 0.125f, 1e-6);  // the interpolated frame after the click
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(out[2 * (22050 + k)], out[2 * k], 1e-6) << k;
    EXPECT_NEAR(out[2 * (44100 + k) + 1], 0.5f * out[2 * k + 1], 1e-6) << k;
  }
  b->Stop();
}

TEST_F(BufferEffectsTest, SettingsInForceFollowSetFxAndThePreset) {
  IDirectSoundBuffer8* b = Make8(Click(8000));
  ASSERT_EQ(SetOne(b, GUID_DSFX_STANDARD_ECHO), DS_OK);
  std::vector<testing_::AudioEffectSettings> in_force = testing_::AudioEffectsInForce();
  ASSERT_EQ(in_force.size(), 1u);
  EXPECT_EQ(in_force[0].name, "echo");
  EXPECT_EQ(in_force[0].Get("wet_dry_mix"), 50.0);
  EXPECT_EQ(in_force[0].Get("feedback"), 50.0);
  EXPECT_EQ(in_force[0].Get("left_delay_ms"), 500.0);
  EXPECT_EQ(in_force[0].Get("right_delay_ms"), 500.0);
  EXPECT_EQ(in_force[0].Get("pan_delay"), 0.0);

  // A second SetFX replaces the first; the reverb starts with the default environment.
  ASSERT_EQ(SetOne(b, GUID_DSFX_STANDARD_I3DL2REVERB), DS_OK);
  in_force = testing_::AudioEffectsInForce();
  ASSERT_EQ(in_force.size(), 1u);
  EXPECT_EQ(in_force[0].name, "i3dl2_reverb");
  EXPECT_EQ(in_force[0].Get("room"), -1000.0);
  EXPECT_EQ(in_force[0].Get("room_hf"), -100.0);
  EXPECT_FLOAT_EQ(in_force[0].Get("decay_time"), 1.49f);
  EXPECT_EQ(in_force[0].Get("reflections"), -2602.0);
  EXPECT_EQ(in_force[0].Get("reverb"), 200.0);
  EXPECT_FLOAT_EQ(in_force[0].Get("hf_reference"), 5000.0f);

  void* object = nullptr;
  ASSERT_EQ(b->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXI3DL2Reverb8, &object),
            DS_OK);
  auto* reverb = static_cast<IDirectSoundFXI3DL2Reverb8*>(object);
  EXPECT_EQ(reverb->SetPreset(2), DS_OK);  // padded cell
  const auto padded = testing_::AudioEffectsInForce();
  ASSERT_EQ(padded.size(), 1u);
  EXPECT_EQ(padded[0].Get("room_hf"), -6000.0);
  EXPECT_FLOAT_EQ(padded[0].Get("decay_time"), 0.17f);
  EXPECT_FLOAT_EQ(padded[0].Get("decay_hf_ratio"), 0.10f);
  EXPECT_EQ(padded[0].Get("reflections"), -1204.0);
  EXPECT_FLOAT_EQ(padded[0].Get("reflections_delay"), 0.001f);
  EXPECT_EQ(padded[0].Get("reverb"), 207.0);
  EXPECT_FLOAT_EQ(padded[0].Get("reverb_delay"), 0.002f);

  // An unknown environment is refused and changes nothing.
  EXPECT_EQ(reverb->SetPreset(30), E_INVALIDARG);
  EXPECT_EQ(reverb->SetPreset(0xFFFFFFFFu), E_INVALIDARG);
  EXPECT_EQ(testing_::AudioEffectsInForce()[0].parameters, padded[0].parameters);
  DWORD preset = 99;
  reverb->GetPreset(&preset);
  EXPECT_EQ(preset, 2u);
  reverb->Release();

  // Two effects at once run as a chain, in order; count 0 removes them.
  const DSEFFECTDESC two[] = {{32, 0, GUID_DSFX_STANDARD_GARGLE, 0, 0},
                              {32, 0, GUID_DSFX_STANDARD_PARAMEQ, 0, 0}};
  ASSERT_EQ(b->SetFX(2, two, nullptr), DS_OK);
  in_force = testing_::AudioEffectsInForce();
  ASSERT_EQ(in_force.size(), 2u);
  EXPECT_EQ(in_force[0].name, "gargle");
  EXPECT_EQ(in_force[0].Get("rate_hz"), 20.0);
  EXPECT_EQ(in_force[1].name, "param_eq");
  EXPECT_EQ(in_force[1].Get("center_hz"), 8000.0);
  EXPECT_EQ(in_force[1].Get("bandwidth_semitones"), 12.0);
  EXPECT_EQ(in_force[1].Get("gain_db"), 0.0);
  // A refused SetFX keeps the chain that was there.
  const DSEFFECTDESC bad{32, 0, IID_IDirectSound8, 0, 0};
  EXPECT_EQ(b->SetFX(1, &bad, nullptr), DSERR_FXUNAVAILABLE);
  EXPECT_EQ(testing_::AudioEffectsInForce().size(), 2u);
  ASSERT_EQ(b->SetFX(0, nullptr, nullptr), DS_OK);
  EXPECT_TRUE(testing_::AudioEffectsInForce().empty());
}

TEST_F(BufferEffectsTest, EffectStartsFreshOnEverySetFxAndRunsOnlyWhilePlaying) {
  std::vector<std::int16_t> tone(44100);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<std::int16_t>(9000 * std::sin(i * 0.05));
  IDirectSoundBuffer8* b = Make8(tone);
  ASSERT_EQ(SetOne(b, GUID_DSFX_STANDARD_I3DL2REVERB), DS_OK);
  b->Play(0, 0, DSBPLAY_LOOPING);
  const std::vector<float> first = testing_::RenderAudio(30000);
  b->Stop();
  EXPECT_EQ(testing_::RenderAudio(2000), std::vector<float>(4000, 0.0f));  // no tail while stopped
  // The same again after a new SetFX: the reverb's state from the first run is gone.
  b->SetCurrentPosition(0);
  ASSERT_EQ(SetOne(b, GUID_DSFX_STANDARD_I3DL2REVERB), DS_OK);
  b->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_EQ(testing_::RenderAudio(30000), first);
  b->Stop();
  // Volume applies after the effect.
  b->SetCurrentPosition(0);
  ASSERT_EQ(SetOne(b, GUID_DSFX_STANDARD_I3DL2REVERB), DS_OK);
  b->SetVolume(-600);
  b->Play(0, 0, DSBPLAY_LOOPING);
  const std::vector<float> quieter = testing_::RenderAudio(30000);
  b->Stop();
  const float g = static_cast<float>(std::pow(10.0, -600 / 2000.0));
  double worst = 0;
  for (std::size_t i = 0; i < first.size(); ++i)
    worst = std::max(worst, std::fabs(static_cast<double>(quieter[i] - first[i] * g)));
  EXPECT_LT(worst, 1e-6);
}

}  // namespace
