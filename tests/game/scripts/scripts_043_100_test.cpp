// Scripts 43-100 where a transcription slips most easily: how many of each thing a volley holds,
// the unguarded turret circle of 43, the opening pairs of 45, the double spiral of 49 and its w,
// the columns 50-53 feed in from above the field, the bars of 59 and 60, the kinds of 64, the
// scattered lines of 65 and their draws, and fans that run from their lowest offset.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "trace_kit.h"

namespace {

using script_test::CallKind;
using script_test::KindCounts;
using script_test::Record;
using script_trace::Aim;
using script_trace::Call;
using script_trace::Context;
using script_trace::ExpectTrace;
using script_trace::Pt;
using script_trace::RecordCall;
using script_trace::Recording;
using script_trace::Skewed;
using script_trace::Trace;

constexpr float kTol = 1e-4f;
constexpr float kPi = 3.1415927f;

float F(int k) { return static_cast<float>(k); }

Context At(int t, int difficulty) {
  Context c;
  c.t = t;
  c.difficulty = difficulty;
  return c;
}

int Effects(const Recording& r, int kind) {
  int n = 0;
  for (const Call& c : r.calls) n += c.kind == CallKind::kEffect && c.effectKind == kind;
  return n;
}

// Bullets by kind, enemies as 1000 + kind, effects as 2000 + kind, and the draws made.
TEST(Scripts043To100, VolleysHoldWhatTheirLoopsCount) {
  struct Case {
    int id, difficulty, t, mode;
    std::map<int, int> expected;
    int draws;
  };
  const Case cases[] = {
      {43, 0, 57, 1, {{1079, 3}, {2022, 1}}, 0},
      {43, 1, 57, 1, {{1079, 6}, {2022, 1}}, 0},
      {43, 2, 57, 1, {{1079, 10}, {2022, 1}}, 0},
      {43, 3, 57, 1, {{1079, 15}, {2022, 1}}, 0},
      {44, 0, 20, 0, {{1082, 3}}, 0},
      {44, 2, 15, 0, {{1082, 5}}, 0},
      {44, 3, 57, 1, {{1082, 6}}, 0},
      {44, 3, 13, 0, {}, 0},
      {45, 0, 30, 0, {{11, 16}}, 0},
      {45, 1, 25, 0, {{11, 16}}, 0},
      {45, 2, 18, 0, {{11, 16}}, 0},
      {45, 3, 15, 0, {{11, 20}}, 0},
      {46, 0, 40, 0, {{1, 1}}, 0},
      {46, 3, 20, 0, {{3, 1}}, 0},
      {47, 0, 20, 0, {{1083, 5}}, 0},
      {47, 1, 20, 0, {{1083, 9}}, 0},
      {47, 3, 57, 1, {{1083, 11}}, 0},
      {48, 0, 5, 0, {{12, 1}}, 0},
      {48, 2, 4, 0, {{12, 1}}, 0},
      {48, 2, 5, 0, {}, 0},
      {49, 0, 20, 0, {{4, 18}}, 0},
      {49, 1, 20, 0, {{4, 30}}, 0},
      {49, 2, 20, 0, {{4, 45}}, 0},
      {49, 3, 20, 0, {{6, 48}}, 0},
      {51, 0, 27, 0, {}, 0},
      {51, 0, 36, 0, {{1121, 1}}, 0},
      {51, 2, 27, 0, {{1121, 1}}, 0},
      {51, 2, 9 * 12, 0, {}, 0},
      {54, 0, 40, 0, {{1012, 2}, {4, 2}}, 0},
      {54, 1, 35, 0, {{1012, 2}, {4, 2}, {2, 2}}, 0},
      {54, 2, 30, 0, {{1012, 2}, {4, 2}, {2, 4}}, 0},
      {54, 3, 20, 0, {{1012, 2}, {4, 2}, {2, 4}}, 0},
      {55, 0, 40, 0, {{1, 3}, {2021, 1}}, 0},
      {55, 2, 30, 0, {{1, 5}, {2021, 1}}, 0},
      {55, 3, 57, 1, {{3, 7}, {2021, 1}}, 0},
      {56, 0, 60, 0, {{1, 6}, {2021, 1}}, 0},
      {56, 1, 50, 0, {{1, 10}, {2021, 1}}, 0},
      {56, 2, 40, 0, {{1, 15}, {2021, 1}}, 0},
      {56, 3, 30, 0, {{3, 20}, {2021, 1}}, 0},
      {57, 0, 70, 0, {{4, 1}, {2018, 1}}, 0},
      {57, 1, 50, 0, {{4, 3}, {2018, 1}}, 0},
      {57, 2, 40, 0, {{4, 5}, {2018, 1}}, 0},
      {57, 3, 35, 0, {{4, 5}, {1, 5}, {2018, 1}}, 0},
      {61, 2, 15, 0, {{1125, 1}}, 0},
      {61, 0, 57, 1, {{1125, 1}}, 0},
      {61, 0, 20, 0, {}, 0},
      {62, 0, 60, 0, {{2, 1}}, 0},
      {62, 3, 30, 0, {{4, 1}}, 0},
      {63, 0, 30, 0, {{1012, 1}}, 0},
      {63, 1, 30, 0, {{1012, 1}, {1, 3}}, 0},
      {63, 2, 30, 0, {{1012, 1}, {1, 5}}, 0},
      {63, 3, 25, 0, {{1012, 1}, {1, 7}}, 0},
      {65, 0, 50, 0, {{1, 3}, {4, 2}, {8, 1}}, 6},
      {65, 1, 50, 0, {{1, 4}, {4, 3}, {8, 2}}, 9},
      {65, 2, 40, 0, {{1, 5}, {4, 3}, {8, 2}}, 10},
      {65, 3, 30, 0, {{1, 5}, {4, 4}, {8, 3}}, 12},
      {65, 0, 57, 1, {{1, 3}, {4, 2}, {8, 1}}, 6},
      {67, 0, 50, 0, {{1144, 3}}, 0},
      {67, 2, 50, 0, {{1144, 5}}, 0},
      {67, 3, 57, 1, {{1144, 7}}, 0},
      {68, 0, 40, 0, {{8, 5}}, 0},
      {68, 3, 40, 0, {{8, 5}}, 0},
      {69, 0, 40, 0, {{8, 12}}, 0},
      {69, 1, 35, 0, {{8, 18}}, 0},
      {69, 2, 30, 0, {{8, 24}}, 0},
      {69, 3, 30, 0, {{8, 36}}, 0},
  };
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), static_cast<int16_t>(k.id), k.mode);
    std::map<int, int> counts = KindCounts(r);
    for (const Call& c : r.calls)
      if (c.kind == CallKind::kEffect) ++counts[2000 + c.effectKind];
    EXPECT_EQ(counts, k.expected) << k.id << " d" << k.difficulty << " t " << k.t;
    EXPECT_EQ(r.draws, k.draws) << k.id << " d" << k.difficulty;
  }
}

