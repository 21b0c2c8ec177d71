// The stage frame: which passes each phase runs, the clocks, the ambient streaks and the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/game.h"
#include "game/stage/stage_passes.h"
#include "game/stage/stage_state.h"
#include "pass_recorder.h"
#include "platform/win32.h"

namespace {

using Names = std::vector<std::string>;

// Phases 1 to 3 run these while the stage opens: the ship, its shots and the pools already update,
// but no pass moves enemies, runs their scripts or updates their bullets. The lists are compared
// whole, so a pass added, dropped or moved in a phase must be changed here too.
const Names kStartPasses = {"TickStageBanner",   "UpdatePlayerPass", "UpdatePlayerShots",
                            "UpdateOptions",     "UpdateEffects",    "UpdateItems",
                            "UpdateScorePopups", "CollideEnemies",   "UpdateNotices"};
// The fullest list and the one with RunStageTimeline, which comes after the enemies have moved and
// run their scripts.
const Names kTimelinePasses = {"MoveEnemies",       "RunEnemyScripts",   "RunStageTimeline",
                               "UpdatePlayerPass",  "UpdatePlayerShots", "UpdateEnemyBullets",
                               "UpdateOptions",     "UpdateEffects",     "UpdateItems",
                               "UpdateScorePopups", "CollideEnemies",    "UpdateNotices"};
const Names kBossPasses = {"MoveEnemies",       "RunEnemyScripts",    "UpdatePlayerPass",
                           "UpdatePlayerShots", "UpdateEnemyBullets", "UpdateOptions",
                           "UpdateEffects",     "UpdateItems",        "UpdateScorePopups",
                           "CollideEnemies",    "UpdateNotices"};
// The boss list with RequestStageEnd put in ahead of CollideEnemies, so the ship and its shots go
// on updating while the stage is being left.
const Names kLeavingPasses = {"MoveEnemies",       "RunEnemyScripts",    "UpdatePlayerPass",
                              "UpdatePlayerShots", "UpdateEnemyBullets", "UpdateOptions",
                              "UpdateEffects",     "UpdateItems",        "UpdateScorePopups",
                              "RequestStageEnd",   "CollideEnemies",     "UpdateNotices"};
// Enemies still move here but their scripts do not run, and the result panel updates after the
// collisions.
const Names kResultPasses = {"MoveEnemies",        "UpdatePlayerPass",  "UpdatePlayerShots",
                             "UpdateEnemyBullets", "UpdateOptions",     "UpdateEffects",
                             "UpdateItems",        "UpdateScorePopups", "CollideEnemies",
                             "UpdateStageResult",  "UpdateNotices"};
// UpdatePlayerPass is absent, as are the enemy movement, script and bullet passes, yet shots
// already fired, options and effects carry on behind the dialogue.
const Names kDialoguePasses = {"UpdatePlayerShots", "UpdateOptions",     "UpdateEffects",
                               "UpdateItems",       "UpdateScorePopups", "UpdateDialogue",
                               "CollideEnemies",    "UpdateNotices"};

class StageFrameTest : public StageFixture {
 protected:
  // Leaves stage 1 loaded and past its first frame, so that tests can overwrite single globals. A
  // fatal failure inside the base SetUp returns from that function alone, and the wrapper is what
  // stops this one as well.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();  // the stage starts
    // Zero means the frame above has done the pending screen start; a start still pending would
    // run inside a test's first UpdateGame and overwrite the values it set.
    ASSERT_EQ(ScreenInitPending, 0);
  }
};

