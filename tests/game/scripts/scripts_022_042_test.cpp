// Scripts 22-42 where a transcription slips most easily: how many of each thing a volley holds,
// the walked and dropped spawn points of 24 and 27, the turning rings of 31, the shots from
// points beside the enemy (36, 38, 40), and 30's spin that bends apart from its directions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "game/data/angle.h"
#include "game/harness/script_recorder.h"

namespace {

using script_test::Call;
using script_test::CallKind;
using script_test::Context;
using script_test::KindCounts;
using script_test::Record;
using script_test::Recording;

constexpr float kHalfPi = 1.5707964f;
constexpr float kTol = 1e-4f;

Context At(int t, int difficulty) {
  Context c;
  c.t = t;
  c.difficulty = difficulty;
  return c;
}

// The direction from (x, y) to the census player at (320, 400).
float AimFrom(double x, double y) { return static_cast<float>(std::atan2(400 - y, 320 - x)); }

TEST(Scripts022To042, VolleysHoldWhatTheirLoopsCount) {
  struct Case {
    int id, difficulty, t, mode;
    std::map<int, int> expected;
    int draws;
  };
  const Case cases[] = {
      {22, 0, 10, 0, {{3, 40}, {1058, 6}}, 0},
      {22, 3, 10, 0, {{3, 120}, {1058, 20}}, 0},
      {24, 3, 10, 0, {}, 0},
      {25, 2, 60, 0, {{3, 36}}, 0},
      {26, 2, 7, 1, {{1060, 1}}, 0},
      {27, 0, 57, 1, {{1061, 8}}, 0},
      {28, 2, 25, 0, {{1, 3}, {4, 10}}, 0},
      {29, 0, 60, 0, {}, 0},
      {29, 3, 30, 0, {{1, 4}}, 0},
      {30, 1, 6, 0, {{1062, 1}, {12, 3}}, 0},
      {30, 1, 57, 1, {{1062, 1}}, 0},
      {30, 3, 6, 0, {{1062, 2}, {12, 6}}, 0},
      {31, 0, 57, 1, {}, 0},
      {31, 1, 40, 0, {{1020, 1}}, 0},
      {31, 1, 104, 0, {{3, 9}}, 0},
      {31, 2, 108, 0, {{3, 12}}, 0},
      {31, 3, 200, 0, {{3, 12}}, 0},
      {33, 3, 80, 0, {{1053, 1}, {3, 24}}, 0},
      {35, 0, 18, 0, {{1018, 1}}, 0},
      {35, 3, 18, 0, {{1018, 1}, {1, 18}}, 0},
      {36, 0, 40, 0, {{12, 18}}, 0},
      {36, 2, 40, 0, {{12, 48}, {4, 36}}, 0},
      {36, 3, 57, 1, {{12, 48}, {4, 72}}, 0},
      {37, 3, 40, 0, {{2, 5}}, 0},
      {38, 0, 80, 0, {{3, 24}}, 0},
      {38, 1, 80, 0, {{3, 48}, {5, 10}}, 10},
      {38, 2, 80, 0, {{3, 108}, {5, 20}}, 20},
      {38, 2, 60, 0, {}, 0},
      {38, 3, 60, 0, {{3, 108}, {5, 20}}, 20},
      {39, 3, 15, 0, {{4, 15}, {6, 15}}, 0},
      {40, 0, 40, 0, {{3, 3}}, 0},
      {40, 3, 20, 0, {{3, 4}, {1, 10}}, 0},
      {41, 2, 15, 0, {{1078, 9}}, 0},
      {42, 2, 12, 0, {{12, 3}}, 0},
  };
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), static_cast<int16_t>(k.id), k.mode);
    EXPECT_EQ(KindCounts(r), k.expected) << k.id << " d" << k.difficulty << " t " << k.t;
    EXPECT_EQ(r.draws, k.draws) << k.id << " d" << k.difficulty;
  }
}