// A death call fires whatever t is, and its bullets belong to no enemy; only 51's inner count
// (resting on counts 0-3, which t 1 falls in) still holds it back.
TEST(Scripts043To100, DeathCallsFireOffTheirPeriod) {
  for (int id = 43; id <= 100; ++id)
    for (int d = 0; d < 4; ++d) {
      if (!script_test::VariantHasRules(id + 1000 * d)) continue;
      const Recording r = Record(At(1, d), static_cast<int16_t>(id), 1);
      EXPECT_EQ(r.calls.empty(), id == 51) << id << " d" << d;
      for (const Call& c : r.calls) {
        if (c.kind == CallKind::kBullet) {
          EXPECT_EQ(c.owner, -1) << id << " d" << d;
        }
      }
    }
}

// 43 has no guard: each call of the step spawns a whole circle and the flash, a death call one.
TEST(Scripts043To100, Script43SpawnsItsCircleOnEveryCall) {
  struct Case {
    int difficulty;
    float radius;
    std::vector<int> angles;
  };
  const Case cases[] = {{0, 50, {0, 120, 240}}, {1, 60, {0, 60, 120, 180, 240, 300}}};
  for (const Case& k : cases) {
    const Context c = Skewed(k.difficulty);
    Trace expected(c, 1);
    for (int a : k.angles) {
      const auto [x, y] = Pt(c, k.radius, DegToRad(a));
      expected.E(79, x, y, 0, 0);
    }
    expected.Fx(22, c.x, c.y);
    ExpectTrace(RecordCall(c, 43, 57, 1), expected);
  }
  for (int t = 1; t <= 5; ++t) {
    const Recording r = Record(At(t, 0), 43, 0);
    EXPECT_EQ(KindCounts(r), (std::map<int, int>{{1079, 3}})) << t;
    EXPECT_EQ(Effects(r, 22), 1) << t;
  }
}

