// Hand traces of enemy scripts 43-100: every argument of every call, in order, with the expected
// values computed here from each rule's own expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "census_kit.h"
#include "trace_kit.h"

namespace {

using namespace script_trace;

constexpr float kPiConstant = 3.1415927f;

float F(int k) { return static_cast<float>(k); }

std::string At(int t, int mode) {
  return "t " + std::to_string(t) + " mode " + std::to_string(mode);
}

using Traces043To100 = script_census::RangeTest<43, 100>;

// No guard: the ring of kind 79 on the circle round the enemy (template angles), then one
// effect at the enemy, on any t and once from a death call.
TEST_F(Traces043To100, Script43RingOnEveryCallAndOnceAsADeathCall) {
  struct Case {
    int difficulty, step, radius;
  };
  for (const Case& c : {Case{0, 120, 50}, Case{3, 24, 100}}) {
    const Context context = Skewed(c.difficulty);
    for (auto [t, mode] : {std::pair{0, 0}, {7, 0}, {57, 1}, {3, 1}}) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(t, mode));
      Trace expected(context, mode);
      for (int a = 0; a < 360; a += c.step) {
        const auto [ex, ey] = Pt(context, c.radius, DegToRad(a));
        expected.E(79, ex, ey, 0, 0);
      }
      expected.Fx(22, context.x, context.y);
      ExpectTrace(RecordCall(context, 43, t, mode), expected);
    }
  }
}

TEST_F(Traces043To100, Script44EnemiesAllRoundTheFacing) {
  const Context context = Skewed(2);
  for (auto [t, mode] : {std::pair{15, 0}, {57, 1}}) {
    SCOPED_TRACE(At(t, mode));
    Trace expected(context, mode);
    for (int a = 0; a < 360; a += 72) {
      const float angle = context.facing + DegToRad(a);
      expected.E(82, context.x, context.y, angle, angle);
    }
    ExpectTrace(RecordCall(context, 44, t, mode), expected);
  }
  EXPECT_TRUE(RecordCall(context, 44, 20, 0).calls.empty());
}

// Pairs at aim - a and aim + a: the k = 0 pair both straight at the player at 3.4; on d0-d2 the
// spin is the bullet's own angle, on d3 it runs 18 degrees a step while the angle runs 15.
TEST_F(Traces043To100, Script45PairsAndD3SpinSteps) {
  struct Case {
    int difficulty, t, passes, angleStep, spinStep;
  };
  for (const Case& c : {Case{0, 30, 8, 20, 20}, Case{2, 36, 8, 20, 20}, Case{3, 15, 10, 15, 18}}) {
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    for (auto [t, mode] : {std::pair{c.t, 0}, {57, 1}}) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(t, mode));
      Trace expected(context, mode);
      for (int k = 0; k < c.passes; ++k) {
        const int a = c.angleStep * k;
        const int b = c.spinStep * k;
        const float speed = 3.4f - 0.25f * F(k);
        expected.B(11, speed, aim - DegToRad(a)).spin = aim - DegToRad(b);
        expected.B(11, speed, aim + DegToRad(a)).spin = aim + DegToRad(b);
      }
      ExpectTrace(RecordCall(context, 45, t, mode), expected);
    }
  }
}

// One aimed shot of life 500 whose spin is its angle.
TEST_F(Traces043To100, Scripts46And48AimedShotsWithSpin) {
  struct Case {
    int baseId, difficulty, t, kind;
    float speed;
  };
  for (const Case& c : {Case{46, 0, 40, 1, 2.0f}, Case{46, 3, 20, 3, 2.4f},
                        Case{48, 1, 5, 12, 6.0f}, Case{48, 2, 4, 12, 7.0f}}) {
    SCOPED_TRACE("script " + std::to_string(c.baseId) + " d" + std::to_string(c.difficulty));
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    Trace expected(context, 0);
    Call& bullet = expected.B(c.kind, c.speed, aim);
    bullet.life = 500;
    bullet.spin = aim;
    ExpectTrace(RecordCall(context, c.baseId, c.t, 0), expected);
  }
}

// Positions as expressions: (x + 150 cos a, y + 50 sin a), facing straight down.
TEST_F(Traces043To100, Script47EnemiesOnAnArc) {
  struct Case {
    int difficulty, first, last;
  };
  for (const Case& c : {Case{0, 50, 150}, Case{2, 10, 190}, Case{3, -10, 210}}) {
    SCOPED_TRACE(c.difficulty);
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    for (int a = c.first; a < c.last; a += 20) {
      const double rad = DegToRad(a);
      expected.E(83, static_cast<float>(context.x + 150 * std::cos(rad)),
                 static_cast<float>(context.y + 50 * std::sin(rad)), DegToRad(90), DegToRad(90));
    }
    ExpectTrace(RecordCall(context, 47, 40, 0), expected);
  }
}

