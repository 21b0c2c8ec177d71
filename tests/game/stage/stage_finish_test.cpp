// The end of a stage: the next screen, the tally and the replay block.
#include <gtest/gtest.h>

#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "game/data/system_data.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_finish.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

// FinishStage takes its input from globals, so resetting them is the whole setup. The loops call
// SetUp by hand to give each case a fresh start. ReplayData is not reset here and carries over
// between cases.
class FinishStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState = RunStateData{};
    PlayerState = PlayerStateData{};
    SystemData = ProgressRecord{};
    LiveReplayBlock = ReplayStageBlock{};
    ReplayFrame = 0;
    StagePictures = StagePictureSet{};
    ScreenState = kScreenGame;
    ScreenInitPending = 0;
  }
};

// The cases show which condition wins. A stage of 100 goes to the title although the chain is set,
// a chain needs lives to go on, and stage 6 reaches an ending only in the story cases with lives.
// A continue overrides a stored 3, and a missing choice counts as ending A when there was no
// continue.
TEST_F(FinishStageTest, NextScreen) {
  struct Case {
    int8_t stage;
    uint8_t stageChain, gameMode, lives, continuesUsed, endingChoice;
    uint32_t screen;
    int8_t nextStage;
    const char* what;
  } cases[] = {
      {100, 1, 0, 3, 0, 0, kScreenTitle, 100, "quit"},
      {3, 1, 0, 3, 0, 0, kScreenGame, 4, "next stage of the chain"},
      {3, 1, 0, 0, 0, 0, kScreenResult, 3, "chain without lives"},
      {3, 0, 0, 3, 0, 0, kScreenResult, 3, "one stage only"},
      {3, 2, 0, 3, 0, 0, kScreenReplaySelect, 3, "playback"},
      {6, 1, 0, 3, 0, 3, kScreenEndingA, 6, "ending A"},
      {6, 1, 0, 3, 1, 3, kScreenEndingB, 6, "a continue turns A into B"},
      {6, 1, 0, 3, 0, 2, kScreenEndingB, 6, "ending B"},
      {6, 1, 0, 3, 0, 1, kScreenBadEnding, 6, "bad ending"},
      {6, 1, 0, 3, 0, 0, kScreenEndingA, 6, "no choice"},
      {6, 1, 1, 3, 0, 3, kScreenResult, 6, "practice has no ending"},
      {6, 0, 0, 0, 0, 3, kScreenResult, 6, "no lives, no ending"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunState.stage = c.stage;
    RunState.stageChain = c.stageChain;
    RunState.gameMode = c.gameMode;
    RunState.continuesUsed = c.continuesUsed;
    RunState.endingChoice = c.endingChoice;
    PlayerState.lives = static_cast<int8_t>(c.lives);
    FinishStage();
    EXPECT_EQ(ScreenState, c.screen) << c.what;
    EXPECT_EQ(ScreenInitPending, 1) << c.what;
    EXPECT_EQ(RunState.stage, c.nextStage) << c.what;
  }
}

// The division is by whole numbers, so a chain of 120 gives 2. In the last case only the stage
// changes, from 4 to 6, and the total rises by 2 * 2 to 68. The highest cleared stage goes from 2
// to 4 with lives, stays at 5 when that is already higher, and is left alone without lives or by
// stage 6.
TEST_F(FinishStageTest, TallyWithAndWithoutLives) {
  struct Case {
    int8_t lives;
    uint8_t highestBefore;
    int8_t stage;
    uint32_t points;
    uint8_t highestAfter;
  } cases[] = {
      // 120 / 50 + 2 * 4 = 10, plus 2 * (10 * 2 + 3 + 4) = 54 with lives.
      {3, 2, 4, 64, 4},
      {0, 2, 4, 10, 2},
      {3, 5, 4, 64, 5},
      {3, 2, 6, 2 + 8 + 2 * (20 + 3 + 6), 2},
  };
  for (const Case& c : cases) {
    SetUp();
    RunState.stage = c.stage;
    RunState.difficulty = 2;
    RunState.points = 0;
    RunState.maxChain = 100;
    PlayerState.lives = c.lives;
    PlayerState.options = 4;
    PlayerState.score = 5000;
    PlayerState.stageBonus = 700;
    PlayerState.maxChain = 120;
    SystemData.highestClearedStage = c.highestBefore;
    FinishStage();
    EXPECT_EQ(RunState.points, c.points) << int(c.stage) << " lives " << int(c.lives);
    EXPECT_EQ(RunState.score, 5700u) << "the stage bonus is paid first";
    EXPECT_EQ(RunState.lives, c.lives);
    EXPECT_EQ(RunState.options, 4);
    // The run keeps the higher of the two chains, here the stage's 120 over the earlier 100.
    EXPECT_EQ(RunState.maxChain, 120u);
    EXPECT_EQ(SystemData.highestClearedStage, c.highestAfter);
  }
}

TEST_F(FinishStageTest, ReplayBlockAndHeader) {
  // These are the two sides of the limit: 27,999 frames make a complete block, while 28,000 still
  // store the block but mark it incomplete. The first turn leaves the mark at 1, so the 0 of the
  // second must have been written.
  for (uint32_t frames : {27999u, 28000u}) {
    SetUp();
    RunState.stage = 3;
    RunState.difficulty = 1;
    RunState.gameMode = 1;
    RunState.controlType = 1;
    RunState.formation[0] = 7;
    RunState.formation[2] = 9;
    RunState.maxChain = 500;
    PlayerState.lives = 2;
    PlayerState.score = 4242;
    PlayerState.maxChain = 30;
    LiveReplayBlock.seed = 99;
    LiveReplayBlock.input[5] = 0xABCD;
    ReplayFrame = frames;
    FinishStage();
    // Blocks are indexed from 0, so stage 3 is stored in block 2.
    const ReplayStageBlock& b = ReplayData.stages[2];
    EXPECT_EQ(b.complete, frames < 28000 ? 1 : 0) << frames;
    // The block takes the stage's own chain of 30, while the header below takes the run's best,
    // 500.
    EXPECT_EQ(b.maxChain, 30u);
    EXPECT_EQ(b.endScore, 4242u);
    EXPECT_EQ(b.seed, 99u);
    EXPECT_EQ(b.input[5], 0xABCDu);
    EXPECT_EQ(ReplayData.maxChain, 500u);
    EXPECT_EQ(ReplayData.difficulty, 1);
    EXPECT_EQ(ReplayData.gameMode, 1);
    EXPECT_EQ(ReplayData.controlType, 1);
    EXPECT_EQ(ReplayData.formation[0], 7);
    EXPECT_EQ(ReplayData.formation[2], 9);
    EXPECT_EQ(ReplayData.score, 4242u);
  }
  // A quit stores nothing; a stage outside 1-6 copies no block.
  SetUp();
  // SetUp does not touch the record, so the results of the loop above are cleared by hand before
  // checking that nothing is stored.
  ReplayData = ReplayRecord{};
  RunState.stage = 100;
  PlayerState.score = 1;
  FinishStage();
  EXPECT_EQ(ReplayData.score, 0u);
  SetUp();
  RunState.stage = 0;
  // A seed other than 0 would show up in whichever block was wrongly written.
  LiveReplayBlock.seed = 5;
  FinishStage();
  for (const ReplayStageBlock& b : ReplayData.stages) EXPECT_EQ(b.seed, 0u);
}

// Stages played one after another: each finish leaves the best chain of the stage just played
// in the run, whatever the stages before reached, and a quit leaves it as it was.
class PlayedStageFinishTest : public StageFixture {
 protected:
  // One item on the ship in each of `n` frames: a chain of n.
  void CollectInARow(int n) {
    for (int i = 0; i < n; ++i) {
      // The state is set and the item placed anew before each frame, at the ship's present
      // position, so no frame passes without a pickup to break the chain.
      PlayerState.state = kShipPlaying;
      Item& it = Items[0];
      it = Item{};
      it.active = 1;
      it.kind = 2;
      it.x = PlayerState.x;
      it.y = PlayerState.y;
      RunFrame();
    }
  }
  void Finish() {
    // The request is acted on within the next frame, which finishes the stage and sets the screen
    // and stage to follow. Loading that stage is left to the frame after it.
    StageEndRequest = 1;
    RunFrame();
  }
};

TEST_F(PlayedStageFinishTest, TheLastStagesMaxChainIsTheChainOfTheStageJustPlayed) {
  EnterStage(2);
  RunState.stageChain = 1;
  // Far above the chains collected below, so a mix-up of the stage's chain with the run's best
  // would show at once.
  RunState.maxChain = 500;  // an earlier stage's
  LoadStageSeeded(11);
  RunFrame();
  CollectInARow(9);
  ASSERT_EQ(PlayerState.maxChain, 9u);
  Finish();
  ASSERT_EQ(ScreenState, kScreenGame);
  ASSERT_EQ(RunState.stage, 3);
  EXPECT_EQ(RunState.lastStageMaxChain, 9u);
  EXPECT_EQ(RunState.maxChain, 500u);

  RunFrame();  // stage 3 starts
  CollectInARow(4);
  // The count has started again from 0 with the new stage; continuing from 9 would give 13.
  ASSERT_EQ(PlayerState.maxChain, 4u);
  Finish();
  EXPECT_EQ(RunState.lastStageMaxChain, 4u) << "the stage's own chain, not the best so far";
  EXPECT_EQ(RunState.maxChain, 500u);

  RunFrame();  // stage 4 starts; quit from the pause panel
  CollectInARow(6);
  // The quit value must be set before the finish, which then goes to the title and drops the chain
  // of 6: the last stage's value stays at 4.
  RunState.stage = 100;
  Finish();
  EXPECT_EQ(ScreenState, kScreenTitle);
  EXPECT_EQ(RunState.lastStageMaxChain, 4u);
}

}  // namespace