// 45: the first pair both fly straight at the player at 3.4; on d3 the spin opens 18 degrees a
// pair while the direction opens 15.
TEST(Scripts043To100, Script45PairsOpenFromTheAim) {
  const Context d0 = Skewed(0);
  const Recording first = RecordCall(d0, 45, 30, 0);
  ASSERT_EQ(first.calls.size(), 16u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(first.calls[i].angleC, Aim(d0), kTol);
    EXPECT_NEAR(first.calls[i].spin, Aim(d0), kTol);
    EXPECT_NEAR(first.calls[i].dr, 3.4f, kTol);
  }

  const Context c = Skewed(3);
  Trace expected(c, 0);
  const float aim = Aim(c);
  for (int k = 0; k < 10; ++k) {
    const float v = 3.4f - 0.25f * F(k);
    expected.B(11, v, aim - DegToRad(15 * k)).spin = aim - DegToRad(18 * k);
    expected.B(11, v, aim + DegToRad(15 * k)).spin = aim + DegToRad(18 * k);
  }
  ExpectTrace(RecordCall(c, 45, 15, 0), expected);
}

// 49 as a death call at t 57: w is 40 degrees (the period the call falls in), for the two
// spirals' directions and their angle d alike; the plain ring after them ignores w.
TEST(Scripts043To100, Script49DeathTakesThePeriodItFallsIn) {
  const Context c = Skewed(0);
  const float w = DegToRad(40);
  Trace expected(c, 1);
  const std::pair<float, float> spirals[] = {{c.x - 50, DegToRad(160) - w},
                                             {c.x + 50, DegToRad(20) + w}};
  for (const auto& [ox, at] : spirals)
    for (int a : {0, 60, 120, 180, 240, 300}) {
      Call& b = expected.B(4, 3, at);
      b.life = 1000;
      b.ox = ox;
      b.oy = c.y - 20;
      b.ds = 1;
      b.angleD = w + DegToRad(a);
    }
  for (int a : {0, 60, 120, 180, 240, 300}) {
    Call& b = expected.B(4, 2, DegToRad(a));
    b.life = 500;
    b.spin = DegToRad(a);
  }
  ExpectTrace(RecordCall(c, 49, 57, 1), expected);
  // Off its period a behaviour call fires nothing; on it, w is the period's own.
  EXPECT_TRUE(RecordCall(c, 49, 57, 0).calls.empty());
  const Recording at60 = RecordCall(c, 49, 60, 0);
  ASSERT_FALSE(at60.calls.empty());
  EXPECT_NEAR(at60.calls[0].angleC, DegToRad(160) - DegToRad(60), kTol);
}