// 49's three rings: from (x - 50, y - 20) at 160 deg - w, from (x + 50, y - 20) at 20 deg + w,
// each bullet's second angle w + a; then a ring from the enemy at a. w is the multiple of 20
// degrees at or below t.
struct Script49Shape {
  int sideStep, sideKind;
  float sideSpeed, sideDs;
  int ringStep, ringKind;
  float ringSpeed;
};

void AddScript49(Trace& trace, const Context& context, int t, const Script49Shape& shape) {
  const float w = DegToRad(20 * (t / 20));
  for (auto [ox, base] : {std::pair{context.x - 50, DegToRad(160) - w},
                          std::pair{context.x + 50, DegToRad(20) + w}}) {
    for (int a = 0; a < 360; a += shape.sideStep) {
      Call& bullet = trace.B(shape.sideKind, shape.sideSpeed, base);
      bullet.life = 1000;
      bullet.ox = ox;
      bullet.oy = context.y - 20;
      bullet.ds = shape.sideDs;
      bullet.angleD = w + DegToRad(a);
    }
  }
  for (int a = 0; a < 360; a += shape.ringStep) {
    Call& bullet = trace.B(shape.ringKind, shape.ringSpeed, DegToRad(a));
    bullet.life = 500;
    bullet.spin = bullet.angleC;
  }
}

