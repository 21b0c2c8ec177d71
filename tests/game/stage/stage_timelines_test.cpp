// The six stages' timelines on the demo data, played whole with the ship out of harm's way and
// not firing: each runs its waves to the boss warning within its planned length (stage 5
// through its mid-boss gate at record 79, the mid-boss passed over). The waves' own enemies fire
// on the way, and the bullets never come near filling their pool.
// With HALVORINTH_STAGE_PICTURES naming a folder, the picture of each stage in mid-timeline
// is written there as stageN.ppm.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"
#include "platform/win32.h"

namespace {

struct StagePlan {
  int stage;
  int minutes10;  // planned length of the timeline, tenths of a minute
};

// 2.5 minutes for stage 1, growing to about 4 for stage 6.
constexpr StagePlan kPlans[] = {{1, 28}, {2, 30}, {3, 32}, {4, 34}, {5, 37}, {6, 42}};

// A whole stage takes minutes under the sanitizers: there stage 1 (and stage 5's gate, for the
// timeline) stand for the six, which the plain build plays in full.
bool PlayedUnderSanitizers(int stage, bool gateToo) {
#if defined(__SANITIZE_ADDRESS__)
  return stage == 1 || (gateToo && stage == 5);
#else
  (void)stage;
  (void)gateToo;
  return true;
#endif
}

// Timeline enemies destroyed: their death scripts are run while their slots still hold them.
int TimelineKills = 0;

void CountingScriptDoor(int32_t slot, int16_t id, int32_t mode) {
  if (mode == 1 && Enemies[slot].template_ < 300) ++TimelineKills;
  RunEnemyScript(slot, id, mode);
}

int LiveBullets() {
  int n = 0;
  for (const EnemyBullet& b : EnemyBullets) n += b.active != 0;
  return n;
}

// Bullets fired by the waves' own enemies: timeline enemies in a step that shots can reach (a
// script carrier holds its scripts out of reach).
int WaveBullets = 0;

void WaveBulletDoor(int32_t slot, int16_t id, int32_t mode) {
  const Enemy& e = Enemies[slot];
  const EnemyStepRef step = CurrentStep(e);
  const bool wave = mode == 0 && e.template_ < 300 && step.t.hittable[step.s] != 0;
  const int before = LiveBullets();
  RunEnemyScript(slot, id, mode);
  if (wave) WaveBullets += std::max(0, LiveBullets() - before);
}

class StageTimelinesTest : public StageFixture, public ::testing::WithParamInterface<StagePlan> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    platform::testing::RecordDraws(false);  // tens of thousands of frames
  }
  void TearDown() override {
    EnemyScriptDoor = RunEnemyScript;
    StageFixture::TearDown();
  }
  // Enters the stage and runs its start wait.
  void StartTimeline(int stage) {
    EnterStage(stage);
    RunFrame();  // the stage loads
    ASSERT_EQ(StagePhase, kPhaseStart);
    for (int i = 0; i < 400 && StagePhase != kPhaseTimeline; ++i) {
      Shelter();
      RunFrame();
    }
    ASSERT_EQ(StagePhase, kPhaseTimeline);
    ASSERT_GT(TemplateUsedCount, 0);
  }
  // The boss warning (stage 5's comes after its mid-boss and the rest of the timeline).
  static bool TimelineOver() { return StagePhase == kPhaseWarning; }
  static void Shelter() {
    RunState.hitDetection = 0;
    PlayerState.invincible = 1000;
    PassMidBoss();
  }
  // Stage 5's mid-boss is not what these runs are about: its bar is emptied as it comes.
  static void PassMidBoss() {
    if (StagePhase == kPhaseMidBoss) BossGauge.hp = 0;
  }
  static int LiveEnemies(bool onField = false) {
    int n = 0;
    for (const Enemy& e : Enemies)
      n += e.active && (!onField || (e.x > 140.0f && e.x < 500.0f && e.y > 20.0f && e.y < 460.0f));
    return n;
  }
};