// 49's harder variants: the spirals' kind, speed, ds and count, then the ring's.
TEST(Scripts043To100, Script49VariantsChangeKindsSpeedsAndSteps) {
  struct Case {
    int difficulty;
    int spiralKind, spiralEach;
    float spiralV, spiralDs;
    int ringKind, ringCount;
    float ringV;
  };
  const Case cases[] = {{1, 4, 10, 3, 1, 4, 10, 2},
                        {2, 4, 15, 3.2f, 1.5f, 4, 15, 2.2f},
                        {3, 6, 15, 2.8f, 1.5f, 6, 18, 2}};
  for (const Case& k : cases) {
    const Recording r = Record(At(20, k.difficulty), 49, 0);
    ASSERT_EQ(r.calls.size(), static_cast<size_t>(2 * k.spiralEach + k.ringCount));
    for (size_t i = 0; i < r.calls.size(); ++i) {
      const Call& b = r.calls[i];
      const bool spiral = i < static_cast<size_t>(2 * k.spiralEach);
      EXPECT_EQ(b.bulletKind, spiral ? k.spiralKind : k.ringKind) << k.difficulty << " " << i;
      EXPECT_NEAR(b.dr, spiral ? k.spiralV : k.ringV, kTol) << k.difficulty << " " << i;
      EXPECT_NEAR(b.ds, spiral ? k.spiralDs : 0, kTol) << k.difficulty << " " << i;
      EXPECT_EQ(b.life, spiral ? 1000 : 500);
    }
  }
}

// The columns kind 121 is fed in at, by period count: x of each enemy in order (y -100, the
// template's angles).
std::vector<float> Columns(int id, int difficulty, int t, int mode = 0) {
  const Recording r = Record(At(t, difficulty), static_cast<int16_t>(id), mode);
  std::vector<float> xs;
  for (const Call& c : r.calls) {
    EXPECT_EQ(c.kind, CallKind::kEnemy);
    EXPECT_EQ(c.enemyKind, 121);
    EXPECT_FLOAT_EQ(c.ey, -100);
    EXPECT_EQ(c.theta, 0.0f);
    EXPECT_EQ(c.mu, 0.0f);
    xs.push_back(c.ex);
  }
  return xs;
}

TEST(Scripts043To100, Scripts50And52FeedColumnsOnTheirCounts) {
  using Xs = std::vector<float>;
  // 50: counts 0 and 2 of four only; a whole cycle from count 4 on.
  const Xs cycle50[] = {{200}, {}, {440}, {}};
  for (int n = 4; n < 12; ++n) EXPECT_EQ(Columns(50, 0, 17 * n), cycle50[n % 4]) << "count " << n;
  EXPECT_EQ(Columns(50, 0, 57, 1), Xs{}) << "count 3 as a death call: the count still decides";
  EXPECT_EQ(Columns(50, 0, 34 + 5, 1), Xs{440}) << "count 2 as a death call";
  EXPECT_EQ(Columns(50, 0, 18), Xs{}) << "off the period";

  // 52: left to right on count 0 of eight, right to left on count 4.
  for (int n = 8; n < 16; ++n) {
    Xs expected;
    if (n % 8 == 0) expected = {120, 190, 260, 330};
    if (n % 8 == 4) expected = {520, 450, 380, 310};
    EXPECT_EQ(Columns(52, 0, 17 * n), expected) << "count " << n;
  }
}

// 53 sweeps its two columns 25 right a period and back; the turn gives the same columns twice,
// and so does the wrap of the cycle.
TEST(Scripts043To100, Script53SweepsThereAndBack) {
  struct Case {
    int difficulty;
    int periods;
    float first, second;  // the columns at count 0
  };
  const Case cases[] = {{0, 16, 120, 345}, {2, 18, 120, 320}};
  for (const Case& k : cases) {
    float first = k.first, second = k.second;
    for (int n = 0; n <= k.periods; ++n) {
      const int t = 9 * (n + k.periods);
      EXPECT_EQ(Columns(53, k.difficulty, t), (std::vector<float>{first, second}))
          << "d" << k.difficulty << " count " << n;
      const int half = k.periods / 2;
      const float move = n < half - 1 ? 25.0f : n == half - 1 || n == k.periods - 1 ? 0 : -25.0f;
      first += move;
      second += move;
    }
  }
  // The turn of d0 and d2 as the Part states it.
  EXPECT_EQ(Columns(53, 0, 9 * 7), (std::vector<float>{295, 520}));
  EXPECT_EQ(Columns(53, 0, 9 * 8), (std::vector<float>{295, 520}));
  EXPECT_EQ(Columns(53, 2, 9 * 8), (std::vector<float>{320, 520}));
  EXPECT_EQ(Columns(53, 2, 9 * 9), (std::vector<float>{320, 520}));
}