// Where the enemies of 24 and 27 appear: 24 walks four columns 20 pixels below the enemy, 27
// drops its rows at y -30, the right half on every second period.
TEST(Scripts022To042, SpawnPointsWalkAndDrop) {
  struct Case {
    int id, difficulty, t, mode;
    float firstX, spacing, y;
    int count;
  };
  const Case cases[] = {
      {24, 0, 10, 0, 310, 0, 140, 1},   {24, 0, 20, 0, 330, 0, 140, 1},
      {24, 0, 30, 0, 350, 0, 140, 1},   {24, 0, 40, 0, 290, 0, 140, 1},
      {24, 0, 50, 0, 310, 0, 140, 1},   {24, 0, 20, 1, 330, 0, 140, 1},
      {24, 0, 57, 1, 0, 0, 0, 0},       {24, 1, 24, 0, 350, 0, 140, 1},
      {24, 2, 15, 0, 350, 0, 140, 1},   {27, 2, 80, 0, 340, 40, -30, 5},
      {27, 2, 40, 0, 140, 40, -30, 5},  {27, 2, 120, 0, 140, 40, -30, 5},
      {27, 2, 57, 1, 140, 40, -30, 5},  {27, 3, 60, 0, 340, 40, -30, 5},
      {27, 1, 100, 0, 145, 50, -30, 8},
  };
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), static_cast<int16_t>(k.id), k.mode);
    ASSERT_EQ(r.calls.size(), static_cast<size_t>(k.count)) << k.id << " t " << k.t;
    for (int i = 0; i < k.count; ++i) {
      const Call& e = r.calls[i];
      EXPECT_EQ(e.kind, CallKind::kEnemy);
      EXPECT_EQ(e.enemyKind, k.id == 24 ? 59 : 61);
      EXPECT_FLOAT_EQ(e.ex, k.firstX + k.spacing * static_cast<float>(i)) << k.id << " t " << k.t;
      EXPECT_FLOAT_EQ(e.ey, k.y);
      // 24 throws at the player (straight down from here); 27 falls straight down.
      EXPECT_NEAR(e.theta, kHalfPi, kTol);
      EXPECT_NEAR(e.mu, kHalfPi, kTol);
    }
  }
}

TEST(Scripts022To042, Script31RingsTurnAndSpeedUpWithTheFrame) {
  struct Case {
    int difficulty, t, kind, n, spacing;
    float v;
  };
  const Case cases[] = {{0, 100, 3, 6, 60, 2},    {0, 102, 5, 6, 60, 2}, {0, 104, 3, 6, 60, 2},
                        {0, 106, 5, 6, 60, 2},    {0, 108, 3, 6, 60, 2}, {1, 206, 5, 9, 40, 2},
                        {3, 304, 3, 12, 30, 2.4f}};
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), 31, 0);
    ASSERT_EQ(r.calls.size(), static_cast<size_t>(k.n)) << k.t;
    const int m = k.t % 20;
    for (int i = 0; i < k.n; ++i) {
      const Call& b = r.calls[i];
      EXPECT_EQ(b.bulletKind, k.kind);
      EXPECT_EQ(b.rule, k.kind == 3 ? 1 : 2);
      EXPECT_NEAR(b.dr, k.v + 0.1f * static_cast<float>(m), kTol) << k.t;
      EXPECT_NEAR(b.angleC, kHalfPi + DegToRad(m + k.spacing * i), kTol) << k.t << " " << i;
    }
  }
  // Odd frames of the burst and every frame after it fire nothing; kind 20 comes on its period
  // only outside the burst (at 100 and 200 the rings come instead).
  const std::pair<int, std::map<int, int>> frames[] = {
      {101, {}},          {103, {}},          {110, {}},       {112, {}},     {50, {{1020, 1}}},
      {150, {{1020, 1}}}, {250, {{1020, 1}}}, {200, {{3, 6}}}, {-2, {{5, 6}}}};
  for (const auto& [t, expected] : frames)
    EXPECT_EQ(KindCounts(Record(At(t, 0), 31, 0)), expected) << t;
}

// 36: three lines from each point 30 pixels beside the line to the player, each aimed from its
// own point; the player is put off the enemy's axis so that the two points differ.
TEST(Scripts022To042, Script36AimsEachLineFromItsOwnPoint) {
  Context c = At(40, 0);
  c.px = 420;
  const Recording r = Record(c, 36, 0);
  ASSERT_EQ(r.calls.size(), 18u);
  const double aim = std::atan2(400.0 - 120.0, 420.0 - 320.0);
  const int offsets[] = {0, 30, -30};
  for (int p = 0; p < 2; ++p) {
    const double side = static_cast<float>(aim) + (p == 0 ? DegToRad(90) : -DegToRad(90));
    const double ox = 320 + 30 * std::cos(side), oy = 120 + 30 * std::sin(side);
    const float aimo = static_cast<float>(std::atan2(400 - oy, 420 - ox));
    for (int a = 0; a < 3; ++a)
      for (int k = 0; k < 3; ++k) {
        const Call& b = r.calls[p * 9 + a * 3 + k];
        EXPECT_NEAR(b.ox, ox, kTol);
        EXPECT_NEAR(b.oy, oy, kTol);
        EXPECT_NEAR(b.angleC, aimo + DegToRad(offsets[a]), kTol) << p << " " << a;
        EXPECT_EQ(b.spin, b.angleC);
        EXPECT_NEAR(b.dr, 2.5f + 0.2f * static_cast<float>(k), kTol);
      }
  }
}