TEST_P(StageTimelinesTest, TheTimelineRunsToTheBossWarningWithinItsPlannedLength) {
  const StagePlan plan = GetParam();
  if (!PlayedUnderSanitizers(plan.stage, true)) GTEST_SKIP() << "played in the plain build";
  ASSERT_NO_FATAL_FAILURE(StartTimeline(plan.stage));
  WaveBullets = 0;
  EnemyScriptDoor = WaveBulletDoor;
  const int limit = plan.minutes10 * 360;
  int frames = 0, maxLive = 0, midLive = 0, maxBullets = 0;
  bool gateOpen = false;
  while (!TimelineOver() && frames < limit + 600) {
    Shelter();
    RunFrame();
    ++frames;
    maxLive = std::max(maxLive, LiveEnemies());
    maxBullets = std::max(maxBullets, LiveBullets());
    gateOpen |= TimelineIndex == 79 && TimelineLiveCount == 0;
    if (midLive == 0 && frames >= limit / 3 && LiveEnemies(true) >= 8) {
      midLive = LiveEnemies(true);
      WritePresented("stage" + std::to_string(plan.stage));
    }
  }
  std::printf(
      "stage %d: %d timeline records, %d frames (%.1f s) to the boss warning, at most %d enemies, "
      "%d bullets fired by the waves, at most %d bullets\n",
      plan.stage, TemplateUsedCount, frames, frames / 60.0, maxLive, WaveBullets, maxBullets);
  if (plan.stage == 5) {
    EXPECT_TRUE(gateOpen) << "the field clears with record 79 next";
  }
  EXPECT_EQ(StagePhase, kPhaseWarning);
  EXPECT_EQ(TimelineIndex, TemplateUsedCount);
  EXPECT_LE(frames, limit);
  EXPECT_GE(frames, limit * 3 / 4) << "the waves last about as long as planned";
  EXPECT_EQ(LiveEnemies(), 0) << "every enemy left the field";
  EXPECT_GT(midLive, 0) << "waves on the field past the first third of the timeline";
  EXPECT_GE(maxLive, 8);
  EXPECT_GE(WaveBullets, 100) << "the waves' own enemies fire, not only the script carriers";
  EXPECT_LT(maxBullets, kEnemyBulletCount * 2 / 3) << "the bullet pool never runs full";
}

// A bot that holds the shot and weaves left and right, the ship unhittable: the waves are
// tough but killable.
TEST_P(StageTimelinesTest, AWeavingBotDestroysAtLeastHalfOfTheTimelinesEnemies) {
  const StagePlan plan = GetParam();
  if (!PlayedUnderSanitizers(plan.stage, false)) GTEST_SKIP() << "played in the plain build";
  ASSERT_NO_FATAL_FAILURE(StartTimeline(plan.stage));
  TimelineKills = 0;
  EnemyScriptDoor = CountingScriptDoor;
  const int limit = plan.minutes10 * 360;
  int frames = 0;
  for (; !TimelineOver() && frames < limit + 600; ++frames) {
    RunState.hitDetection = 0;
    PassMidBoss();
    if (frames % 600 == 0) HoldKey('Z', 600);
    if (frames % 40 == 0) HoldKey((frames / 40) % 2 ? VK_LEFT : VK_RIGHT, 40);
    RunFrame();
  }
  std::printf("stage %d: the bot destroyed %d of %d timeline enemies in %d frames\n", plan.stage,
              TimelineKills, TemplateUsedCount, frames);
  EXPECT_TRUE(TimelineOver());
  EXPECT_GE(2 * TimelineKills, TemplateUsedCount);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageTimelinesTest, ::testing::ValuesIn(kPlans),
                         [](const ::testing::TestParamInfo<StagePlan>& info) {
                           return "Stage" + std::to_string(info.param.stage);
                         });

}  // namespace