TEST_F(Traces043To100, Script49TwinRingsTurnWithT) {
  const Script49Shape d0{60, 4, 3.0f, 1.0f, 60, 4, 2.0f};
  struct Case {
    int difficulty, t, mode;
    Script49Shape shape;
  };
  for (const Case& c :
       {Case{0, 57, 1, d0}, Case{0, 120, 0, d0}, Case{1, 57, 1, {36, 4, 3.0f, 1.0f, 36, 4, 2.0f}},
        Case{2, 60, 0, {24, 4, 3.2f, 1.5f, 24, 4, 2.2f}},
        Case{3, 57, 1, {24, 6, 2.8f, 1.5f, 20, 6, 2.0f}}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    AddScript49(expected, context, c.t, c.shape);
    ExpectTrace(RecordCall(context, 49, c.t, c.mode), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 49, 57, 0).calls.empty()) << "57 is off the period";
}

// The inner conditions on the period count hold in death calls too: a death call bypasses only
// the period.
struct ColumnCase {
  int difficulty, t, mode;
  std::vector<int> xs;  // the columns of kind 121 at y -100, in order
};

void ExpectColumns(int baseId, const std::vector<ColumnCase>& cases) {
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE("script " + std::to_string(baseId) + " d" + std::to_string(c.difficulty) + " " +
                 At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    for (int x : c.xs) expected.E(121, F(x), -100, 0, 0);
    ExpectTrace(RecordCall(context, baseId, c.t, c.mode), expected);
  }
}

// Counts 0 and 2 of four: 200, then 440; counts 1 and 3 nothing.
TEST_F(Traces043To100, Script50ColumnsOverACycle) {
  std::vector<ColumnCase> cases;
  for (int count = 8; count < 12; ++count) {
    const int m = count % 4;
    std::vector<int> xs;
    if (m == 0) xs = {200};
    if (m == 2) xs = {440};
    cases.push_back({0, 17 * count, 0, xs});
    cases.push_back({3, 17 * count, 0, xs});
  }
  cases.push_back({0, 140, 0, {}});
  cases.push_back({0, 57, 1, {}});
  cases.push_back({0, 40, 1, {440}});
  cases.push_back({0, 68, 1, {200}});
  ExpectColumns(50, cases);
}

TEST_F(Traces043To100, Script51CentreColumnFromCountFour) {
  ExpectColumns(51, {{0, 27, 0, {}},
                     {0, 36, 0, {320}},
                     {0, 9 * 11, 0, {320}},
                     {0, 9 * 12, 0, {}},
                     {0, 57, 1, {320}},
                     {2, 27, 0, {320}},
                     {2, 18, 0, {}}});
}

// Count 0 of eight: four from left to right (120 to 330); count 4: four from right to left
// (520 to 310); the other counts nothing.
TEST_F(Traces043To100, Script52ColumnsOverACycle) {
  std::vector<ColumnCase> cases;
  for (int count = 8; count < 16; ++count) {
    const int m = count % 8;
    std::vector<int> xs;
    if (m == 0) {
      for (int x : {120, 190, 260, 330}) xs.push_back(x);
    }
    if (m == 4) {
      for (int x : {520, 450, 380, 310}) xs.push_back(x);
    }
    cases.push_back({2, 17 * count, 0, xs});
  }
  cases.push_back({0, 57, 1, {}});
  cases.push_back({0, 75, 1, {520, 450, 380, 310}});
  ExpectColumns(52, cases);
}

// Two columns that step right by 25 a period and back left, the same pair at the turn.
TEST_F(Traces043To100, Script53ColumnsOverACycle) {
  std::vector<ColumnCase> cases;
  for (int m = 0; m < 16; ++m) {
    const int t = 9 * (16 + m);
    if (m < 8) {
      cases.push_back({0, t, 0, {120 + 25 * m, 345 + 25 * m}});
    } else {
      cases.push_back({0, t, 0, {495 - 25 * m, 720 - 25 * m}});
    }
  }
  for (int m = 0; m < 18; ++m) {
    const int t = 9 * (18 + m);
    if (m < 9) {
      cases.push_back({3, t, 0, {120 + 25 * m, 320 + 25 * m}});
    } else {
      cases.push_back({3, t, 0, {545 - 25 * m, 745 - 25 * m}});
    }
  }
  cases.push_back({0, 9 * 7, 0, {295, 520}});
  cases.push_back({0, 9 * 8, 0, {295, 520}});
  cases.push_back({0, 57, 1, {270, 495}});
  cases.push_back({0, 58, 0, {}});
  ExpectColumns(53, cases);
}

// Two escorts 20 degrees to either side of the player's bearing, then the aimed pairs in the
// order written.
TEST_F(Traces043To100, Script54EscortsThenAimedPairs) {
  const Context context = Skewed(3);
  const float aim = Aim(context);
  for (auto [t, mode] : {std::pair{20, 0}, {57, 1}}) {
    SCOPED_TRACE(At(t, mode));
    Trace expected(context, mode);
    expected.E(12, context.x, context.y, aim + DegToRad(20), aim + DegToRad(20));
    expected.E(12, context.x, context.y, aim - DegToRad(20), aim - DegToRad(20));
    for (int a : {-10, 10}) expected.B(4, 3.6f, aim + DegToRad(a));
    for (int a : {-20, 20, -30, 30}) expected.B(2, 3.2f, aim + DegToRad(a));
    ExpectTrace(RecordCall(context, 54, t, mode), expected);
  }
}

// A fan from its lowest offset to its highest, then the effect at the enemy.
TEST_F(Traces043To100, Script55FanThenEffect) {
  struct Case {
    int difficulty, t, n, step, kind;
    float speed;
  };
  for (const Case& c :
       {Case{0, 40, 3, 5, 1, 2.4f}, Case{2, 30, 5, 3, 1, 2.8f}, Case{3, 25, 7, 3, 3, 3.2f}}) {
    SCOPED_TRACE(c.difficulty);
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    Trace expected(context, 0);
    for (int i = 0; i < c.n; ++i) {
      expected.B(c.kind, c.speed, aim + DegToRad(c.step * (i - (c.n - 1) / 2)));
    }
    expected.Fx(21, context.x, context.y);
    ExpectTrace(RecordCall(context, 55, c.t, 0), expected);
  }
}

TEST_F(Traces043To100, Script56RingAtThePlayerThenEffect) {
  struct Case {
    int difficulty, t, n, kind;
    float speed;
  };
  for (const Case& c : {Case{1, 50, 10, 1, 1.4f}, Case{3, 30, 20, 3, 2.0f}}) {
    SCOPED_TRACE(c.difficulty);
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    Trace expected(context, 0);
    for (int k = 0; k < c.n; ++k) {
      expected.B(c.kind, c.speed, aim + DegToRad(k * (360 / c.n))).life = 800;
    }
    expected.Fx(21, context.x, context.y);
    ExpectTrace(RecordCall(context, 56, c.t, 0), expected);
  }
}

// The line leaves 20 below the enemy; d3's fan leaves from the enemy itself; the effect sits
// where the line starts.
TEST_F(Traces043To100, Script57LineFromBelowAndFanFromTheEnemy) {
  const Context context = Skewed(3);
  for (auto [t, mode] : {std::pair{35, 0}, {57, 1}}) {
    SCOPED_TRACE(At(t, mode));
    Trace expected(context, mode);
    for (float v : {4.8f, 4.7f, 4.6f, 4.5f, 4.4f}) {
      Call& bullet = expected.B(4, v, context.facing);
      bullet.life = 800;
      bullet.oy = context.y + 20;
    }
    for (int a = -20; a <= 20; a += 10) expected.B(1, 3.2f, context.facing + DegToRad(a));
    expected.Fx(18, context.x, context.y + 20);
    ExpectTrace(RecordCall(context, 57, t, mode), expected);
  }
  const Context d0 = Skewed(0);
  Trace expected(d0, 0);
  Call& bullet = expected.B(4, 4.0f, d0.facing);
  bullet.life = 800;
  bullet.oy = d0.y + 20;
  expected.Fx(18, d0.x, d0.y + 20);
  ExpectTrace(RecordCall(d0, 57, 70, 0), expected);
}

// The kind is chosen by the period count when the action runs, in death calls too.
TEST_F(Traces043To100, Script58KindByPeriodCount) {
  struct Case {
    int difficulty, cycle;
  };
  for (const Case& c : {Case{0, 5}, Case{2, 3}}) {
    const Context context = Skewed(c.difficulty);
    std::vector<std::pair<int, int>> calls;
    for (int count = 5; count < 11; ++count) calls.emplace_back(17 * count, 0);
    calls.emplace_back(57, 1);
    calls.emplace_back(100, 1);
    for (auto [t, mode] : calls) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(t, mode));
      Trace expected(context, mode);
      expected.E((t / 17) % c.cycle == 0 ? 122 : 123, 320, -100, 0, 0);
      ExpectTrace(RecordCall(context, 58, t, mode), expected);
    }
  }
}

