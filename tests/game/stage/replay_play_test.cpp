// A recorded stage played back: frame for frame the same state, the same random draws and the
// same score; also with pauses in the playback, with hits off while recording, across a
// continue taken after the last life, and whatever earlier stages left in the pools' free
// records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/harness/boss_bot.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_finish.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "platform/win32.h"

namespace {

struct Trace {
  std::vector<uint64_t> hashes;
  std::vector<uint32_t> draws;  // random draws since the stage's seed, after each frame
  uint32_t score = 0;
  int enemyBullets = 0;  // the most that flew at once
};

class ReplayPlayTest : public StageFixture {
 protected:
  // Stage 1 of a practice run, recorded with the clock's seed. `script` may press keys before
  // each frame (its argument is the frame number).
  Trace Record(int frames, const std::function<void(int)>& script, uint8_t gameMode = 1) {
    EnterStage(1);
    RunState.gameMode = gameMode;
    RunState.credits = gameMode == 1 ? 0 : 3;
    Trace t = Play(frames, script);
    // What FinishStage stores of the stage.
    std::memcpy(&ReplayData.stages[0], &LiveReplayBlock, sizeof(ReplayStageBlock));
    ReplayData.gameMode = RunState.gameMode;
    return t;
  }

  // The recorded stage as the replay-select screen starts it.
  void StartPlayback() { EnterPlayback(1); }

  // `frames` frames of stage play counted while no panel is open at the frame's start.
  Trace Play(int frames, const std::function<void(int)>& script, bool skipPaused = false) {
    Trace t;
    int counted = 0;
    for (int f = 0; counted < frames && f < frames * 3; ++f) {
      if (script) script(f);
      const bool paused = PausePanel.state != kPanelClosed;
      RunFrame();
      if (skipPaused && paused) continue;
      // The frame that opens the pause played in full; only its phase waits in the panel.
      const int8_t phase = StagePhase;
      if (PausePanel.state != kPanelClosed) StagePhase = PausePanel.savedPhase;
      t.hashes.push_back(StageStateHash());
      StagePhase = phase;
      t.draws.push_back(GameRandom.draws);
      int bullets = 0;
      for (const EnemyBullet& b : EnemyBullets) bullets += b.active;
      t.enemyBullets = std::max(t.enemyBullets, bullets);
      ++counted;
    }
    t.score = PlayerState.score;
    return t;
  }

  // Moves, Z, the formation switch and a bomb.
  void Script(int f) {
    if (f == 0) HoldKey('Z', 2400);
    if (f % 50 == 0 && f < 2340) HoldKey((f / 50) % 3 == 0 ? VK_LEFT : VK_RIGHT, 45);
    if (f % 300 == 150) HoldKey('S', 1);
    if (f == 900 || f == 1500) HoldKey('X', 1);
    if (f == 400) HoldKey(VK_UP, 30);
  }

