// The pause panel (through the keys, frame by frame), the continue panel and the result panel.
#include <gtest/gtest.h>

#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_panels.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"

namespace {

// Puts a boss phase under the panels, so that a resumed or continued fight has a known phase to
// return to.
class StagePanelTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(2);
    RunFrame();
    // A boss fight in progress: the sequencer's rows see the boss still standing.
    StagePhase = kPhaseBoss;
    // A full gauge keeps the fight going while the frames of a panel pass.
    BossGauge.hp = BossGauge.maxHp = 10000;
  }

  // Frames until the panel has faded in (the key is not read before).
  void RunUntilOpaque(const PanelState& panel) {
    // At 5 a frame, 255 takes 51 steps, so 60 frames are enough, and a panel that sticks fails the
    // check instead of looping forever. Callers wrap this in ASSERT_NO_FATAL_FAILURE, as the
    // assertion only leaves the helper.
    for (int i = 0; i < 60 && panel.alpha < 255; ++i) RunFrame();
    ASSERT_EQ(panel.alpha, 255);
  }
  void RunUntilClosed(const PanelState& panel) {
    for (int i = 0; i < 60 && panel.state != kPanelClosed; ++i) RunFrame();
    ASSERT_EQ(panel.state, kPanelClosed);
  }
  // A key pressed for one frame: the frame after the hold is scheduled sees it down.
  void Press(int vk) {
    HoldKey(vk, 1);
    // The key arrives in the second of these frames, which is why a panel opened by Press has
    // stepped just once when it returns.
    RunFrames(2);
  }
};

TEST_F(StagePanelTest, PauseOpensOnQuitAndQuittingEndsTheRunWithoutATally) {
  RunState.score = 1234;
  // The two scores differ so that a tally, which would bring the ship's score into the run's,
  // could not go unnoticed.
  PlayerState.score = 99999;
  Press(VK_F2);
  EXPECT_EQ(StagePhase, kPhasePause);
  EXPECT_EQ(PausePanel.state, kPanelOpen);
  EXPECT_EQ(PausePanel.savedPhase, kPhaseBoss);
  EXPECT_EQ(PausePanel.alpha, 5) << "the panel steps in the frame that opens it";
  // Z while it fades in is not read.
  Press('Z');
  EXPECT_EQ(PausePanel.state, kPanelOpen);
  ASSERT_NO_FATAL_FAILURE(RunUntilOpaque(PausePanel));
  EXPECT_EQ(PausePanel.choice, 0) << "at program start the panel opens on quit";
  Press('Z');
  EXPECT_EQ(PausePanel.state, kPanelClosing);
  ASSERT_NO_FATAL_FAILURE(RunUntilClosed(PausePanel));
  // The title screen is requested only after the panel has faded out, together with stage 100, a
  // number outside the playable six.
  EXPECT_EQ(RunState.stage, 100);
  EXPECT_EQ(ScreenState, kScreenTitle);
  EXPECT_EQ(ScreenInitPending, 1);
  EXPECT_EQ(RunState.score, 1234u) << "no tally";
}

TEST_F(StagePanelTest, F2OrXWithZResumeAndF2HeldWhileClosingReopens) {
  for (int resumeKey : {int{VK_F2}, int{'X'}}) {
    Press(VK_F2);
    ASSERT_NO_FATAL_FAILURE(RunUntilOpaque(PausePanel));
    HoldKey('Z', 1);
    // Both keys go down in the same frame. Z alone would confirm the choice the panel stands on,
    // but with F2 or X beside it the choice becomes 1, resume.
    HoldKey(resumeKey, 1);
    RunFrames(2);
    EXPECT_EQ(PausePanel.state, kPanelClosing);
    EXPECT_EQ(PausePanel.choice, 1) << resumeKey;
    ASSERT_NO_FATAL_FAILURE(RunUntilClosed(PausePanel));
    EXPECT_EQ(StagePhase, kPhaseBoss);
    EXPECT_EQ(ScreenState, kScreenGame);
  }
  // The choice is kept: the next pause opens on resume. F2 held through the closing frames
  // opens the panel again on the first frame after it closed.
  Press(VK_F2);
  ASSERT_NO_FATAL_FAILURE(RunUntilOpaque(PausePanel));
  EXPECT_EQ(PausePanel.choice, 1);
  // The hold must outlast the closing fade: about 51 frames at 5 a step, so 80 still has F2 down
  // when the panel is gone.
  HoldKey(VK_F2, 80);
  RunFrames(2);
  EXPECT_EQ(PausePanel.state, kPanelClosing);
  for (int i = 0; i < 60 && PausePanel.state == kPanelClosing; ++i) RunFrame();
  EXPECT_EQ(PausePanel.state, kPanelClosed);
  EXPECT_EQ(StagePhase, kPhaseBoss);
  RunFrame();
  EXPECT_EQ(PausePanel.state, kPanelOpen);
  EXPECT_EQ(StagePhase, kPhasePause);
}