// Bars of bullets of speed 0 and life 1, each s units along angle d from the enemy: to the left
// (angle and d both 3.1415927 rad) in 59, to the right (both 0) in 60. Seven on d0 and d1, nine
// on d2, none on d3; on every call.
TEST_F(Traces043To100, Scripts59And60BarsOfStillBullets) {
  struct Case {
    int baseId, difficulty, first, step, count;
    float angle;
  };
  for (const Case& c : {Case{59, 0, 45, 25, 7, kPiConstant}, Case{59, 1, 45, 25, 7, kPiConstant},
                        Case{59, 2, 40, 20, 9, kPiConstant}, Case{60, 0, 45, 25, 7, 0.0f},
                        Case{60, 2, 40, 20, 9, 0.0f}}) {
    const Context context = Skewed(c.difficulty);
    for (auto [t, mode] : {std::pair{0, 0}, {13, 0}, {57, 1}}) {
      SCOPED_TRACE("script " + std::to_string(c.baseId) + " d" + std::to_string(c.difficulty) +
                   " " + At(t, mode));
      Trace expected(context, mode);
      for (int n = c.first; n < 220; n += c.step) {
        Call& bullet = expected.B(4, 0.0f, c.angle);
        bullet.life = 1;
        bullet.s = F(n);
        bullet.angleD = c.angle;
      }
      EXPECT_EQ(expected.calls().size(), static_cast<size_t>(c.count));
      ExpectTrace(RecordCall(context, c.baseId, t, mode), expected);
    }
  }
  for (int baseId : {59, 60}) {
    for (auto [t, mode] : {std::pair{1, 0}, {57, 1}}) {
      EXPECT_TRUE(RecordCall(Skewed(3), baseId, t, mode).calls.empty())
          << "script " << baseId << " d3 " << At(t, mode);
    }
  }
}

TEST_F(Traces043To100, Script61ReleasesKind125AlongTheFacing) {
  const Context context = Skewed(1);
  for (auto [t, mode] : {std::pair{15, 0}, {30, 0}, {57, 1}}) {
    SCOPED_TRACE(At(t, mode));
    Trace expected(context, mode);
    expected.E(125, context.x, context.y, context.facing, context.facing);
    ExpectTrace(RecordCall(context, 61, t, mode), expected);
  }
  EXPECT_TRUE(RecordCall(context, 61, 20, 0).calls.empty());
}

TEST_F(Traces043To100, Script62OneAimedShot) {
  struct Case {
    int difficulty, t, kind;
    float speed;
  };
  for (const Case& c : {Case{0, 60, 2, 1.6f}, Case{3, 30, 4, 2.4f}}) {
    SCOPED_TRACE(c.difficulty);
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    expected.B(c.kind, c.speed, Aim(context));
    ExpectTrace(RecordCall(context, 62, c.t, 0), expected);
  }
}

