// Stages 1-4 of a story game on the demo data, played through their boss fights by a bot that
// holds the shot, follows slot 0 sideways and taps the shot through conversations and the
// result: each stage runs its whole outline and chains on to the next, and a recorded stage 1
// plays back frame for frame. The timelines are passed over (the showcase's stage runs play
// them), so that the fights alone take the time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/harness/boss_bot.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "stage_events_probe.h"

namespace {

struct StageRun {
  std::vector<int> phases;  // each phase as it was entered, cut-ins left out
  std::set<int> blocks;     // conversations loaded
  std::set<int> cutIns;
  int32_t hpAtDefeat = 1;  // the gauge as the fight ended
  int frames = 0;
};

class BossBotTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    platform::testing::RecordDraws(false);
    platform::testing::SkipRasterizing(true);
    ASSERT_TRUE(probe_.ReadConversations());
  }
  void TearDown() override {
    platform::testing::SkipRasterizing(false);
    StageFixture::TearDown();
  }

  // One frame of the main loop; a stage that has just been loaded has its timeline passed over.
  void Frame() {
    const bool loading = ScreenInitPending != 0;
    RunFrame();
    if (loading && ScreenState == kScreenGame) TimelineIndex = TemplateUsedCount;
  }

  // Plays the current stage to its end with the bot, noting what the sequencer did.
  StageRun PlayStage(std::vector<uint64_t>* hashes) {
    StageRun run;
    const int stage = RunState.stage;
    int8_t phase = 0;
    uint8_t talking = 0, cutting = 0;
    for (int f = 0; f < kFrameLimit && ScreenState == kScreenGame && RunState.stage == stage; ++f) {
      bot_.Drive(f);
      Frame();
      ++run.frames;
      if (hashes && ScreenState == kScreenGame && RunState.stage == stage)
        hashes->push_back(StageStateHash());
      if (StagePhase != phase && StagePhase != kPhaseCutIn) {
        if (phase == kPhaseBoss && StagePhase == kPhaseDialogueAfter) run.hpAtDefeat = BossGauge.hp;
        phase = StagePhase;
        if (run.phases.empty() || run.phases.back() != phase) run.phases.push_back(phase);
      }
      if (DialogueState.active && !talking) run.blocks.insert(probe_.LoadedBlock());
      if (CutIn.active && !cutting) run.cutIns.insert(StageEventsProbe::RunningCutIn());
      talking = DialogueState.active;
      cutting = CutIn.active;
    }
    return run;
  }

  // What a stage start leaves as it was (the gauge, the cut-in and its cells, the conversation,
  // the notices, the result panel) as a program holds it before its first stage.
  static void FreshProgram() {
    BossGauge = BossGaugeData{};
    CutIn = CutInStateData{};
    for (CutInPart& p : CutInParts) p = CutInPart{};
    std::memset(CutInCells, 0, sizeof CutInCells);
    for (Notice& n : Notices) n = Notice{};
    DialogueState = DialogueStateData{};
    StageResultPanel = StageResultPanelState{};
  }

  static constexpr int kFrameLimit = 12000;
  StageEventsProbe probe_;
  BossBot bot_{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
};

TEST_F(BossBotTest, StagesOneToFourFightTheirBossesAndChainOnAndStageOnePlaysBack) {
  FreshProgram();
  EnterStage(1);
  RunState.stageChain = 1;
  RunState.hitDetection = 0;

  struct Expect {
    std::vector<int> phases;
    std::set<int> blocks, cutIns;
  };
  const std::vector<int> plain = {1, 5, 2, 8, 21, 8, 22, 11, 10};
  const std::map<int, Expect> expected = {
      {1, {plain, {0, 2}, {1}}},
      {2, {{1, 5, 2, 8, 21, 8, 23, 8, 22, 11, 10}, {3, 4, 5}, {6}}},
      {3, {plain, {6, 7}, {4}}},
      {4, {plain, {9, 10}, {3}}},
  };
  std::vector<uint64_t> recorded;
  for (int stage = 1; stage <= 4; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_EQ(RunState.stage, stage);
    const StageRun run = PlayStage(stage == 1 ? &recorded : nullptr);
    std::printf("stage %d: %d frames\n", stage, run.frames);
    const Expect& want = expected.at(stage);
    EXPECT_EQ(run.phases, want.phases);
    EXPECT_EQ(run.blocks, want.blocks);
    EXPECT_EQ(run.cutIns, want.cutIns);
    EXPECT_LE(run.hpAtDefeat, 0) << "the bar emptied by damage";
    ASSERT_EQ(ScreenState, kScreenGame) << "the run goes on";
    ASSERT_EQ(RunState.stage, stage + 1);
  }

  // Stage 1 once more from its replay block.
  ReleaseStagePictures();
  FreshProgram();
  EnterPlayback(1);
  std::vector<uint64_t> played;
  for (int f = 0; f < kFrameLimit && ScreenState == kScreenGame; ++f) {
    Frame();
    if (ScreenState == kScreenGame) played.push_back(StageStateHash());
  }
  ASSERT_EQ(played.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i)
    ASSERT_EQ(played[i], recorded[i]) << "first different frame " << i;
}

}  // namespace