// 58: kind 122 on the first count of five (d2: three), kind 123 on the others.
TEST(Scripts043To100, Script58ChoosesItsKindByTheCount) {
  for (const auto& [difficulty, cycle] : {std::pair{0, 5}, std::pair{2, 3}})
    for (int n = 0; n < 2 * cycle; ++n) {
      const Recording r = Record(At(17 * (n + 1), difficulty), 58, 0);
      ASSERT_EQ(r.calls.size(), 1u);
      EXPECT_EQ(r.calls[0].enemyKind, (n + 1) % cycle == 0 ? 122 : 123) << difficulty << " " << n;
      EXPECT_FLOAT_EQ(r.calls[0].ex, 320);
      EXPECT_FLOAT_EQ(r.calls[0].ey, -100);
    }
}

// 59 and 60 lay their bar on every call, a death call too; d3 has none.
TEST(Scripts043To100, Scripts59And60LayABarOnEveryCall) {
  struct Case {
    int id, difficulty;
    std::vector<int> distances;
    float angle;
  };
  const std::vector<int> d0 = {45, 70, 95, 120, 145, 170, 195};
  const std::vector<int> d2 = {40, 60, 80, 100, 120, 140, 160, 180, 200};
  const Case cases[] = {{59, 0, d0, kPi}, {59, 1, d0, kPi}, {59, 2, d2, kPi}, {59, 3, {}, kPi},
                        {60, 0, d0, 0},   {60, 1, d0, 0},   {60, 2, d2, 0},   {60, 3, {}, 0}};
  for (const Case& k : cases)
    for (const auto& [t, mode] :
         {std::pair{1, 0}, std::pair{37, 0}, std::pair{0, 0}, std::pair{57, 1}}) {
      SCOPED_TRACE(::testing::Message() << k.id << " d" << k.difficulty << " t " << t);
      const Context c = Skewed(k.difficulty);
      Trace expected(c, mode);
      for (int n : k.distances) {
        Call& b = expected.B(4, 0, k.angle);
        b.life = 1;
        b.s = F(n);
        b.angleD = k.angle;
      }
      ExpectTrace(RecordCall(c, k.id, t, mode), expected);
    }
}

// 64: two kind-2 bullets and a kind-4 one, a third of a turn apart from the heading.
TEST(Scripts043To100, Script64FiresTwoKindsAThirdOfATurnApart) {
  for (const auto& [difficulty, t] : {std::pair{0, 12}, std::pair{2, 8}, std::pair{3, 57}}) {
    const Context c = Skewed(difficulty);
    const int mode = t == 57 ? 1 : 0;
    Trace expected(c, mode);
    const std::pair<int, int> shots[] = {{2, 0}, {2, 120}, {4, 240}};
    for (const auto& [kind, a] : shots)
      expected.B(kind, 2, c.heading + DegToRad(a)).spin = c.heading + DegToRad(a);
    ExpectTrace(RecordCall(c, 64, t, mode), expected);
  }
  EXPECT_TRUE(Record(At(8, 0), 64, 0).calls.empty());
}