  static void ExpectSame(const Trace& recorded, const Trace& played) {
    ASSERT_EQ(played.hashes.size(), recorded.hashes.size());
    for (size_t i = 0; i < recorded.hashes.size(); ++i) {
      ASSERT_EQ(played.hashes[i], recorded.hashes[i]) << "first different frame " << i;
      ASSERT_EQ(played.draws[i], recorded.draws[i]) << "frame " << i;
    }
    EXPECT_EQ(played.score, recorded.score);
  }
};

TEST_F(ReplayPlayTest, APlaybackRepeatsTheRecordedStageFrameForFrame) {
  const Trace recorded = Record(2400, [this](int f) { Script(f); });
  ASSERT_GT(recorded.score, 0u);
  EXPECT_GT(recorded.enemyBullets, 0) << "the stage's scripts fire";
  RunFrames(3);  // the last keys go up

  StartPlayback();
  // Live keys are not read during playback.
  ExpectSame(recorded, Play(2400, [this](int f) {
               if (f == 10) HoldKey(VK_LEFT, 200);
             }));
}

TEST_F(ReplayPlayTest, PausesInThePlaybackOnlyAddFrames) {
  const Trace recorded = Record(2400, [this](int f) { Script(f); });
  RunFrames(3);
  StartPlayback();
  // F2 opens the pause; F2 again once it has faded in resumes.
  const int pauses[] = {300, 1100, 2000};
  int resumeAt = -1;
  const Trace played = Play(
      2400,
      [&](int f) {
        for (int p : pauses)
          if (f == p) HoldKey(VK_F2, 1);
        if (PausePanel.state == kPanelOpen && PausePanel.alpha >= 255 && resumeAt < 0) {
          resumeAt = f;
          HoldKey(VK_F2, 1);
        }
        if (PausePanel.state == kPanelClosed) resumeAt = -1;
      },
      true);
  ExpectSame(recorded, played);
}

TEST_F(ReplayPlayTest, ARecordingWithHitsOffPlaysBackWithThemOffAndTheSettingReturns) {
  RunState.hitDetection = 0;
  // Flying up into the waves without shooting: with hits on the ship would be hit.
  const Trace recorded = Record(1500, [this](int f) {
    if (f == 0) HoldKey(VK_UP, 200);
    if (f % 60 == 0 && f > 200) HoldKey((f / 60) % 2 ? VK_LEFT : VK_RIGHT, 55);
  });
  EXPECT_EQ(ReplayData.stages[0].hitDetection, 2);
  RunFrames(3);

  RunState.hitDetection = 1;  // as "config.dat" sets it
  StartPlayback();
  ExpectSame(recorded, Play(1500, nullptr));
  EXPECT_EQ(RunState.hitDetection, 0) << "the recorded setting during the stage";
  FinishStage();
  EXPECT_EQ(RunState.hitDetection, 1) << "the configured setting after it";

  // A file from before the setting was stored plays with today's setting.
  ReplayData.stages[0].hitDetection = 0;
  StartPlayback();
  RunFrames(2);
  EXPECT_EQ(RunState.hitDetection, 1);
}

TEST_F(ReplayPlayTest, AContinueAfterTheLastLifeIsTakenAgainInThePlayback) {
  RunState.hitDetection = 1;
  int diedAt = -1, continuedAt = -1;
  // A story run with one life flies into the waves; after the death the panel's continue is
  // chosen (left, then Z once the panel has faded in), and the ship then keeps low and weaves
  // out of the enemies' aim.
  auto script = [&](int f) {
    if (f == 0) RunState.lives = 1;
    if (ContinuePanel.state == kPanelClosed && continuedAt >= 0) {
      if (f % 30 == 0) HoldKey(VK_DOWN, 10);
      if (f % 30 == 10) HoldKey((f / 30) % 2 ? VK_LEFT : VK_RIGHT, 20);
      return;
    }
    if (ContinuePanel.state == kPanelClosed) {
      if (f % 40 == 0) HoldKey(VK_UP, 20);
      if (f % 80 == 20) HoldKey(VK_LEFT, 20);
      if (f % 80 == 60) HoldKey(VK_RIGHT, 20);
      return;
    }
    if (diedAt < 0) diedAt = f;
    if (ContinuePanel.alpha >= 255 && continuedAt < 0) {
      continuedAt = f;
      HoldKey(VK_LEFT, 1);
      platform::testing::ScheduleKeyHold(3, 'Z', 1);
    }
  };
  RunState.lives = 1;
  const Trace recorded = Record(2400, script, 0);
  ASSERT_GE(diedAt, 0) << "the ship was never out of lives";
  EXPECT_EQ(RunState.continuesUsed, 1);
  EXPECT_EQ(PlayerState.state, kShipPlaying);
  RunFrames(3);

  StartPlayback();
  RunState.continuesUsed = 0;
  const Trace played = Play(2400, nullptr);
  EXPECT_EQ(RunState.credits, 0) << "a played-back continue spends no credit";
  EXPECT_EQ(RunState.continuesUsed, 1);
  ExpectSame(recorded, played);
}

// Stage 3 on the hardest difficulty: its timeline's gunners aim along the line from the enemy
// in slot 0 to the ship before any boss holds that slot. Recorded after one earlier run and
// played back after another, the stage goes the same way.
TEST_F(ReplayPlayTest, WhatEarlierStagesLeftInFreeRecordsDoesNotReachAPlayback) {
  // Thousands of frames: the states alone, no pictures.
  struct Unpictured {
    Unpictured() {
      platform::testing::RecordDraws(false);
      platform::testing::SkipRasterizing(true);
    }
    ~Unpictured() { platform::testing::SkipRasterizing(false); }
  } unpictured;
  LeaveInFreeRecords(0x41);
  EnterStage(3);
  RunState.difficulty = 3;
  RunState.hitDetection = 0;
  LoadStageSeeded(41);
  BossBot bot{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
  int aimedFromFreeSlot = 0;
  const Trace recorded = Play(2200, [&](int f) {
    bot.Drive(f);
    if (Enemies[0].active) return;
    for (const Enemy& e : Enemies)
      if (e.active && CurrentStep(e).t.scriptId[CurrentStep(e).s] == 102) ++aimedFromFreeSlot;
  });
  ASSERT_GT(aimedFromFreeSlot, 0) << "no gunner aimed from the free slot 0";
  std::memcpy(&ReplayData.stages[2], &LiveReplayBlock, sizeof(ReplayStageBlock));
  ReplayData.gameMode = RunState.gameMode;
  RunFrames(3);

  LeaveInFreeRecords(0x5A);
  EnterPlayback(3);
  RunState.difficulty = 3;
  ExpectSame(recorded, Play(2200, nullptr));
}

}  // namespace
