/*
 * Checks that a stage's input is recorded frame by frame and played back word for word, and that
 * replay records are reset and summarised correctly. SampleInput turns the held keys into
 * ButtonState, packs it into LiveReplayBlock at ReplayFrame and advances that counter;
 * PlayBackInput goes the other way, from the current stage's block in ReplayData. The two share
 * the counter and the button words, so a test that plays back what it recorded first copies the
 * live block into ReplayData and sets ReplayFrame to 0. The slot scan is tested apart from this,
 * on files written to a temporary data folder.
 */
#include "game/core/replay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/data/data_dir_fixture.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/input.h"
#include "engine/core/input_window_fixture.h"
#include "game/data/config.h"
#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/data/scrambled_file.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

namespace pt = platform::testing;

class ReplayTest : public ::testing::Test {
 protected:
  // The replay code works on globals, so whatever an earlier test left in them is cleared here.
  // Stage 1 is a valid default, since playback finds a block only for stages 1-6. The window opens
  // before the engine's input starts, and TearDown undoes the two in reverse order.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(input_window::Open("replay", DefWindowProcA, 0, 0, 0));
    ASSERT_EQ(VornInput::Initialize(nullptr), 1);
    SetDefaultKeyConfig();
    ResetInputMapping();
    RunState = {};
    RunState.stage = 1;
    std::memset(&ReplayData, 0, sizeof(ReplayData));
    std::memset(&LiveReplayBlock, 0, sizeof(LiveReplayBlock));
    ReplayFrame = 0;
  }
  void TearDown() override {
    VornInput::Finalize();
    ResetInputMapping();
    input_window::Close();
  }

  void HoldKeys(const std::vector<int>& keys) { held_.Hold(keys); }

  input_window::HeldKeys held_;
};

// Words not named in the set stay 0, the state of a button that is up, so each expected value
// shows only the buttons listed.
uint32_t Pack(std::initializer_list<std::pair<uint32_t, uint32_t>> set) {
  uint32_t buttons[10] = {};
  for (auto [word, state] : set) buttons[word] = state;
  return PackInputWord(buttons);
}

// Each button's state 0-3 is shifted to its own pair of bits: shot 1 << 8 is 0x100, bomb 2 << 16
// is 0x20000 and up 3 << 0 is 3, together 0x20103.
TEST(ReplayInputWord, TwoBitsPerButtonInTheRecordedOrder) {
  EXPECT_EQ(Pack({{kButtonShot, 1}, {kButtonBomb, 2}, {kButtonUp, 3}}), 0x20103u);
  const struct {
    uint32_t word;
    int shift;
  } fields[] = {{kButtonUp, 0},    {kButtonDown, 2},       {kButtonLeft, 4},   {kButtonRight, 6},
                {kButtonShot, 8},  {kButtonFormation, 10}, {kButtonPart2, 12}, {kButtonPart3, 14},
                {kButtonBomb, 16}, {kButtonSlow, 18}};
  for (const auto& f : fields) {
    for (uint32_t state = 0; state < 4; ++state) {
      EXPECT_EQ(Pack({{f.word, state}}), state << f.shift) << "word " << f.word;
      uint32_t out[10];
      std::memset(out, 0xFF, sizeof(out));
      // The output starts as all ones, so the zeros expected for the other nine words prove that
      // unpacking writes every word, not just the non-zero ones.
      UnpackInputWord(state << f.shift, out);
      for (uint32_t w = 0; w < 10; ++w) EXPECT_EQ(out[w], w == f.word ? state : 0u);
    }
  }
  // Bits 20-31 carry nothing either way.
  uint32_t all[10];
  UnpackInputWord(0xFFFFFFFFu, all);
  for (uint32_t w : all) EXPECT_EQ(w, 3u);
  // Ten buttons of two bits fill bits 0-19, hence 0xFFFFF.
  EXPECT_EQ(PackInputWord(all), 0xFFFFFu);
}