// 65: one draw per bullet in firing order; the same seed gives the same directions again, and
// another seed other ones.
TEST(Scripts043To100, Script65DrawsOncePerBulletInOrder) {
  Context c = Skewed(0);
  c.seed = 20261213;
  Trace expected(c, 0);
  const float aim = Aim(c);
  for (int k = 0; k < 3; ++k)
    expected.B(1, 2.8f - 0.08f * F(k), aim + DegToRad(expected.Draw(-60, 60)));
  for (int k = 0; k < 2; ++k)
    expected.B(4, 3 - 0.08f * F(k), aim + DegToRad(expected.Draw(-40, 40)));
  expected.B(8, 3.2f, aim + DegToRad(expected.Draw(-30, 30)));
  const Recording first = RecordCall(c, 65, 50, 0);
  ExpectTrace(first, expected);

  const Recording again = RecordCall(c, 65, 50, 0);
  ASSERT_EQ(again.calls.size(), first.calls.size());
  for (size_t i = 0; i < first.calls.size(); ++i)
    EXPECT_EQ(again.calls[i].angleC, first.calls[i].angleC) << i;

  c.seed = 7;
  const Recording other = RecordCall(c, 65, 50, 0);
  int differ = 0;
  for (size_t i = 0; i < first.calls.size(); ++i)
    differ += other.calls[i].angleC != first.calls[i].angleC;
  EXPECT_GT(differ, 0);
}

// Fans run from their lowest offset: 55's at the player, 57 d3's along the facing from the enemy
// itself after the line from 20 below it, the flash last.
TEST(Scripts043To100, FansRunFromTheirLowestOffset) {
  {
    const Context c = Skewed(3);
    Trace expected(c, 0);
    for (int a : {-9, -6, -3, 0, 3, 6, 9}) expected.B(3, 3.2f, Aim(c) + DegToRad(a));
    expected.Fx(21, c.x, c.y);
    ExpectTrace(RecordCall(c, 55, 25, 0), expected);
  }
  {
    const Context c = Skewed(3);
    Trace expected(c, 1);
    for (float v : {4.8f, 4.7f, 4.6f, 4.5f, 4.4f}) {
      Call& b = expected.B(4, v, c.facing);
      b.life = 800;
      b.oy = c.y + 20;
    }
    for (int a : {-20, -10, 0, 10, 20}) expected.B(1, 3.2f, c.facing + DegToRad(a));
    expected.Fx(18, c.x, c.y + 20);
    ExpectTrace(RecordCall(c, 57, 57, 1), expected);
  }
}

// 54: the two escorts 20 degrees either side of the aim, then each pair from its lower offset.
TEST(Scripts043To100, Script54EscortsThenPairs) {
  const Context c = Skewed(3);
  const float aim = Aim(c);
  Trace expected(c, 0);
  expected.E(12, c.x, c.y, aim + DegToRad(20), aim + DegToRad(20));
  expected.E(12, c.x, c.y, aim - DegToRad(20), aim - DegToRad(20));
  const std::pair<int, float> pairs[] = {{10, 3.6f}, {20, 3.2f}, {30, 3.2f}};
  for (const auto& [a, v] : pairs) {
    const int kind = a == 10 ? 4 : 2;
    expected.B(kind, v, aim + DegToRad(-a));
    expected.B(kind, v, aim + DegToRad(a));
  }
  ExpectTrace(RecordCall(c, 54, 20, 0), expected);
}

// 47: the points lie on a flat ellipse about the enemy, and the enemies face and move down.
TEST(Scripts043To100, Script47SpawnsOnAFlatEllipse) {
  const Context c = Skewed(0);
  Trace expected(c, 0);
  for (int a : {50, 70, 90, 110, 130})
    expected.E(83, static_cast<float>(c.x + 150 * std::cos(static_cast<double>(DegToRad(a)))),
               static_cast<float>(c.y + 50 * std::sin(static_cast<double>(DegToRad(a)))),
               DegToRad(90), DegToRad(90));
  ExpectTrace(RecordCall(c, 47, 20, 0), expected);
}

}  // namespace
