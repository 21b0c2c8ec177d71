// The outline every stage shares: start wait, end of the timeline, the way out after the result.
#include <gtest/gtest.h>

#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/pools/pools.h"
#include "game/stage/stage_events.h"
#include "game/stage/stage_panels.h"
#include "game/stage/stage_state.h"

namespace {

// Works on the globals alone, with no stage loaded. The timeline counts as done when its index
// reaches the 40 templates set here and nothing from it is still alive; SetUp leaves the index at
// 0, so each test chooses how far it has come.
class StageOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState = RunStateData{};
    RunState.stage = 1;
    PlayerState = PlayerStateData{};
    PlayerState.state = kShipPlaying;
    PlayerState.lives = 3;
    StageBanner = StageBannerState{1, 1, 0};
    StageResultPanel = StageResultPanelState{};
    TimelineIndex = TimelineLiveCount = 0;
    TemplateUsedCount = 40;
    EventCountdown = 0;
    FadeMode = 0;
    for (EnemyBullet& b : EnemyBullets) b = EnemyBullet{};
  }
  // A fade left running would hold back the end of the stage in a later test.
  void TearDown() override { FadeMode = 0; }
};

TEST_F(StageOutlineTest, StartWaitLastsItsFramesThenTheTimelineBegins) {
  StagePhase = kPhaseStart;
  int frames = 0;
  // The limit keeps a start wait that never ends from hanging the test.
  while (StagePhase == kPhaseStart && frames < 500) {
    TickStageBanner();
    // The bullet is put out again every frame, so one is sure to be there in the frame that clears
    // the field.
    EnemyBullets[7].active = 1;
    RunStageEventsA();
    ++frames;
  }
  // The frame that changes the phase is counted too: 150 calls keep waiting and the 151st starts
  // the timeline.
  EXPECT_EQ(frames, 151);
  EXPECT_EQ(StagePhase, kPhaseTimeline);
  EXPECT_EQ(EnemyBullets[7].active, 0) << "the field is cleared";
}

TEST_F(StageOutlineTest, TimelineDoneWithTheShipPlayingStartsTheWarning) {
  struct Case {
    int16_t index, live;
    uint8_t shipState;
    int8_t stage;
    bool warns;
  } cases[] = {
      {40, 0, kShipPlaying, 1, true},
      {39, 0, kShipPlaying, 1, false},
      {40, 1, kShipPlaying, 1, false},
      {40, 0, kShipOutOfLives, 1, false},
      // Stage 5 goes on in its own way: a timeline this short brings its mid-boss.
      {40, 0, kShipPlaying, 5, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // SetUp leaves the banner active, so it is switched off here; otherwise the checks could not
    // tell a new warning from the old start banner.
    StageBanner.active = 0;
    StagePhase = kPhaseTimeline;
    RunState.stage = c.stage;
    TimelineIndex = c.index;
    TimelineLiveCount = c.live;
    PlayerState.state = c.shipState;
    RunStageEventsA();
    if (c.warns) {
      EXPECT_EQ(StagePhase, kPhaseWarning);
      EXPECT_EQ(StageBanner.active, 1);
      EXPECT_EQ(StageBanner.kind, 1);
      EXPECT_EQ(StageBanner.timer, 0);
      EXPECT_EQ(EventCountdown, kEventHold);
    } else {
      EXPECT_EQ(StagePhase, c.stage == 5 ? kPhaseMidBoss : kPhaseTimeline)
          << c.index << " " << c.live;
      EXPECT_EQ(StageBanner.active, 0);
    }
  }
}

TEST_F(StageOutlineTest, ClosedResultLeavesAndTheStageEndsAfterTheFade) {
  StagePhase = kPhaseResult;
  StageResultPanel.shown = 1;
  TimelineIndex = 40;
  // The result phase waits for as long as the panel is shown. The index of 40 set above makes its
  // reset on leaving visible.
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseResult);
  StageResultPanel.shown = 0;
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseLeaving);
  EXPECT_EQ(TimelineIndex, 0);
  EXPECT_EQ(FadeMode, 4);
  StageEndRequest = 0;
  RequestStageEnd();
  EXPECT_EQ(StageEndRequest, 0) << "not while the fade runs";
  FadeMode = 0;
  RequestStageEnd();
  EXPECT_EQ(StageEndRequest, 1);
  // A request left standing would be taken up by the next frame that another test runs.
  StageEndRequest = 0;
}

TEST_F(StageOutlineTest, PracticeStandsStillWithoutLives) {
  StagePhase = kPhaseStart;
  // With no banner to wait for, the start phase can end in a single call, so only the lives hold
  // it back.
  StageBanner.active = 0;
  PlayerState.lives = 0;
  RunStageEventsB();
  EXPECT_EQ(StagePhase, kPhaseStart);
  PlayerState.lives = 1;
  RunStageEventsB();
  EXPECT_EQ(StagePhase, kPhaseTimeline);
  // The story game's sequencer does not look at the lives.
  StagePhase = kPhaseStart;
  PlayerState.lives = 0;
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseTimeline);
}

}  // namespace