// The escort first, then the spread in the order listed (not from the lowest offset).
TEST_F(Traces043To100, Script63EscortThenSpreadInListedOrder) {
  const Context context = Skewed(2);
  const float aim = Aim(context);
  for (auto [t, mode] : {std::pair{30, 0}, {57, 1}}) {
    SCOPED_TRACE(At(t, mode));
    Trace expected(context, mode);
    expected.E(12, context.x, context.y, aim, aim);
    for (int a : {0, -10, 10, -20, 20}) expected.B(1, 2.6f, aim + DegToRad(a));
    ExpectTrace(RecordCall(context, 63, t, mode), expected);
  }
}

// Three a third of a turn apart from the heading: kind 2, kind 2, kind 4, spin the angle.
TEST_F(Traces043To100, Script64KindsAThirdOfATurnApart) {
  for (auto [difficulty, t] : {std::pair{0, 12}, {2, 8}}) {
    SCOPED_TRACE(difficulty);
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    for (int a = 0; a < 240; a += 120) {
      const float angle = context.heading + DegToRad(a);
      expected.B(2, 2.0f, angle).spin = angle;
    }
    const float last = context.heading + DegToRad(240);
    expected.B(4, 2.0f, last).spin = last;
    ExpectTrace(RecordCall(context, 64, t, 0), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 64, 8, 0).calls.empty()) << "d0 fires every 12 only";
}

// One draw per bullet in firing order, each turning its bullet off the player's bearing.
void AddScript65(Trace& trace, const Context& context, const std::vector<int>& passes) {
  const float aim = Aim(context);
  const int kinds[] = {1, 4, 8};
  const float speeds[] = {2.8f, 3.0f, 3.2f};
  const int spread[] = {60, 40, 30};
  for (size_t loop = 0; loop < passes.size(); ++loop) {
    for (int k = 0; k < passes[loop]; ++k) {
      const int r = trace.Draw(-spread[loop], spread[loop]);
      trace.B(kinds[loop], speeds[loop] - 0.08f * F(k), aim + DegToRad(r));
    }
  }
}

TEST_F(Traces043To100, Script65ScatterRepeatsWithTheSeed) {
  struct Case {
    int difficulty, t;
    std::vector<int> passes;
  };
  for (const Case& c : {Case{0, 50, {3, 2, 1}}, Case{1, 50, {4, 3, 2}}, Case{2, 40, {5, 3, 2}},
                        Case{3, 30, {5, 4, 3}}}) {
    for (uint32_t seed : {777u, 20261213u}) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " seed " + std::to_string(seed));
      Context context = Skewed(c.difficulty);
      context.seed = seed;
      Trace expected(context, 0);
      AddScript65(expected, context, c.passes);
      const script_test::Recording first = RecordCall(context, 65, c.t, 0);
      ExpectTrace(first, expected);
      const script_test::Recording again = RecordCall(context, 65, c.t, 1);
      ASSERT_EQ(again.calls.size(), first.calls.size());
      for (size_t i = 0; i < first.calls.size(); ++i) {
        EXPECT_EQ(again.calls[i].angleC, first.calls[i].angleC) << "bullet " << i;
      }
    }
  }
}

// Template facing (90 degrees) and each moving off round the player's bearing.
TEST_F(Traces043To100, Script67EnemiesFannedRoundTheBearing) {
  struct Case {
    int difficulty, first, last, step;
  };
  for (const Case& c : {Case{0, -30, 60, 30}, Case{2, -40, 60, 20}, Case{3, -60, 80, 20}}) {
    SCOPED_TRACE(c.difficulty);
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    Trace expected(context, 1);
    for (int a = c.first; a < c.last; a += c.step) {
      expected.E(144, context.x, context.y, DegToRad(90), aim + DegToRad(a));
    }
    ExpectTrace(RecordCall(context, 67, 57, 1), expected);
  }
}

TEST_F(Traces043To100, Script68LineOfFiveAtThePlayer) {
  for (auto [difficulty, first] : {std::pair{0, 3.0f}, {3, 3.6f}}) {
    SCOPED_TRACE(difficulty);
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    for (int k = 0; k < 5; ++k) expected.B(8, first - 0.1f * F(k), Aim(context));
    ExpectTrace(RecordCall(context, 68, 40, 0), expected);
  }
}

TEST_F(Traces043To100, Script69RingAtThePlayerWithSpin) {
  struct Case {
    int difficulty, t, step;
    float speed;
  };
  for (const Case& c : {Case{0, 40, 30, 2.4f}, Case{3, 30, 10, 2.8f}}) {
    SCOPED_TRACE(c.difficulty);
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    for (int a = 0; a < 360; a += c.step) {
      const float angle = Aim(context) + DegToRad(a);
      expected.B(8, c.speed, angle).spin = angle;
    }
    ExpectTrace(RecordCall(context, 69, c.t, 0), expected);
  }
}

}  // namespace
