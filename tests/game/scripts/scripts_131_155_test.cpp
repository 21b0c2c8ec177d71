// Scripts 131-155 where a transcription slips most easily: which edge a spawner picks and where
// it puts the enemy (132, 133, 134), the beams' switch from warning sprite to a row of one-frame
// bullets with one sound (137, 148), inclusive bounds (139), the side a drop turns to (141, 144),
// and the fan of 155 that widens with t.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "game/harness/script_recorder.h"

namespace {

using script_test::Call;
using script_test::CallKind;
using script_test::CallsOf;
using script_test::Context;
using script_test::KindCounts;
using script_test::Record;
using script_test::Recording;

constexpr double kTol = 1e-4;
constexpr double kPi = std::numbers::pi;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The angle a - b folded into (-pi, pi].
double Turn(double a, double b) { return std::remainder(a - b, 2 * kPi); }

Context At(int t, int difficulty) {
  Context c;
  c.t = t;
  c.difficulty = difficulty;
  return c;
}

TEST(Scripts131To155, VolleysHoldWhatTheirRulesCount) {
  struct Case {
    int id, difficulty, t, mode;
    std::map<int, int> expected;  // bullets by kind, enemies as 1000 + kind
    int draws;
  };
  const Case cases[] = {
      {131, 0, 15, 0, {{1, 2}}, 0},
      {131, 0, 57, 1, {}, 0},
      {131, 2, 15, 0, {{3, 2}}, 0},
      {132, 3, 30, 0, {}, 0},
      // 134 runs 133 d0 where 133 itself has no d3.
      {133, 3, 50, 0, {}, 0},
      {134, 3, 50, 0, {{1175, 1}, {1176, 1}}, 0},
      {135, 2, 100, 0, {{4, 10}, {6, 5}}, 0},
      {135, 2, 57, 1, {}, 0},
      {136, 1, 50, 0, {{1, 1}, {2, 5}}, 0},
      {136, 3, 57, 1, {{3, 1}, {2, 8}}, 0},
      // Inclusive bounds: 180 to 360 both ends.
      {139, 0, 2, 0, {{1010, 7}}, 0},
      {139, 2, 57, 1, {{1010, 13}}, 0},
      {139, 3, 4, 0, {{1010, 19}}, 0},
      {140, 0, 30, 0, {{11, 4}}, 0},
      {140, 2, 15, 0, {{11, 10}}, 0},
      {140, 3, 57, 1, {{11, 18}}, 0},
      {141, 0, 10, 0, {{1067, 1}}, 3},
      {141, 0, 20, 0, {{1066, 1}}, 3},
      {141, 2, 16, 0, {{1066, 1}}, 3},
      {141, 2, 24, 0, {{1067, 1}}, 3},
      {142, 3, 50, 0, {{12, 4}}, 0},
      {143, 0, 57, 1, {{11, 4}}, 0},
      // No guard: 144, 146 and 149 spawn on every call, as death scripts too.
      {144, 0, 7, 0, {{1069, 1}}, 3},
      {144, 3, 0, 1, {{1068, 1}}, 3},
      {145, 3, 3, 0, {{1070, 1}}, 1},
      {146, 0, 7, 0, {{1071, 7}}, 0},
      {146, 3, 57, 1, {{1071, 7}, {12, 20}}, 0},
      {147, 0, 80, 0, {{1072, 3}}, 0},
      {147, 3, 80, 0, {}, 0},
      {149, 1, 7, 1, {{1076, 1}, {1077, 1}}, 0},
      {149, 3, 7, 0, {}, 0},
      {150, 0, 8, 0, {{1084, 1}, {1124, 3}}, 0},
      {150, 1, 8, 0, {{1084, 1}, {1124, 5}}, 0},
      {150, 3, 8, 0, {{1084, 1}, {1124, 7}}, 0},
      {151, 3, 8, 0, {{1085, 1}}, 0},
      {152, 2, 9, 0, {{1086, 1}}, 1},
      {153, 1, 57, 1, {{4, 1}, {2, 2}}, 0},
      {154, 3, 6, 0, {{4, 2}, {6, 1}}, 0},
      // 155: below t 10 (d3: 5) n is 0 and no fan comes; a death call at t 0 passes the fan test
      // with n 0.
      {155, 0, 5, 0, {{10, 1}}, 1},
      {155, 0, 0, 1, {{10, 1}, {1087, 1}}, 3},
      {155, 0, 40, 0, {{10, 1}, {1087, 1}, {11, 8}}, 3},
      {155, 1, 30, 0, {{10, 1}, {11, 6}}, 1},
      {155, 2, 48, 0, {{10, 1}, {1087, 1}, {11, 8}}, 3},
      {155, 3, 20, 0, {{10, 1}, {1087, 1}, {11, 8}}, 3},
      {155, 3, 57, 1, {{10, 1}}, 1},
  };
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), static_cast<int16_t>(k.id), k.mode);
    const std::string where = std::to_string(k.id) + " d" + std::to_string(k.difficulty) + " t " +
                              std::to_string(k.t) + " mode " + std::to_string(k.mode);
    EXPECT_EQ(KindCounts(r), k.expected) << where;
    EXPECT_EQ(r.draws, k.draws) << where;
  }
}