TEST_F(ReplayTest, SamplingRecordsTheLayoutOfTheRunsControlType) {
  // Layout B (control type 0): A is the formation word; Z held three frames, then let go.
  RunState.controlType = 0;
  const std::vector<std::vector<int>> frames = {{'Z', 'A'}, {'Z'}, {'Z', 'C'}, {}};
  for (const auto& keys : frames) {
    HoldKeys(keys);
    SampleInput();
  }
  EXPECT_EQ(ReplayFrame, 4u);
  // The states are 2 for just pressed, 1 for held, 3 for just released and 0 for up. A is down in
  // the first frame only, so its field goes 2, 3, 0 while Z's goes 2, 1, 1, 3.
  EXPECT_EQ(LiveReplayBlock.input[0], (2u << 8) | (2u << 10));
  EXPECT_EQ(LiveReplayBlock.input[1], (1u << 8) | (3u << 10));
  EXPECT_EQ(LiveReplayBlock.input[2], 1u << 8);  // C means nothing in layout B
  EXPECT_EQ(LiveReplayBlock.input[3], 3u << 8);

  // Layout A (control type 1): C is the formation word, A nothing.
  RunState.controlType = 1;
  HoldKeys({'C', 'A', VK_SHIFT});
  SampleInput();
  // Z's release was reported in the previous frame, so the shot field is back to 0 and only the
  // two new presses remain.
  EXPECT_EQ(LiveReplayBlock.input[4], (2u << 10) | (2u << 18));
}

TEST_F(ReplayTest, FramesPast28000ShareTheLastWord) {
  // A marker value in every word shows which ones sampling leaves alone.
  for (uint32_t w = 0; w < kReplayInputWords; ++w) LiveReplayBlock.input[w] = 0xBAD;
  ReplayFrame = 27998;
  const std::vector<std::vector<int>> frames = {{VK_UP}, {VK_DOWN}, {'Z'}, {'X'}, {VK_LEFT}};
  for (const auto& keys : frames) {
    HoldKeys(keys);
    SampleInput();
  }
  // Five frames were sampled from 27998, but the counter stops at 28000: the first two frames get
  // words of their own and the last three all write word 28000.
  EXPECT_EQ(ReplayFrame, 28000u);
  EXPECT_EQ(LiveReplayBlock.input[27997], 0xBADu);
  EXPECT_EQ(LiveReplayBlock.input[27998], 2u);
  EXPECT_EQ(LiveReplayBlock.input[27999], (3u << 0) | (2u << 2));
  // The last frame's state; the frames between were overwritten.
  EXPECT_EQ(LiveReplayBlock.input[28000], (2u << 4) | (3u << 16));
  EXPECT_EQ(LiveReplayBlock.input[28001], 0xBADu);

  // A counter already past 28,000 records nothing, but the words are still refreshed.
  ReplayFrame = 29000;
  HoldKeys({VK_RIGHT});
  SampleInput();
  EXPECT_EQ(ButtonState[kButtonRight], kInputPressed);
  EXPECT_EQ(LiveReplayBlock.input[28000], (2u << 4) | (3u << 16));
  EXPECT_EQ(LiveReplayBlock.input[29000], 0xBADu);
  EXPECT_EQ(ReplayFrame, 29000u);
}