TEST_F(StagePanelTest, PlaybackUsesNoReplayWordWhilePaused) {
  RunState.stageChain = 2;
  RunFrames(3);
  // A stageChain of 2 marks playback, where ReplayFrame moves on by one each played frame. If it
  // also moved during a pause, the later input would no longer match the frames it was recorded
  // for.
  const uint32_t before = ReplayFrame;
  RunFrame();
  EXPECT_EQ(ReplayFrame, before + 1);
  Press(VK_F2);
  const uint32_t paused = ReplayFrame;
  RunFrames(20);
  EXPECT_EQ(ReplayFrame, paused);
}

TEST_F(StagePanelTest, ContinuePanelGivesUpOrContinues) {
  auto open = [] {
    // Opened fully opaque, so the first key is read at once. Choice 1 gives up here and 0
    // continues, and kPhaseBoss is the phase to return to.
    ContinuePanel = PanelState{kPanelOpen, 255, 1, kPhaseBoss};
    StagePhase = kPhaseContinue;
  };
  // Give up (the choice it opens on).
  open();
  Press('Z');
  ASSERT_NO_FATAL_FAILURE(RunUntilClosed(ContinuePanel));
  EXPECT_EQ(RunState.lives, 0);
  EXPECT_EQ(StagePhase, kPhaseLeaving);
  EXPECT_EQ(FadeMode, 4);

  // Continue.
  for (bool lastFight : {false, true}) {
    // Clears the fade that giving up started, and the values below are set away from what a
    // continue writes, so each check proves a write.
    FadeMode = 0;
    RunState.credits = 2;
    RunState.continuesUsed = 0;
    RunState.options = 3;
    RunState.extendCount = 4;
    RunState.score = 500;
    PlayerState.score = 777;
    PlayerState.chain = 9;
    PlayerState.gauge = 100;
    PlayerState.gaugeState = 1;
    PlayerState.lives = 0;
    PlayerState.state = kShipOutOfLives;
    Enemies[0] = Enemy{};
    if (lastFight) {
      Enemies[0].active = 1;
      // An active enemy with template 460 is what marks the last fight. There the ship gets no
      // options and gauge state 3, while the run's own option count is still set to 10.
      Enemies[0].template_ = 460;
    }
    open();
    Press(VK_LEFT);
    EXPECT_EQ(ContinuePanel.choice, 0);
    Press('Z');
    ASSERT_NO_FATAL_FAILURE(RunUntilClosed(ContinuePanel));
    EXPECT_EQ(StagePhase, kPhaseBoss);
    EXPECT_EQ(RunState.credits, 1);
    EXPECT_EQ(RunState.continuesUsed, 1);
    EXPECT_EQ(RunState.lives, 5);
    EXPECT_EQ(RunState.score, 0u);
    EXPECT_EQ(RunState.extendCount, 1);
    EXPECT_EQ(RunState.options, 10);
    EXPECT_EQ(PlayerState.lives, 5);
    EXPECT_EQ(PlayerState.state, kShipPlaying);
    EXPECT_EQ(PlayerState.score, 0u);
    EXPECT_EQ(PlayerState.chain, 0u);
    EXPECT_EQ(PlayerState.gauge, 0);
    EXPECT_EQ(PlayerState.invincible, 150 - 0) << "no player pass has run on it yet";
    int active = 0;
    for (const PlayerOption& o : PlayerOptions) active += o.active;
    if (lastFight) {
      EXPECT_EQ(PlayerState.options, 0);
      EXPECT_EQ(active, 0);
      EXPECT_EQ(PlayerState.gaugeState, 3);
    } else {
      EXPECT_EQ(PlayerState.options, 10);
      EXPECT_EQ(active, 10);
      EXPECT_EQ(PlayerState.gaugeState, 0);
    }
  }
}

TEST_F(StagePanelTest, ResultPanelLinesFadeInAndZClosesOnlyOnceTheLastIsFull) {
  // Lines fade in by 5 a call, and a negative start delays one: -200 needs 40 calls to reach 0,
  // -400 needs 80.
  StageResultPanel = StageResultPanelState{1, {-200, -400, 250, 100}};
  ButtonState[kButtonShot] = kInputPressed;
  UpdateStageResult();
  EXPECT_EQ(StageResultPanel.alpha[0], -195);
  EXPECT_EQ(StageResultPanel.alpha[2], 255) << "capped";
  EXPECT_EQ(StageResultPanel.shown, 1);
  // The next call brings the last line to 255. Only that line decides: the first two are still
  // below zero when the panel closes.
  StageResultPanel.alpha[3] = 250;
  ButtonState[kButtonShot] = kInputHeld;
  UpdateStageResult();
  EXPECT_EQ(StageResultPanel.shown, 1) << "held is not pressed";
  ButtonState[kButtonShot] = kInputPressed;
  UpdateStageResult();
  EXPECT_EQ(StageResultPanel.shown, 0);
}

}  // namespace