// 132 takes the first matching test: 120 (top), 90 (left), 60 (bottom), else right; the enemy
// and the effect stand on the player's column or row.
TEST(Scripts131To155, Script132PicksItsEdgeByTheFirstMatchingTest) {
  struct Case {
    int t;
    int kind;
    float x, y;
    double angle;  // radians; both angles, 0 passes the template's own
  };
  const float px = 300, py = 350;
  const Case cases[] = {
      {120, 48, px, 0, Radians(90)},   {90, 49, 120, py, 0},
      {180, 49, 120, py, 0},           {60, 48, px, 480, Radians(270)},
      {30, 49, 520, py, Radians(180)}, {240, 48, px, 0, Radians(90)},
  };
  for (const Case& k : cases) {
    Context c = At(k.t, 1);
    c.px = px;
    c.py = py;
    const Recording r = Record(c, 132, 0);
    ASSERT_EQ(r.calls.size(), 2u) << k.t;
    const Call& e = r.calls[0];
    const Call& fx = r.calls[1];
    ASSERT_EQ(e.kind, CallKind::kEnemy);
    EXPECT_EQ(e.enemyKind, k.kind) << k.t;
    EXPECT_EQ(e.ex, k.x) << k.t;
    EXPECT_EQ(e.ey, k.y) << k.t;
    EXPECT_NEAR(e.theta, k.angle, kTol) << k.t;
    EXPECT_NEAR(e.mu, k.angle, kTol) << k.t;
    if (k.angle == 0) {
      EXPECT_EQ(e.mu, 0.0f) << k.t;
    }
    ASSERT_EQ(fx.kind, CallKind::kEffect);
    EXPECT_EQ(fx.effectKind, 12);
    EXPECT_EQ(fx.fx, k.x);
    EXPECT_EQ(fx.fy, k.y);
  }
}

// 133 (and 134 on every difficulty): the corner enemy turned to the player, the edge enemy
// facing the same way and moving into the field; the last case leaves its move angle 0.
TEST(Scripts131To155, Script133TurnsBothEnemiesFromTheCornerToThePlayer) {
  struct Case {
    int t;
    float cornerX, cornerY, edgeX, edgeY;
    double move;
  };
  const float px = 300, py = 350;
  const Case cases[] = {
      {600, 120, 0, px, 480, Radians(270)},
      {300, 120, 480, 520, py, Radians(180)},
      {100, 520, 480, px, 0, Radians(90)},
      {50, 520, 0, 120, py, 0},
  };
  for (int16_t id : {133, 134})
    for (const Case& k : cases) {
      Context c = At(k.t, id == 134 ? 3 : 0);
      c.px = px;
      c.py = py;
      const Recording r = Record(c, id, 0);
      ASSERT_EQ(r.calls.size(), 3u) << id << " t " << k.t;
      const double a = std::atan2(py - k.cornerY, px - k.cornerX);
      const Call& corner = r.calls[0];
      EXPECT_EQ(corner.enemyKind, 175);
      EXPECT_EQ(corner.ex, k.cornerX);
      EXPECT_EQ(corner.ey, k.cornerY);
      EXPECT_NEAR(corner.theta, a, kTol);
      EXPECT_NEAR(corner.mu, a, kTol);
      const Call& edge = r.calls[1];
      EXPECT_EQ(edge.enemyKind, 176);
      EXPECT_EQ(edge.ex, k.edgeX);
      EXPECT_EQ(edge.ey, k.edgeY);
      EXPECT_NEAR(edge.theta, a, kTol);
      EXPECT_NEAR(edge.mu, k.move, kTol) << id << " t " << k.t;
      EXPECT_EQ(r.calls[2].kind, CallKind::kEffect);
      EXPECT_EQ(r.calls[2].fx, k.edgeX);
      EXPECT_EQ(r.calls[2].fy, k.edgeY);
    }
}