// 38: each bullet spins along its point's aim, whatever its own offset from the ring or the draw.
TEST(Scripts022To042, Script38SpinsAlongItsPointsAim) {
  const Recording r = Record(At(80, 1), 38, 0);
  ASSERT_EQ(r.calls.size(), 58u);
  for (int p = 0; p < 2; ++p) {
    const float ox = p == 0 ? 290 : 350;
    const float aimo = AimFrom(ox, 120);
    for (int i = 0; i < 29; ++i) {
      const Call& b = r.calls[p * 29 + i];
      EXPECT_NEAR(b.ox, ox, kTol);
      EXPECT_NEAR(b.spin, aimo, kTol) << p << " " << i;
      if (i < 24) {
        EXPECT_EQ(b.bulletKind, 3);
        EXPECT_NEAR(b.dr, i < 12 ? 2.0f : 2.2f, kTol);
        EXPECT_NEAR(b.angleC, aimo + DegToRad(30 * (i % 12)), kTol);
      } else {
        EXPECT_EQ(b.bulletKind, 5);
        EXPECT_EQ(b.drawsBefore, p * 5 + i - 23);
        EXPECT_NEAR(b.dr, 2.5f + 0.1f * static_cast<float>(i - 24), kTol);
        EXPECT_LE(std::fabs(b.angleC - aimo), DegToRad(4) + kTol);
      }
    }
  }
}

// 40 d3: four points at 0-180 degrees, not six; then a ring from the enemy itself whose first
// bullet points from the 180-degree point to the player.
TEST(Scripts022To042, Script40HardestFiresFromFourPointsThenARing) {
  const Recording r = Record(At(20, 3), 40, 0);
  ASSERT_EQ(r.calls.size(), 14u);
  for (int i = 0; i < 4; ++i) {
    const double a = DegToRad(60 * i);
    const double ox = 320 + 50 * std::cos(a), oy = 120 + 50 * std::sin(a);
    const Call& b = r.calls[i];
    EXPECT_NEAR(b.ox, ox, kTol) << i;
    EXPECT_NEAR(b.oy, oy, kTol) << i;
    EXPECT_NEAR(b.angleC, AimFrom(ox, oy), kTol) << i;
    EXPECT_NEAR(b.dr, 3.6f, kTol);
  }
  for (int k = 0; k < 10; ++k) {
    const Call& b = r.calls[4 + k];
    EXPECT_EQ(b.bulletKind, 1);
    EXPECT_FLOAT_EQ(b.ox, 320);
    EXPECT_FLOAT_EQ(b.oy, 120);
    EXPECT_NEAR(b.angleC, AimFrom(270, 120) + DegToRad(36 * k), kTol) << k;
  }
}

TEST(Scripts022To042, Script30HardestSpinBendsLessThanItsLine) {
  Context c = At(6, 3);
  c.facing = 0.5f;
  const Recording r = Record(c, 30, 0);
  ASSERT_EQ(r.calls.size(), 8u);
  EXPECT_NEAR(r.calls[0].theta, 0.5f, kTol);
  EXPECT_NEAR(r.calls[1].mu, 0.6f, kTol);
  for (int k = 0; k < 6; ++k) {
    const Call& b = r.calls[2 + k];
    EXPECT_EQ(b.rule, 2);
    EXPECT_NEAR(b.dr, 3.6f - 0.2f * static_cast<float>(k), kTol);
    EXPECT_NEAR(b.angleC, 0.5f + 0.1f * static_cast<float>(k), kTol);
    EXPECT_NEAR(b.spin, 0.5f + 0.08f * static_cast<float>(k), kTol);
  }
}

}  // namespace
