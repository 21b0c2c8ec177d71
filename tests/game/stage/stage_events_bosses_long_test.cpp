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
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "boss_bot_run.h"
#include "stage_events_probe.h"

namespace {

using namespace boss_runs;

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