// The beams: a warning sprite before the switch, then the beam sprite (its kind alternating with
// t) and still one-frame kind-21 bullets spaced evenly along the line; sound 14 on the switch
// frame only.
TEST(Scripts131To155, BeamsSwitchFromWarningToARowOfOneFrameBullets) {
  struct Case {
    int id, difficulty, t;
    int sprite;
    int bullets;  // per line
    int sounds;
  };
  const Case cases[] = {
      {137, 0, 99, 63, 0, 0}, {137, 1, 100, 64, 60, 1}, {137, 0, 101, 65, 60, 0},
      {137, 2, 59, 63, 0, 0}, {137, 3, 60, 64, 60, 1},  {137, 2, 100, 64, 60, 0},
      {148, 0, 99, 73, 0, 0}, {148, 3, 100, 74, 48, 1}, {148, 2, 101, 75, 48, 0},
  };
  for (const Case& k : cases) {
    const std::string where =
        std::to_string(k.id) + " d" + std::to_string(k.difficulty) + " t " + std::to_string(k.t);
    Context c = At(k.t, k.difficulty);
    c.facing = 0.7f;
    c.heading = -0.4f;
    const Recording r = Record(c, static_cast<int16_t>(k.id), 0);
    const int lines = k.id == 148 ? 2 : 1;
    const float spacing = k.id == 148 ? 10.0f : 8.0f;
    EXPECT_EQ(CallsOf(r, CallKind::kSound).size(), static_cast<size_t>(k.sounds)) << where;
    if (k.sounds) {
      EXPECT_EQ(r.calls.back().se, 14) << where;
    }
    size_t at = 0;
    for (int line = 0; line < lines; ++line) {
      const double angle = k.id == 148 ? -0.4 + (line == 0 ? -1 : 1) * Radians(30) : 0.7;
      ASSERT_LT(at, r.calls.size()) << where;
      const Call& sprite = r.calls[at++];
      ASSERT_EQ(sprite.kind, CallKind::kEnemy) << where;
      EXPECT_EQ(sprite.enemyKind, k.sprite) << where;
      EXPECT_NEAR(sprite.ex, 320 + 260 * std::cos(angle), kTol) << where;
      EXPECT_NEAR(sprite.ey, 120 + 260 * std::sin(angle), kTol) << where;
      EXPECT_NEAR(sprite.theta, angle, kTol) << where;
      EXPECT_NEAR(sprite.mu, angle, kTol) << where;
      for (int j = 0; j < k.bullets; ++j) {
        ASSERT_LT(at, r.calls.size()) << where;
        const Call& b = r.calls[at++];
        ASSERT_EQ(b.kind, CallKind::kBullet) << where;
        const double d = 260 - spacing * (k.bullets / 2) + spacing * j;
        EXPECT_EQ(b.bulletKind, 21);
        EXPECT_EQ(b.life, 1);
        EXPECT_EQ(b.dr, 0.0f);
        EXPECT_EQ(b.angleC, 0.0f);
        EXPECT_EQ(b.owner, 20);
        EXPECT_NEAR(b.ox, 320 + d * std::cos(angle), 1e-3) << where << " j " << j;
        EXPECT_NEAR(b.oy, 120 + d * std::sin(angle), 1e-3) << where << " j " << j;
      }
    }
    EXPECT_EQ(at + k.sounds, r.calls.size()) << where;
  }
}

