// Stage 1 on the demo data, whole frames: the timeline's enemies appear once the start wait is
// over, drawn from the enemy sheet, and when the last wave has left the stage warns of its boss.
#include <algorithm>
#include <cmath>

#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_pictures.h"

namespace {

class EnemyStageTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
  }
  // Keeps the ship out of harm's way and quiet: no hits, no shots (no keys are held).
  static void Shelter() {
    RunState.hitDetection = 0;
    PlayerState.invincible = 1000;
  }
  static int LiveEnemies() {
    int n = 0;
    for (const Enemy& e : Enemies) n += e.active;
    return n;
  }
};

TEST_F(EnemyStageTest, TheTimelineStartsAfterTheStartWaitAndEndsInTheBossWarning) {
  int frame = 1;
  while (StagePhase == kPhaseStart && frame < 400) {
    Shelter();
    RunFrame();
    ++frame;
    ASSERT_EQ(LiveEnemies(), 0) << "nothing spawns during the start wait";
  }
  ASSERT_EQ(StagePhase, kPhaseTimeline);
  EXPECT_GE(frame, 151);
  ASSERT_GT(TemplateUsedCount, 0);

  // The first wave comes in from the top and is drawn from the stage's enemy sheet.
  bool seen = false;
  for (int i = 0; i < 400 && !seen; ++i) {
    Shelter();
    ClearDraws();
    RunFrame();
    for (const RecordedQuad& q : Quads()) {
      if (q.texture != StagePictures.enemy) continue;
      const float cx = 0.5f * static_cast<float>(q.destination.left + q.destination.right);
      const float cy = 0.5f * static_cast<float>(q.destination.top + q.destination.bottom);
      for (const Enemy& e : Enemies)
        if (e.active && std::fabs(e.x - cx) < 40.0f && std::fabs(e.y - cy) < 40.0f && cy > 0.0f)
          seen = true;
    }
  }
  ASSERT_TRUE(seen) << "an enemy of the timeline drawn on the field";
  EXPECT_NE(StagePictures.enemy, nullptr);
  EXPECT_GT(TimelineIndex, 0);

  // Unharmed and unharming, the ship waits the timeline out.
  int maxLive = 0;
  for (int i = 0; i < 12000 && StagePhase == kPhaseTimeline; ++i) {
    Shelter();
    RunFrame();
    maxLive = std::max(maxLive, LiveEnemies());
  }
  EXPECT_EQ(StagePhase, kPhaseWarning);
  EXPECT_EQ(TimelineIndex, TemplateUsedCount);
  EXPECT_EQ(TimelineLiveCount, 0);
  EXPECT_EQ(LiveEnemies(), 0);
  EXPECT_GE(maxLive, 5) << "a whole wave was on the field at once";
}

}  // namespace
