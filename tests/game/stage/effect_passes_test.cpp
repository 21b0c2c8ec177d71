// The effects' update: cells by kind, delays, end of life, the falling streaks.
#include "game/stage/effect_passes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/pools/effects.h"
#include "game/pools/stage_clocks.h"

namespace {

class EffectUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEffects();
    ScrollSpeed = 2;
  }
};

TEST_F(EffectUpdateTest, ASparksCellFollowsItsTimerUntilItEnds) {
  SpawnEffect(1, 200.0f, 200.0f, 0.0f, 0);
  const Effect& e = Effects[0];
  const int16_t cells[] = {1, 1, 2, 2, 3, 3, 4, 4};
  for (int t = 0; t < 8; ++t) {
    ASSERT_EQ(e.timer, t);
    ASSERT_EQ(e.cell, cells[t]) << "timer " << t;
    ASSERT_EQ(e.active, 1);
    UpdateEffects();
  }
  EXPECT_EQ(e.timer, 8);
  EXPECT_EQ(e.active, 0);
  EXPECT_EQ(e.x, 800.0f);
}

TEST_F(EffectUpdateTest, ADelayedEffectStaysStillUntilItsTimerReachesZero) {
  SpawnEffect(2, 200.0f, 200.0f, 0.0f, -10);
  const Effect& e = Effects[0];
  for (int i = 0; i < 9; ++i) UpdateEffects();
  EXPECT_EQ(e.timer, -1);
  EXPECT_EQ(e.scale, 1.0f);
  EXPECT_EQ(e.alpha, 0.96f);
  UpdateEffects();
  EXPECT_EQ(e.timer, 0);
  EXPECT_EQ(e.scale, 1.0f + 0.08f);
  EXPECT_EQ(e.alpha, 0.96f - 0.02f);
}

TEST_F(EffectUpdateTest, CellsAndMotionByKind) {
  SpawnEffect(4, 200.0f, 200.0f, 0.0f, 0);
  EXPECT_EQ(Effects[0].cell, 14);
  UpdateEffects();
  EXPECT_EQ(Effects[0].cell, 17);

  // Kind 2 runs through cells 5-12, four frames each, and starts over.
  InitEffects();
  SpawnEffect(2, 200.0f, 200.0f, 0.0f, 0);
  for (int t = 1; t <= 31; ++t) {
    UpdateEffects();
    ASSERT_EQ(Effects[0].cell, (t / 4) % 8 + 5) << t;
  }

  // Kind 6 drifts 4 pixels a frame along its turned angle.
  InitEffects();
  SpawnEffect(6, 200.0f, 200.0f, 0.0f, 0);
  const float angle = Effects[0].angle;
  UpdateEffects();
  EXPECT_NEAR(Effects[0].x, 200.0f + 4.0f * std::cos(angle), 1e-4f);
  EXPECT_NEAR(Effects[0].y, 200.0f + 4.0f * std::sin(angle), 1e-4f);
}

TEST_F(EffectUpdateTest, StreaksFallFasterWhileTheFieldScrollsAtFive) {
  struct Case {
    int16_t scroll;
    float fall;
  } cases[] = {{2, 9.2f}, {5, 15.0f}, {6, 9.2f}};
  for (const Case& c : cases) {
    InitEffects();
    ScrollSpeed = c.scroll;
    SpawnEffect(10, 200.0f, -100.0f, 0.0f, 0);
    UpdateEffects();
    EXPECT_EQ(Effects[0].y, -100.0f + c.fall) << c.scroll;
    EXPECT_EQ(Effects[0].cell, 19);
  }
}

}  // namespace
