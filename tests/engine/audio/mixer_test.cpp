/*
 * Checks the mixer module on simulated mixer devices. A test picks a topology and a starting
 * volume before it runs Initialize, directly or through VornMCI::Initialize, because that call
 * finds the controls and remembers the volumes that RestoreVolume later puts back. Results are
 * read from the simulated mixer, the slots, the log and, in the last test, the rendered sound.
 */
#include "engine/audio/mci_fixture.h"

namespace {

using mci_test::MciFixture;
namespace pt = platform::testing;

// These pieces are joined in the order Initialize logs them; a line is left out where its control
// or device was not found.
const std::string kHead =
    "\n============================================== Initialize Audio Mixer\n";
const std::string kOneDevice = "  ■ ミキサーデバイス数 1\n";
const std::string kSpeakers =
    "    ○デバイスNo.00 \"Master Volume\" [Volume]\n"
    "       スピーカーに接続\n";
const std::string kRecording = "    ○デバイスNo.01 \"Recording Control\" [Recording]\n";
const std::string kMaster = "       ライン出力をサポート\n";
const std::string kWave = "            ・WAVE OUTボリュームコントロールをサポート\n";
const std::string kSynth = "            ・SYNTHESIZERボリュームコントロールをサポート\n";
const std::string kCd = "            ・ANALOG-CDAUDIOボリュームコントロールをサポート\n";

TEST_F(MciFixture, MixerTopologiesLogAndFindTheirSlots) {
  struct Case {
    pt::MixerTopology topology;
    int32_t result;
    std::string log;
    std::vector<int32_t> valid;
  } cases[] = {
      {pt::MixerTopology::kStandard,
       1,
       kHead + kOneDevice + kSpeakers + kMaster + kWave + kSynth + kCd + kRecording,
       {1, 1, 1, 1}},
      {pt::MixerTopology::kNoDevice,
       0,
       kHead + "  エラー : ミキサーデバイスがありません\n",
       {0, 0, 0, 0}},
      {pt::MixerTopology::kFailingOpen,
       0,
       kHead + kOneDevice + "  エラー : ミキサーデバイスのオープンに失敗\n",
       {0, 0, 0, 0}},
      {pt::MixerTopology::kNoSpeakers,
       1,
       kHead + kOneDevice + "    ○デバイスNo.00 \"Recording Control\" [Recording]\n",
       {0, 0, 0, 0}},
      {pt::MixerTopology::kSpeakersWithoutVolume,
       1,
       kHead + kOneDevice + kSpeakers + kRecording,
       {0, 0, 0, 0}},
      {pt::MixerTopology::kTwoWaveOuts,
       1,
       kHead + kOneDevice + kSpeakers + kMaster + kWave + kSynth + kCd + kRecording,
       {1, 1, 1, 1}},
      {pt::MixerTopology::kFailingCaps,
       1,
       kHead + kOneDevice + "  ミキサーデバイス情報の取得に失敗\n",
       {0, 0, 0, 0}},
  };
  // The cases share one module, so a start must also undo the one before: after the standard
  // topology, kNoDevice has to leave the four slots invalid with a start volume of 0.
  for (const Case& c : cases) {
    pt::SetMixerTopology(c.topology, 30000);
    ClearLog();
    EXPECT_EQ(VornMixer::Initialize(), c.result) << static_cast<int>(c.topology);
    EXPECT_EQ(Log(), c.log) << static_cast<int>(c.topology);
    EXPECT_EQ(VornMixer::IsReady(), c.result);
    for (int32_t slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(VornMixer::GetSlot(slot)->valid, c.valid[slot]) << slot;
      EXPECT_EQ(VornMixer::GetStartVolume(slot), c.valid[slot] ? 30000u : 0u) << slot;
    }
    // No mixer handle stays open after Initialize, also where a step failed.
    EXPECT_EQ(pt::OpenMixerHandles(), 0);
  }
}

TEST_F(MciFixture, MixerSetVolumeClampsAndKeepsTheStartValue) {
  pt::SetMixerTopology(pt::MixerTopology::kTwoWaveOuts, 30000);
  ASSERT_EQ(VornMixer::Initialize(), 1);
  // Two wave-outs: the first one is the slot.
  EXPECT_EQ(VornMixer::SetVolume(70000, VornMixer::kWaveOut), 1);
  // 70000 is cut to 65535 and, below, -5 is raised to 0. The second wave-out keeps its 30000, so
  // the slot's own control was the one written.
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0), 65535u);
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 1), 30000u);
  EXPECT_EQ(VornMixer::SetVolume(-5, VornMixer::kMaster), 1);
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), 0u);
  EXPECT_EQ(VornMixer::GetStartVolume(VornMixer::kWaveOut), 30000u);
  EXPECT_EQ(VornMixer::GetStartVolume(VornMixer::kMaster), 30000u);
  // Slots run from 0 to 3, so -1 and 4 lie just outside on either side.
  for (int32_t slot : {-1, 4}) {
    EXPECT_EQ(VornMixer::SetVolume(100, slot), 0);
    EXPECT_EQ(VornMixer::GetStartVolume(slot), 0u);
    EXPECT_EQ(VornMixer::ApplyVolume(nullptr, slot), 0);
  }
  // The device's own panel moved the synthesizer; teardown puts every slot back.
  pt::SetMixerVolume(MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, 12345);
  // The start volumes go back to the four slots whether or not SetVolume had touched them: the
  // synthesizer was moved from outside the module and returns to 30000 too.
  VornMixer::RestoreVolume();
  for (DWORD line :
       {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
        MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC})
    EXPECT_EQ(pt::MixerVolume(line), 30000u) << line;
  EXPECT_EQ(pt::OpenMixerHandles(), 0);
}