// Records a pseudo-random run with pauses, then requires playback to reproduce all ten button
// words of every sampled frame.
TEST_F(ReplayTest, ARecordedStagePlaysBackTheSameWordsAcrossPauses) {
  RunState.stage = 4;
  RunState.controlType = 0;
  const int keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, 'Z', 'X', 'A', 'S', 'D', VK_SHIFT};
  std::vector<std::vector<uint32_t>> recorded;
  uint32_t seed = 12345;
  auto next = [&seed] {
    // A small generator of its own keeps the key script identical on every run. Unsigned
    // arithmetic wraps by definition, and the upper bits are used because the low bits of such a
    // generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int frame = 0; frame < 4000; ++frame) {
    std::vector<int> held;
    for (int k : keys)
      if (next() % 3 == 0) held.push_back(k);
    HoldKeys(held);
    // The held keys have already changed by now, so a press or release during a pause shows up
    // only at the next sampled frame, measured against the last sampled one.
    if (next() % 10 == 0) continue;  // paused: no input read, no word, no frame counted
    SampleInput();
    recorded.emplace_back(ButtonState, ButtonState + kButtonCount);
  }
  ASSERT_EQ(ReplayFrame, recorded.size());
  // Fewer words than frames proves that the script really contained pauses.
  ASSERT_LT(recorded.size(), 4000u);

  // Blocks are indexed by stage number minus one, so stage 4 plays from stages[3].
  ReplayData.stages[3] = LiveReplayBlock;
  // Clears the button words left by recording, so that what is compared below comes from the
  // block.
  ResetInputMapping();
  HoldKeys({'Z', VK_UP});  // live keys are ignored during playback
  RunState.stageChain = 2;
  ReplayFrame = 0;
  for (size_t f = 0; f < recorded.size(); ++f) {
    PlayBackInput();
    ASSERT_EQ(std::vector<uint32_t>(ButtonState, ButtonState + kButtonCount), recorded[f])
        << "frame " << f;
  }
  EXPECT_EQ(ReplayFrame, recorded.size());
}

TEST_F(ReplayTest, PlaybackNeverReadsPastTheBlock) {
  RunState.stage = 6;
  // The word 0x20103 unpacks to up 3, shot 1 and bomb 2, which shows that the very last word of
  // the block is still played.
  ReplayData.stages[5].input[kReplayInputWords - 1] = 0x20103;
  ReplayFrame = kReplayInputWords - 1;
  PlayBackInput();
  EXPECT_EQ(ButtonState[kButtonUp], 3u);
  EXPECT_EQ(ButtonState[kButtonShot], 1u);
  EXPECT_EQ(ButtonState[kButtonBomb], 2u);
  // Past the last word every button reads up, and the counter goes on.
  for (int i = 0; i < 3; ++i) {
    PlayBackInput();
    for (uint32_t w : ButtonState) EXPECT_EQ(w, 0u);
  }
  EXPECT_EQ(ReplayFrame, kReplayInputWords + 3);

  // A stage outside 1-6 (100: quit from the pause panel) has no block to read.
  for (int8_t stage : {0, 7, 100, -1}) {
    RunState.stage = stage;
    ReplayFrame = 0;
    // A non-zero state beforehand means the 0 expected below must have been written by the call,
    // not left over.
    ButtonState[kButtonShot] = 2;
    PlayBackInput();
    EXPECT_EQ(ButtonState[kButtonShot], 0u) << int(stage);
  }
}

TEST_F(ReplayTest, ResettingTheRecordKeepsTheNameAndEachStagesStartCounts) {
  // Filling the record with 0xAB makes every byte the reset skips visible.
  std::memset(&ReplayData, 0xAB, sizeof(ReplayData));
  ResetReplayRecord();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&ReplayData);
  for (size_t i = 0; i < 20; ++i) {
    const bool kept = i >= 5 && i <= 10;  // the name
    EXPECT_EQ(bytes[i], kept ? 0xAB : 0) << "header byte " << i;
  }
  for (size_t s = 0; s < 6; ++s) {
    // The blocks follow the 20-byte header directly, and each begins with 24 bytes of its own
    // before the input words.
    const uint8_t* block = bytes + 20 + s * sizeof(ReplayStageBlock);
    for (size_t i = 0; i < 24; ++i) {
      const bool kept = (i >= 1 && i <= 3) || (i >= 20 && i <= 23);  // padding, lives, options,
                                                                     // extend count
      EXPECT_EQ(block[i], kept ? 0xAB : 0) << "stage " << s + 1 << " byte " << i;
    }
    EXPECT_EQ(ReplayData.stages[s].input[0], 0u);
    EXPECT_EQ(ReplayData.stages[s].input[kReplayInputWords - 1], 0u);
  }
}