TEST_F(StageFrameTest, EachPhaseRunsItsPassesInOrderAndTheSequencerAlways) {
  struct Row {
    int8_t phase;
    const Names* passes;
  } rows[] = {
      {1, &kStartPasses},     {2, &kStartPasses},     {3, &kStartPasses},
      {4, &kTimelinePasses},  {5, &kTimelinePasses},  {8, &kBossPasses},
      {9, &kBossPasses},      {90, &kBossPasses},     {10, &kLeavingPasses},
      {11, &kResultPasses},   {21, &kDialoguePasses}, {22, &kDialoguePasses},
      {23, &kDialoguePasses}, {24, &kDialoguePasses},
  };
  // With the recording table in place each pass logs its name, so the phase tables can be checked
  // without a playable state behind every phase.
  StagePasses = RecordingPasses();
  const Names none;
  const Names continuePanel = {"UpdateContinuePanel"};
  const Names cutIn = {"UpdateCutIn"};
  // RunPhasePasses is called directly here, so the log holds the phase's own passes without the
  // draws or the sequencer. The log accumulates, hence the clear before each run.
  auto expect = [](int8_t phase, const Names& passes) {
    PassLog().clear();
    RunPhasePasses(phase);
    EXPECT_EQ(PassLog(), passes) << "phase " << int(phase);
  };
  for (const Row& r : rows) expect(r.phase, *r.passes);
  // Phase numbers with no list of their own run nothing, rather than falling back to another
  // phase's passes.
  for (int8_t phase : {0, 6, 7, 12, 15, 20, 100}) expect(phase, none);
  expect(13, continuePanel);
  expect(14, cutIn);

  // The frame: draws, then the phase's passes, then the sequencer of the game mode, whatever
  // the phase.
  for (int8_t phase : {1, 5, 8, 11, 12, 13, 14, 21}) {
    // Game mode 1 must log RunStageEventsB and mode 0 RunStageEventsA. Phase 12 has no passes at
    // all, yet the sequencer still has to appear, and as the last entry.
    for (uint8_t mode : {0, 1}) {
      RunState.gameMode = mode;
      StagePhase = phase;
      PassLog().clear();
      UpdateGame();
      const Names& log = PassLog();
      const std::string sequencer = mode == 1 ? "RunStageEventsB" : "RunStageEventsA";
      EXPECT_EQ(std::count(log.begin(), log.end(), sequencer), 1) << int(phase);
      EXPECT_EQ(std::count(log.begin(), log.end(), "DrawEffectsBelow"), 1) << int(phase);
      EXPECT_EQ(log.back(), sequencer) << "after the passes, phase " << int(phase);
    }
  }
}

TEST_F(StageFrameTest, ClocksWrapHoldAndStandStillWhileInterrupted) {
  StagePasses = RecordingPasses();
  StagePhase = kPhaseTimeline;
  AmbientEffects = 0;
  // One frame from these values: 478 + 5 = 483, which wraps by 480 to 3; 355 + 10 = 365, which
  // wraps by 360 to 5; frame 10000 comes out as 1, not 10001. Both countdowns go from 1 to 0.
  ScrollSpeed = 5;
  StageFrame = 10000;
  ScrollY = 478;
  WaveAngle = 355;
  ShakeTimer = 1;
  EventCountdown = 1;
  UpdateGame();
  EXPECT_EQ(StageFrame, 1);
  EXPECT_EQ(ScrollY, 3);
  EXPECT_EQ(WaveAngle, 5);
  EXPECT_EQ(ShakeTimer, 0);
  EXPECT_EQ(EventCountdown, 0);
  UpdateGame();
  EXPECT_EQ(ShakeTimer, 0) << "stops at 0";
  EXPECT_EQ(EventCountdown, 0);

  // The exact edges: 478 + 2 = 480 and 350 + 10 = 360 are both kept, since the wrap happens past
  // the limit and not on it.
  ScrollSpeed = 2;
  ScrollY = 478;
  WaveAngle = 350;
  // kEventHold is a marker and not a count: the countdown leaves it untouched, whereas 9999 below
  // falls by one as usual.
  EventCountdown = kEventHold;
  UpdateGame();
  EXPECT_EQ(ScrollY, 480) << "480 itself does not wrap";
  EXPECT_EQ(WaveAngle, 360);
  EXPECT_EQ(EventCountdown, kEventHold);
  EventCountdown = 9999;
  UpdateGame();
  EXPECT_EQ(EventCountdown, 9998);

  // Paused, at the continue panel, during a cut-in: nothing moves.
  for (int which = 0; which < 3; ++which) {
    // Each round opens one interruption and closes the other two, with the matching phase, so
    // every one of them is shown to stop the clocks by itself.
    PausePanel.state = which == 0 ? kPanelOpen : kPanelClosed;
    PausePanel.alpha = 0;
    ContinuePanel.state = which == 1 ? kPanelOpen : kPanelClosed;
    CutIn.active = which == 2;
    StagePhase = which == 0 ? kPhasePause : which == 1 ? kPhaseContinue : kPhaseCutIn;
    const int16_t frame = StageFrame, scroll = ScrollY, wave = WaveAngle;
    // Both timers are given values above zero, because at 0 they would stand still even in a
    // running frame.
    ShakeTimer = 5;
    EventCountdown = 50;
    UpdateGame();
    EXPECT_EQ(StageFrame, frame) << which;
    EXPECT_EQ(ScrollY, scroll) << which;
    EXPECT_EQ(WaveAngle, wave) << which;
    EXPECT_EQ(ShakeTimer, 5) << which;
    EXPECT_EQ(EventCountdown, 50) << which;
  }
}