// A slot whose control was never found still sends its details as they stand, and the answer
// is the mixer's.
TEST_F(MciFixture, MixerSlotNeverFoundSendsItsDetailsAsTheyStand) {
  pt::SetMixerTopology(pt::MixerTopology::kSpeakersWithoutVolume, 30000);
  ASSERT_EQ(VornMixer::Initialize(), 1);
  ASSERT_EQ(VornMixer::GetSlot(VornMixer::kMaster)->valid, 0);
  // Empty details: the mixer refuses them.
  EXPECT_EQ(VornMixer::SetVolume(100, VornMixer::kMaster), 0);
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT), 30000u);
  pt::SetMixerTopology(pt::MixerTopology::kNoDevice);
  // Start-up fails here, and both calls below still have to return, SetVolume with 0.
  ASSERT_EQ(VornMixer::Initialize(), 0);
  EXPECT_EQ(VornMixer::SetVolume(100, VornMixer::kMaster), 0);
  VornMixer::RestoreVolume();
}

// A never-found slot whose details do name a control (the speakers' volume, kept from a start
// on another device): no control is found on its empty line, the value as it stands is sent
// and the mixer's yes is the answer.
TEST_F(MciFixture, MixerSlotNeverFoundStillSendsWhatItHolds) {
  pt::SetMixerTopology(pt::MixerTopology::kStandard, 30000);
  ASSERT_EQ(VornMixer::Initialize(), 1);
  // GetSlot hands out a pointer to const, so the cast lets the test put the slot in this mixed
  // state. 1234 differs from the requested 100 to show which of the two was sent.
  auto* master = const_cast<VornMixerSlot*>(VornMixer::GetSlot(VornMixer::kMaster));
  master->valid = 0;
  master->line = MIXERLINEA{};
  master->value.dwValue = 1234;
  EXPECT_EQ(VornMixer::SetVolume(100, VornMixer::kMaster), 1);
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), 1234u);
}

TEST_F(MciFixture, RenderedWaveLevelFollowsTheWaveOutVolume) {
  // Full volume makes both gains 1, so the first reading is the wave's own 0.5.
  pt::SetMixerTopology(pt::MixerTopology::kStandard, 65535);
  VornMCI::Initialize();
  const std::string wave = Wave("level.wav", 1000, 0.5f);
  VornMCI::LoopWave(wave.c_str());
  EXPECT_NEAR(Pass(10)[100], 0.5f, 1e-3);
  VornMixer::SetVolume(65535 / 4, VornMixer::kWaveOut);
  EXPECT_NEAR(Pass(10)[100], 0.5f / 4, 1e-3);
  // The master gain multiplies the wave-out gain: 0.5 / 4 / 2 = 0.0625. What the integer divisions
  // cut off (65535 / 4 is 16383) is far below the tolerance of 0.001.
  VornMixer::SetVolume(65535 / 2, VornMixer::kMaster);
  EXPECT_NEAR(Pass(10)[100], 0.5f / 8, 1e-3);
  VornMCI::Finalize();
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT), 65535u);
}

}  // namespace