TEST_F(ReplayTest, SlotScanSummarisesReadableFilesAndBlanksTheRest) {
  DataDir dir;
  std::filesystem::create_directory(dir.File("replay"));
  // Being static keeps a record of several hundred kilobytes off the stack.
  static ReplayRecord record;
  std::memset(&record, 0, sizeof(record));
  record.difficulty = 2;
  const uint8_t name[6] = {7, 4, 11, 11, 14, 38};
  std::memcpy(record.name, name, 6);
  record.score = 5000000;
  record.maxChain = 321;
  record.formation[0] = 3;
  record.formation[1] = 9;
  record.formation[2] = 23;
  // End scores are running totals across the stages; the summary is expected to hold each stage's
  // own gain.
  const uint32_t ends[6] = {1000, 3500, 3500, 9000, 0, 0};
  for (int s = 0; s < 6; ++s) {
    record.stages[s].complete = s < 4 ? 1 : 0;
    record.stages[s].endScore = ends[s];
    record.stages[s].maxChain = 10u * (s + 1);
  }
  for (const char* file : {"replay/kvrpy_03.rpy", "replay/kvrpy_09.rpy", "replay/kvrpy_10.rpy",
                           "replay/kvrpy_29.rpy"}) {
    // Raising the score before each write tells the files apart: slot 3 gets 5000001 and slot 29,
    // the fourth file, 5000004.
    record.score += 1;
    ASSERT_EQ(WriteScrambledFile(dir.File(file).c_str(), &record, sizeof(record)), 1u);
  }
  // Another size, or a name without the leading zero, is no replay.
  ASSERT_EQ(WriteScrambledFile(dir.File("replay/kvrpy_05.rpy").c_str(), &record, 720160), 1u);
  ASSERT_EQ(WriteScrambledFile(dir.File("replay/kvrpy_1.rpy").c_str(), &record, sizeof(record)),
            1u);
  // Stale bytes in every slot make sure that blank entries are written by the scan.
  std::memset(ReplaySummaries, 0x55, sizeof(ReplaySummaries));

  ScanReplaySlots();
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot) {
    SCOPED_TRACE(slot);
    const ReplaySummary& s = ReplaySummaries[slot];
    const bool valid = slot == 3 || slot == 9 || slot == 10 || slot == 29;
    ASSERT_EQ(s.valid, valid ? 1 : 0);
    if (!valid) {
      for (uint8_t cell : s.name) EXPECT_EQ(cell, 38);
      ReplaySummary blank;
      // The comparison covers the whole structure, so apart from six name cells of 38 an unused
      // slot must be zero in every byte.
      std::memset(&blank, 0, sizeof(blank));
      std::memset(blank.name, 38, 6);
      EXPECT_EQ(std::memcmp(&s, &blank, sizeof(s)), 0);
      continue;
    }
    EXPECT_EQ(s.difficulty, 2);
    EXPECT_EQ(std::memcmp(s.name, name, 6), 0);
    EXPECT_EQ(s.maxChain, 321u);
    EXPECT_EQ(s.formation[2], 23);
    // Each gain is the end score minus the previous stage's: 3500 - 1000 = 2500, then 3500 - 3500
    // = 0. The unplayed fifth stage gives 0 - 9000 = -9000, which is not clamped to 0.
    const int32_t gained[6] = {1000, 2500, 0, 5500, -9000, 0};
    for (int n = 0; n < 6; ++n) {
      EXPECT_EQ(s.stageComplete[n], n < 4 ? 1 : 0);
      EXPECT_EQ(s.stageScore[n], gained[n]);
      EXPECT_EQ(s.stageMaxChain[n], 10u * (n + 1));
    }
  }
  EXPECT_EQ(ReplaySummaries[3].score, 5000001u);
  EXPECT_EQ(ReplaySummaries[29].score, 5000004u);
}

}  // namespace