// 141 and 144 turn a drop right of x 320 (320 included) by +r degrees, left of it by -r; 141's
// facing stays straight down.
TEST(Scripts131To155, DropsTurnAwayFromTheMiddle) {
  for (int16_t id : {141, 144}) {
    bool sawMiddle = false, sawLeft = false, sawRight = false;
    for (uint32_t seed = 1; seed < 20000 && !(sawMiddle && sawLeft && sawRight); ++seed) {
      Context c = At(40, 0);
      c.seed = seed;
      const Recording r = Record(c, id, 0);
      ASSERT_EQ(r.calls.size(), 1u);
      const Call& e = r.calls[0];
      const double turn = e.mu - Radians(90);
      EXPECT_LE(std::abs(turn), Radians(id == 141 ? 10 : 20) + kTol);
      if (e.ex >= 320) {
        EXPECT_GE(turn, -kTol) << id << " ex " << e.ex;
      } else {
        EXPECT_LE(turn, kTol) << id << " ex " << e.ex;
      }
      EXPECT_NEAR(e.theta, id == 141 ? Radians(90) : e.mu, kTol);
      EXPECT_GE(e.ey, -90.0f);
      EXPECT_LE(e.ey, -40.0f);
      sawMiddle |= e.ex == 320 && std::abs(turn) > 0.01;
      sawLeft |= e.ex < 320 && std::abs(turn) > 0.01;
      sawRight |= e.ex > 320 && std::abs(turn) > 0.01;
    }
    EXPECT_TRUE(sawMiddle && sawLeft && sawRight) << id;
  }
}

// 155 d0 at t 40: n 4 a side, step 22 degrees, both halves in one loop from the centre out, from
// below the enemy on the bottom edge; its single shot points away from (320, 800).
TEST(Scripts131To155, Script155FansOutFromTheBottomEdgeInOneLoop) {
  Context c = At(40, 0);
  c.x = 250;
  const Recording r = Record(c, 155, 0);
  const std::vector<Call> shots = CallsOf(r, CallKind::kBullet);
  ASSERT_EQ(shots.size(), 9u);
  const Call& single = shots[0];
  EXPECT_EQ(single.bulletKind, 10);
  EXPECT_EQ(single.oy, 479.0f);
  EXPECT_NEAR(Turn(single.angleC, std::atan2(800 - 479.0, 320 - single.ox) + kPi), 0, kTol);
  const int order[] = {270, 270, 292, 248, 314, 226, 336, 204};
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].bulletKind, 11);
    EXPECT_FLOAT_EQ(shots[i].dr, 2.2f);
    EXPECT_NEAR(shots[i].angleC, Radians(order[i - 1]), kTol) << i;
    EXPECT_EQ(shots[i].spin, shots[i].angleC);
    EXPECT_EQ(shots[i].life, 500);
    EXPECT_EQ(shots[i].ox, 250.0f);
    EXPECT_EQ(shots[i].oy, 479.0f);
  }
  const std::vector<Call> spawns = CallsOf(r, CallKind::kEnemy);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].ey, 479.0f);
  EXPECT_NEAR(spawns[0].mu, Radians(270), kTol);
}

// Once n passes 90 the step is 0: 2n shots straight up, the count growing without bound.
TEST(Scripts131To155, Script155StepsBy90DivNUntilItGoesStraightUp) {
  struct Case {
    int difficulty, t;
    int n, step;
  };
  const Case cases[] = {{0, 920, 92, 0}, {0, 880, 88, 1}, {3, 460, 92, 0}, {3, 32760, 6552, 0}};
  for (const Case& k : cases) {
    const std::vector<Call> shots =
        CallsOf(Record(At(k.t, k.difficulty), 155, 0), CallKind::kBullet);
    ASSERT_EQ(shots.size(), 1u + 2 * k.n) << k.t;
    for (int i = 0; i < 2 * k.n; i += 2) {
      const int offset = (i / 2) * k.step;
      ASSERT_NEAR(shots[1 + i].angleC, Radians(270 + offset), kTol) << k.t << " " << i;
      ASSERT_NEAR(shots[2 + i].angleC, Radians(270 - offset), kTol) << k.t << " " << i;
    }
  }
}

}  // namespace