TEST_F(StageFrameTest, AmbientStreakEveryFifteenthFrameXDrawnBeforeY) {
  StagePasses = RecordingPasses();
  StagePhase = kPhaseTimeline;
  struct Case {
    int16_t frame;
    uint8_t ambient;
    bool paused, continuing, cutIn;
    bool spawns;
  } cases[] = {
      {30, 1, false, false, false, true},  {0, 1, false, false, false, true},
      {31, 1, false, false, false, false}, {30, 0, false, false, false, false},
      {30, 1, true, false, false, false},  {30, 1, false, true, false, false},
      {30, 1, false, false, true, false},
  };
  for (const Case& c : cases) {
    // An emptied pool makes a new streak land in slot 0, where the checks below look for it.
    InitEffects();
    StageFrame = c.frame;
    AmbientEffects = c.ambient;
    PausePanel.state = c.paused ? kPanelOpen : kPanelClosed;
    PausePanel.alpha = 0;
    ContinuePanel.state = c.continuing ? kPanelOpen : kPanelClosed;
    CutIn.active = c.cutIn;
    StagePhase = kPhaseTimeline;
    ShakeTimer = 0;
    // The generator's state is part of what is tested. Replays depend on the same draws in the
    // same order, so a frame that spawns nothing must not draw either.
    SeedRandom(1234);
    UpdateGame();
    // This draw shows how many the frame used: after a streak it is the third from the seed,
    // otherwise the first. The wide range makes an accidental match unlikely.
    const int32_t after = GetRandomRange(0, 1 << 30);
    // The reference: x, then y, then whatever comes next.
    SeedRandom(1234);
    int32_t x = 0, y = 0;
    if (c.spawns) {
      // The order matters: x is drawn first, and swapping the two would give other positions from
      // the same seed. The y is negated after adding 40, so a draw of 0 starts the streak at -40
      // and a draw of 100 at -140, above the field.
      x = GetRandomRange(80, 560);
      y = -(GetRandomRange(0, 300) + 40);
    }
    EXPECT_EQ(after, GetRandomRange(0, 1 << 30)) << "frame " << c.frame;
    if (c.spawns) {
      // The position can be compared exactly because the recording table stands in for
      // UpdateEffects, so nothing has moved the streak since it was spawned.
      EXPECT_EQ(Effects[0].active, 1) << c.frame;
      EXPECT_EQ(Effects[0].kind, 10);
      EXPECT_EQ(Effects[0].x, static_cast<float>(x));
      EXPECT_EQ(Effects[0].y, static_cast<float>(y));
    } else {
      EXPECT_EQ(Effects[0].active, 0) << c.frame << " " << int(c.ambient);
    }
    CutIn.active = 0;
    PausePanel.state = ContinuePanel.state = kPanelClosed;
  }
}

TEST_F(StageFrameTest, StagesWithoutStreaksNeverSpawnThem) {
  for (int stage : {4, 6}) {
    EnterStage(stage);
    RunFrame();
    StagePasses = RecordingPasses();
    StagePhase = kPhaseTimeline;
    // A multiple of 15, on which a stage with streaks would spawn one. The flag is not set by hand
    // here, so the zero comes from the stage's own start.
    StageFrame = 15;
    UpdateGame();
    EXPECT_EQ(Effects[0].active, 0) << stage;
    EXPECT_EQ(AmbientEffects, 0) << stage;
    // The real passes go back in before the next round, whose EnterStage and RunFrame start a
    // stage through them.
    StagePasses = kStagePasses;
  }
}

}  // namespace
