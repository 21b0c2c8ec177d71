// The enemy bullets' motion: waiting at the origin, flying on two offsets, life and culling.
#include "game/stage/bullet_pass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/pools/enemy_bullets.h"

namespace {

// Fires bullets into an emptied pool, advances them with UpdateEnemyBullets and checks position,
// timer and active flag after chosen frames. Most tests go through Shot and Fire, which cover a
// flight on one angle; the last one calls FireEnemyBullet itself to set both angles and the spin.
// The pool is the state they share, so it is emptied before each test and again inside a test that
// fires more than once.
constexpr float kPi = 3.14159265f;

// A bullet flying straight from its origin: the scripts' common case.
struct Shot {
  float x = 320.0f, y = 240.0f;
  float dr = 0.0f;
  float angleC = 0.0f, turnC = 0.0f;
  int16_t life = 400;
  int16_t timer = 0;
};

// The bullet is read back from slot 0, which is right only while the pool is empty: call
// InitEnemyBullets before a second Fire. The reference points into the pool, so it shows each
// later update.
EnemyBullet& Fire(const Shot& s) {
  FireEnemyBullet(-1, 1, s.life, s.x, s.y, 0.0f, 0.0f, s.dr, 0.0f, 0.0f, 0.0f, s.angleC, 0.0f,
                  s.turnC, 0.0f, s.timer);
  return EnemyBullets[0];
}

class BulletPassTest : public ::testing::Test {
 protected:
  void SetUp() override { InitEnemyBullets(); }
};

TEST_F(BulletPassTest, ADelayedBulletWaitsAtItsOriginThenFliesWithROfOneStep) {
  EnemyBullet& b = Fire({.x = 200.0f, .y = 100.0f, .dr = 3.0f, .timer = -30});
  // Thirty updates bring the timer from -30 to 0 without motion; the 31st is the first to move, by
  // one step of 3 along angle 0, from 200 to 203.
  for (int frame = 0; frame < 30; ++frame) {
    UpdateEnemyBullets();
    ASSERT_EQ(b.x, 200.0f);
    ASSERT_EQ(b.y, 100.0f);
    ASSERT_EQ(b.r, 0.0f) << "no motion while waiting";
  }
  EXPECT_EQ(b.timer, 0);
  UpdateEnemyBullets();
  EXPECT_EQ(b.timer, 1);
  EXPECT_EQ(b.r, 3.0f);
  EXPECT_EQ(b.x, 203.0f);
  EXPECT_EQ(b.active, 1);
}

TEST_F(BulletPassTest, ALifeOfOneFliesTwoFramesAndStillMovesOnTheLast) {
  // The timer must exceed the life to end the bullet: 1 does not exceed 1, 2 does. Both frames
  // move it, 320 + 2 + 2 = 324, and the third update leaves the inactive slot alone.
  EnemyBullet& b = Fire({.dr = 2.0f, .life = 1});
  UpdateEnemyBullets();
  EXPECT_EQ(b.timer, 1);
  EXPECT_EQ(b.active, 1);
  UpdateEnemyBullets();
  EXPECT_EQ(b.timer, 2);
  EXPECT_EQ(b.active, 0);
  EXPECT_EQ(b.x, 324.0f) << "the dying frame still moves the bullet";
  UpdateEnemyBullets();
  EXPECT_EQ(b.x, 324.0f);
}

TEST_F(BulletPassTest, AStraightDownBulletLeavesPastY500) {
  // Ten steps of 3 end at y 500, which is still inside; the eleventh reaches 503 and ends the
  // bullet.
  EnemyBullet& b = Fire({.x = 300.0f, .y = 470.0f, .dr = 3.0f, .angleC = kPi / 2});
  for (int frame = 1; frame <= 10; ++frame) {
    UpdateEnemyBullets();
    ASSERT_NEAR(b.y, 470.0f + 3.0f * frame, 1e-3f);
    ASSERT_NEAR(b.x, 300.0f, 1e-3f);
    ASSERT_EQ(b.active, 1) << frame;
  }
  UpdateEnemyBullets();  // y 503
  EXPECT_EQ(b.active, 0);
}

TEST_F(BulletPassTest, TheLiveRegionReachesTwentyPixelsBeyondTheField) {
  // The shots have no speed, so each is judged where it was fired. The limits themselves, 100 and
  // 540 across, -20 and 500 down, are still live.
  struct Case {
    float x, y;
    bool live;
  } cases[] = {{100.0f, 240.0f, true},  {99.9f, 240.0f, false}, {540.0f, 240.0f, true},
               {540.1f, 240.0f, false}, {320.0f, -20.0f, true}, {320.0f, -20.1f, false},
               {320.0f, 500.0f, true},  {320.0f, 500.1f, false}};
  for (const Case& c : cases) {
    InitEnemyBullets();
    EnemyBullet& b = Fire({.x = c.x, .y = c.y});
    UpdateEnemyBullets();
    EXPECT_EQ(b.active, c.live ? 1 : 0) << c.x << ", " << c.y;
  }
}

TEST_F(BulletPassTest, TurningAnglesWrapUpwardOnlyAndBothOffsetsAdd) {
  EnemyBullet& b = Fire({.x = 320.0f, .y = 100.0f, .dr = 0.5f, .angleC = 6.2f, .turnC = 0.05f});
  float last = b.angleC;
  for (int frame = 0; frame < 20; ++frame) {
    UpdateEnemyBullets();
    // From 6.2 the angle passes a full turn on the second step, at 6.3, and must go on growing to
    // about 7.2.
    ASSERT_GT(b.angleC, last) << "no wrap at the top";
    last = b.angleC;
  }
  EXPECT_GT(b.angleC, 2 * kPi);

  InitEnemyBullets();
  FireEnemyBullet(-1, 1, 400, 320.0f, 240.0f, 10.0f, 20.0f, 1.0f, 2.0f, 0.0f, -0.5f, 0.1f, 0.0f,
                  -0.3f, -0.2f, 0);
  UpdateEnemyBullets();
  const EnemyBullet& c = EnemyBullets[0];
  // 0.1 - 0.3 falls below zero and gains a full turn. The expected position uses the angles and
  // offsets as they stand after this frame's step, so moving before stepping would fail here.
  const float angleC = 0.1f - 0.3f + 2 * kPi;
  const float angleD = -0.2f + 2 * kPi;
  EXPECT_NEAR(c.angleC, angleC, 1e-5f);
  EXPECT_NEAR(c.angleD, angleD, 1e-5f);
  EXPECT_NEAR(c.spin, 2 * kPi - 0.5f, 1e-5f);
  EXPECT_EQ(c.r, 11.0f);
  EXPECT_EQ(c.s, 22.0f);
  EXPECT_NEAR(c.x, 320.0f + 11.0f * std::cos(angleC) + 22.0f * std::cos(angleD), 1e-3f);
  EXPECT_NEAR(c.y, 240.0f + 11.0f * std::sin(angleC) + 22.0f * std::sin(angleD), 1e-3f);
}

}  // namespace
