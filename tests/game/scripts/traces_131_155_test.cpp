// Hand traces of enemy scripts 131-155: every argument of every call, in order, with the expected
// values computed here from each rule's own expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "census_kit.h"
#include "trace_kit.h"

namespace {

using namespace script_trace;

constexpr float kPi = 3.1415927f;

float F(int k) { return static_cast<float>(k); }

std::string At(int difficulty, int t, int mode) {
  return "d" + std::to_string(difficulty) + " t " + std::to_string(t) + " mode " +
         std::to_string(mode);
}

using Traces131To155 = script_census::RangeTest<131, 155>;

// --- Edge spawners ---------------------------------------------------------------------------

enum class Edge { kTop, kLeft, kBottom, kRight };

// 132: one spawn and its effect on the edge the tests pick.
void Expect132(Trace& expected, const Context& c, Edge edge) {
  switch (edge) {
    case Edge::kTop:
      expected.E(48, c.px, 0, DegToRad(90), DegToRad(90));
      expected.Fx(12, c.px, 0);
      break;
    case Edge::kLeft:
      expected.E(49, 120, c.py, 0, 0);
      expected.Fx(12, 120, c.py);
      break;
    case Edge::kBottom:
      expected.E(48, c.px, 480, DegToRad(270), DegToRad(270));
      expected.Fx(12, c.px, 480);
      break;
    case Edge::kRight:
      expected.E(49, 520, c.py, DegToRad(180), DegToRad(180));
      expected.Fx(12, 520, c.py);
      break;
  }
}

// The first matching test wins: 180 is a multiple of 90 and 60 but not of 120.
TEST_F(Traces131To155, Script132PicksItsEdgeByTheFirstMatchingTest) {
  const std::vector<std::pair<int, Edge>> cases = {
      {120, Edge::kTop},  {90, Edge::kLeft}, {180, Edge::kLeft},  {60, Edge::kBottom},
      {30, Edge::kRight}, {240, Edge::kTop}, {300, Edge::kBottom}};
  for (int difficulty : {0, 2}) {
    const Context context = Skewed(difficulty);
    for (auto [t, edge] : cases) {
      SCOPED_TRACE(At(difficulty, t, 0));
      Trace expected(context, 0);
      Expect132(expected, context, edge);
      ExpectTrace(RecordCall(context, 132, t, 0), expected);
    }
  }
  // Off the period and as a death call off it: nothing.
  EXPECT_TRUE(RecordCall(Skewed(0), 132, 31, 0).calls.empty());
  EXPECT_TRUE(RecordCall(Skewed(0), 132, 57, 1).calls.empty());
  // A death call on the period is still a call on the period.
  Trace death(Skewed(0), 1);
  Expect132(death, Skewed(0), Edge::kTop);
  ExpectTrace(RecordCall(Skewed(0), 132, 120, 1), death);
}

// 133 (and 134): the kind 175 enemy at a corner facing the player, the kind 176 enemy on an edge
// with the same angle and a move angle into the field (0 in the last case).
void Expect133(Trace& expected, const Context& c, int t) {
  const double px = c.px;
  const double py = c.py;
  if (t % 200 == 0) {
    const float a = static_cast<float>(std::atan2(py, px - 120));
    expected.E(175, 120, 0, a, a);
    expected.E(176, c.px, 480, a, DegToRad(270));
    expected.Fx(12, c.px, 480);
  } else if (t % 150 == 0) {
    const float a = static_cast<float>(std::atan2(py - 480, px - 120));
    expected.E(175, 120, 480, a, a);
    expected.E(176, 520, c.py, a, DegToRad(180));
    expected.Fx(12, 520, c.py);
  } else if (t % 100 == 0) {
    const float a = static_cast<float>(std::atan2(py - 480, px - 520));
    expected.E(175, 520, 480, a, a);
    expected.E(176, c.px, 0, a, DegToRad(90));
    expected.Fx(12, c.px, 0);
  } else {
    const float a = static_cast<float>(std::atan2(py, px - 520));
    expected.E(175, 520, 0, a, a);
    expected.E(176, 120, c.py, a, 0);
    expected.Fx(12, 120, c.py);
  }
}

TEST_F(Traces131To155, Scripts133And134FeedFromTheCornersAndEdges) {
  struct Case {
    int baseId, difficulty, t;
  };
  // 300: the 150 case (not a multiple of 200); 600: the 200 case; 50: the last case.
  const std::vector<Case> cases = {{133, 0, 300}, {133, 0, 600}, {133, 0, 50},  {133, 0, 100},
                                   {133, 1, 200}, {134, 3, 300}, {134, 3, 600}, {134, 3, 100},
                                   {134, 3, 50},  {134, 0, 150}, {134, 2, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE("script " + std::to_string(c.baseId) + " " + At(c.difficulty, c.t, 0));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    Expect133(expected, context, c.t);
    ExpectTrace(RecordCall(context, c.baseId, c.t, 0), expected);
  }
  // The last case's move angle is the 0 that leaves the template's own.
  const Recording last = RecordCall(Skewed(3), 134, 50, 0);
  ASSERT_EQ(last.calls.size(), 3u);
  EXPECT_EQ(last.calls[1].mu, 0.0f);
  EXPECT_TRUE(RecordCall(Skewed(3), 133, 50, 0).calls.empty());
  EXPECT_TRUE(RecordCall(Skewed(3), 134, 57, 1).calls.empty());
}

// --- Beams -----------------------------------------------------------------------------------

// A row of still kind 21 bullets of life 1 along `direction`, centred 260 out, j from -half to
// half - 1.
void Row(Trace& expected, const Context& c, float direction, int half, int spacing) {
  for (int j = -half; j < half; ++j) {
    Call& bullet = expected.B(21, 0, 0);
    bullet.life = 1;
    const auto [ox, oy] = Pt(c, 260 + spacing * j, direction);
    bullet.ox = ox;
    bullet.oy = oy;
  }
}

// How far out from the enemy a bullet starts.
double OriginDistance(const Context& c, const Call& call) {
  return std::hypot(static_cast<double>(call.ox) - c.x, static_cast<double>(call.oy) - c.y);
}

void Expect137(Trace& expected, const Context& c, int t, int start) {
  const auto [px, py] = Pt(c, 260, c.facing);
  if (t < start) {
    expected.E(63, px, py, c.facing, c.facing);
  } else {
    expected.E(t % 2 == 0 ? 64 : 65, px, py, c.facing, c.facing);
    Row(expected, c, c.facing, 30, 8);
  }
  if (t == start) expected.Rule(2).Se(14);
}

TEST_F(Traces131To155, Script137WarnsThenFiresItsBeamWithOneSound) {
  struct Case {
    int difficulty, t, mode, start;
  };
  const std::vector<Case> cases = {
      {0, 99, 0, 100},  {0, 100, 0, 100}, {0, 101, 0, 100}, {0, 1, 0, 100}, {0, 57, 1, 100},
      {1, 100, 1, 100}, {2, 59, 0, 60},   {2, 60, 0, 60},   {3, 61, 0, 60}, {3, 200, 1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    Expect137(expected, context, c.t, c.start);
    ExpectTrace(RecordCall(context, 137, c.t, c.mode), expected);
  }

  // At t 100: 60 bullets from 20 to 492 units out along the facing, and the sound once.
  const Context context = Skewed(0);
  const Recording beam = RecordCall(context, 137, 100, 0);
  ASSERT_EQ(beam.calls.size(), 62u);
  EXPECT_NEAR(OriginDistance(context, beam.calls[1]), 20.0, 1e-3);
  EXPECT_NEAR(OriginDistance(context, beam.calls[60]), 492.0, 1e-3);
  EXPECT_EQ(beam.calls[61].kind, CallKind::kSound);
  EXPECT_EQ(RecordCall(context, 137, 99, 0).calls.size(), 1u);
  EXPECT_EQ(RecordCall(context, 137, 101, 0).calls.size(), 61u);
}

void Expect148(Trace& expected, const Context& c, int t) {
  for (const float phi : {c.heading - 0.5235988f, c.heading + 0.5235988f}) {
    const auto [px, py] = Pt(c, 260, phi);
    if (t < 100) {
      expected.E(73, px, py, phi, phi);
    } else {
      expected.E(t % 2 == 0 ? 74 : 75, px, py, phi, phi);
      Row(expected, c, phi, 24, 10);
    }
  }
  if (t == 100) expected.Rule(2).Se(14);
}

// Two beams 30 degrees either side of the heading, the first wholly before the second.
TEST_F(Traces131To155, Script148LaysTwoRowsOf48AndOneSound) {
  for (auto [difficulty, t, mode] :
       {std::tuple{0, 100, 0}, {0, 99, 0}, {0, 101, 0}, {3, 100, 0}, {2, 57, 1}, {1, 130, 1}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    Expect148(expected, context, t);
    ExpectTrace(RecordCall(context, 148, t, mode), expected);
  }
  const Recording beams = RecordCall(Skewed(0), 148, 100, 0);
  ASSERT_EQ(beams.calls.size(), 2u + 2u * 48u + 1u);
  const Context context = Skewed(0);
  EXPECT_NEAR(OriginDistance(context, beams.calls[1]), 20.0, 1e-3);
  EXPECT_NEAR(OriginDistance(context, beams.calls[48]), 490.0, 1e-3);
}

// --- Drawn drops -----------------------------------------------------------------------------

// The first seed (from `from` on) whose draws ex of 120..520, ey and r of 0..rHi satisfy `want`.
uint32_t SeedWhere(uint32_t from, int rHi, const std::function<bool(int, int)>& want) {
  for (uint32_t seed = from; seed < from + 1000000; ++seed) {
    SeedRandom(seed);
    const int ex = GetRandomRange(120, 520);
    GetRandomRange(-90, -40);
    const int r = GetRandomRange(0, rHi);
    if (want(ex, r)) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return from;
}

// 141: right of 320, 320 included, the drift turns by +r degrees; left of it by -r.
TEST_F(Traces131To155, Script141TurnsItsDriftBySide) {
  const uint32_t at320 = SeedWhere(1, 10, [](int ex, int r) { return ex == 320 && r > 0; });
  const uint32_t right = SeedWhere(1, 10, [](int ex, int r) { return ex > 320 && r > 0; });
  const uint32_t left = SeedWhere(1, 10, [](int ex, int r) { return ex < 320 && r > 0; });
  struct Case {
    int difficulty, t, kind;
  };
  for (const Case& c : {Case{0, 10, 67}, Case{0, 20, 66}, Case{1, 40, 66}, Case{2, 8, 67},
                        Case{2, 16, 66}, Case{3, 24, 67}}) {
    for (uint32_t seed : {at320, right, left}) {
      SCOPED_TRACE(At(c.difficulty, c.t, 0) + " seed " + std::to_string(seed));
      Context context = Skewed(c.difficulty);
      context.seed = seed;
      Trace expected(context, 0);
      const int ex = expected.Draw(120, 520);
      const int ey = expected.Draw(-90, -40);
      const int r = expected.Draw(0, 10);
      const float delta = ex >= 320 ? DegToRad(r) : -DegToRad(r);
      expected.E(c.kind, F(ex), F(ey), DegToRad(90), DegToRad(90) + delta);
      ExpectTrace(RecordCall(context, 141, c.t, 0), expected);
    }
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 141, 57, 1).calls.empty());
}

// 144: no guard; both angles turned, kind by parity.
TEST_F(Traces131To155, Script144DropsOnEveryCall) {
  const uint32_t at320 = SeedWhere(1, 20, [](int ex, int r) { return ex == 320 && r > 0; });
  const uint32_t left = SeedWhere(1, 20, [](int ex, int r) { return ex < 320 && r > 0; });
  for (auto [difficulty, t, mode] : {std::tuple{0, 1, 0}, {0, 2, 0}, {3, 57, 1}, {2, 0, 1}}) {
    for (uint32_t seed : {at320, left}) {
      SCOPED_TRACE(At(difficulty, t, mode) + " seed " + std::to_string(seed));
      Context context = Skewed(difficulty);
      context.seed = seed;
      Trace expected(context, mode);
      const int ex = expected.Draw(120, 520);
      const int ey = expected.Draw(-90, -40);
      const int r = expected.Draw(0, 20);
      const float delta = ex >= 320 ? DegToRad(r) : -DegToRad(r);
      const float angle = DegToRad(90) + delta;
      expected.E(t % 2 == 0 ? 68 : 69, F(ex), F(ey), angle, angle);
      ExpectTrace(RecordCall(context, 144, t, mode), expected);
    }
  }
}

// --- The widening fan ------------------------------------------------------------------------

struct Fan155 {
  int spawnEvery, fanEvery, nDiv;
  float fanSpeed;
};

Fan155 Params155(int difficulty) {
  switch (difficulty) {
    case 1: return {8, 30, 10, 2.2f};
    case 2: return {6, 16, 10, 2.2f};
    case 3: return {4, 20, 5, 2.8f};
    default: return {10, 40, 10, 2.2f};
  }
}

void Expect155(Trace& expected, const Context& c, int difficulty, int t) {
  const Fan155 p = Params155(difficulty);
  const int r = expected.Draw(200, 440);
  Call& edge = expected.B(10, 3, static_cast<float>(std::atan2(321.0, 320.0 - r) + 3.1415927));
  edge.life = 500;
  edge.ox = F(r);
  edge.oy = 479;
  if (t % p.spawnEvery == 0) {
    const int a = expected.Draw(0, 360);
    const int ex = expected.Draw(120, 520);
    expected.E(87, F(ex), 479, DegToRad(a), DegToRad(270));
  }
  if (t % p.fanEvery == 0) {
    const int n = t / p.nDiv;
    if (n > 0) {
      const int s = 90 / n;
      for (int k = 0; k < n; ++k) {
        for (const int degrees : {270 + k * s, 270 - k * s}) {
          Call& bullet = expected.B(11, p.fanSpeed, DegToRad(degrees));
          bullet.life = 500;
          bullet.ox = c.x;
          bullet.oy = 479;
          bullet.spin = bullet.angleC;
        }
      }
    }
  }
}

TEST_F(Traces131To155, Script155FanWidensWithT) {
  struct Case {
    int difficulty, t, mode;
  };
  // d0 t 40: the fan of 4 a side; t 5: no spawn, no fan; t 0 as a death call: spawn, n 0, no
  // fan; t 920: n 92 and step 0. Then each later difficulty on a frame of its fan (and d3 below
  // 5, where n would be 0).
  const std::vector<Case> cases = {{0, 40, 0}, {0, 5, 0},  {0, 0, 1},   {0, 57, 1},  {0, 920, 0},
                                   {0, 30, 0}, {1, 30, 0}, {1, 240, 0}, {2, 48, 0},  {2, 57, 1},
                                   {3, 20, 0}, {3, 4, 0},  {3, 0, 1},   {3, 460, 0}, {3, 2, 1}};
  for (const Case& c : cases) {
    for (uint32_t seed : {777u, 20261213u}) {
      SCOPED_TRACE(At(c.difficulty, c.t, c.mode) + " seed " + std::to_string(seed));
      Context context = Skewed(c.difficulty);
      context.seed = seed;
      Trace expected(context, c.mode);
      Expect155(expected, context, c.difficulty, c.t);
      ExpectTrace(RecordCall(context, 155, c.t, c.mode), expected);
    }
  }

  // The fan at t 40 in emission order, in degrees; the two centre bullets coincide.
  const Recording fan = RecordCall(Skewed(0), 155, 40, 0);
  ASSERT_EQ(fan.calls.size(), 2u + 8u);
  const int order[] = {270, 270, 292, 248, 314, 226, 336, 204};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(fan.calls[2 + i].angleC, DegToRad(order[i]), kTolerance) << i;
  }
  // Past n 90 every one of the 2n bullets goes straight up.
  const Recording wide = RecordCall(Skewed(0), 155, 920, 0);
  ASSERT_EQ(wide.calls.size(), 2u + 184u);
  for (size_t i = 2; i < wide.calls.size(); ++i) {
    EXPECT_NEAR(wide.calls[i].angleC, DegToRad(270), kTolerance);
  }
  // Off the period of d0 nothing at all.
  EXPECT_TRUE(RecordCall(Skewed(0), 155, 41, 0).calls.empty());
}

// --- One of each further form ----------------------------------------------------------------

// A pair square to the heading, the second half a turn round.
TEST_F(Traces131To155, Script131PairSquareToTheHeading) {
  for (auto [difficulty, kind, speed] : {std::tuple{0, 1, 1.5f}, {3, 3, 1.8f}}) {
    SCOPED_TRACE(At(difficulty, 30, 0));
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    expected.B(kind, speed, context.heading + 1.5707964f).life = 10000;
    expected.B(kind, speed, context.heading + 1.5707964f + kPi).life = 10000;
    ExpectTrace(RecordCall(context, 131, 30, 0), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 131, 57, 1).calls.empty());
}

// Three exclusive loops along the heading, each bullet's angle d turned by the loop's degrees.
TEST_F(Traces131To155, Script135ThreeLoopsWithTheirOwnBounds) {
  struct Loop {
    int kind, first, last;
  };
  for (auto [difficulty, speed, side] : {std::tuple{2, 1.2f, 4}, {3, 1.5f, 6}}) {
    SCOPED_TRACE(At(difficulty, 100, 0));
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    for (const Loop& loop :
         {Loop{4, side, 364 + (side - 4)}, Loop{6, 0, 360}, Loop{4, -side, 356 - (side - 4)}}) {
      for (int a = loop.first; a < loop.last; a += 72) {
        Call& bullet = expected.B(loop.kind, speed, context.heading);
        bullet.life = 1000;
        bullet.ds = 1;
        bullet.angleD = context.heading + DegToRad(a);
      }
    }
    ASSERT_EQ(expected.calls().size(), 15u);
    ExpectTrace(RecordCall(context, 135, 100, 0), expected);
  }
}

// The centre turns 20 degrees on multiples of 30, as a death call too.
TEST_F(Traces131To155, Script136TurnsItsCentreOnMultiplesOf30) {
  struct Case {
    int difficulty, t, mode, step, kind;
  };
  for (const Case& c : {Case{1, 50, 0, 60, 1}, Case{1, 150, 0, 60, 1}, Case{2, 30, 1, 60, 1},
                        Case{1, 57, 1, 60, 1}, Case{3, 120, 0, 40, 3}, Case{3, 40, 0, 40, 3}}) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    const float centre = c.t % 30 == 0 ? aim + DegToRad(20) : aim;
    Trace expected(context, c.mode);
    expected.B(c.kind, 1.2f, centre);
    for (int a = c.step; a < 360; a += c.step) expected.B(2, 1.2f, centre + DegToRad(a));
    ExpectTrace(RecordCall(context, 136, c.t, c.mode), expected);
  }
}

// Inclusive bounds: 180 and 360 both spawn.
TEST_F(Traces131To155, Script139IncludesBothEnds) {
  for (auto [difficulty, step] : {std::pair{1, 30}, {2, 15}, {3, 10}}) {
    for (auto [t, mode] : {std::pair{2, 0}, {57, 1}}) {
      SCOPED_TRACE(At(difficulty, t, mode));
      const Context context = Skewed(difficulty);
      Trace expected(context, mode);
      for (int a = 180; a <= 360; a += step) {
        expected.E(10, context.x, context.y, DegToRad(a), DegToRad(a));
      }
      ExpectTrace(RecordCall(context, 139, t, mode), expected);
    }
  }
}

// Speeds computed from the counter at each pass (loop k = 0..n: n passes); the spin is the
// bullet's own angle.
TEST_F(Traces131To155, Script140SpeedLinesWithSpin) {
  struct Line {
    int count;  // the loop's exclusive upper bound
    float first;
    int degrees;
  };
  const std::vector<std::tuple<int, int, std::vector<Line>>> cases = {
      {0, 30, {{2, 2.8f, 90}, {2, 2.8f, 270}}},
      {2, 57, {{5, 2.8f, 90}, {5, 2.8f, 270}}},
      {3, 10, {{6, 3.4f, 90}, {4, 2.8f, 270}, {4, 2.8f, 110}, {4, 2.8f, 70}}},
  };
  for (const auto& [difficulty, t, lines] : cases) {
    const int mode = t == 57 ? 1 : 0;
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    for (const Line& line : lines) {
      for (int k = 0; k < line.count; ++k) {
        Call& bullet = expected.B(11, line.first + 0.1f * F(k), DegToRad(line.degrees));
        bullet.spin = bullet.angleC;
      }
    }
    ExpectTrace(RecordCall(context, 140, t, mode), expected);
  }
}

// Fixed directions in the order listed.
TEST_F(Traces131To155, Scripts142And143FourFixedDirections) {
  for (auto [baseId, difficulty, t, mode] :
       {std::tuple{142, 0, 60, 0}, {142, 3, 57, 1}, {143, 1, 120, 0}, {143, 3, 50, 0}}) {
    SCOPED_TRACE("script " + std::to_string(baseId) + " " + At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    const float speed = difficulty == 3 ? 3.6f : 3.0f;
    Trace expected(context, mode);
    if (baseId == 142) {
      for (int a : {60, -60, 120, -120}) {
        Call& bullet = expected.B(12, speed, DegToRad(90) + DegToRad(a));
        bullet.spin = bullet.angleC;
      }
    } else {
      for (int a : {90, 180, 0, 270}) {
        Call& bullet = expected.B(11, speed, DegToRad(a));
        bullet.spin = bullet.angleC;
      }
    }
    ExpectTrace(RecordCall(context, baseId, t, mode), expected);
  }
}

// Behind the facing, turned by one draw.
TEST_F(Traces131To155, Script145SpawnsBehindTheFacing) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 5, 0}, {3, 3, 0}, {3, 57, 1}}) {
    for (uint32_t seed : {777u, 20261213u}) {
      SCOPED_TRACE(At(difficulty, t, mode));
      Context context = Skewed(difficulty);
      context.seed = seed;
      Trace expected(context, mode);
      const int r = expected.Draw(-40, 40);
      const float angle = context.facing + DegToRad(r) + kPi;
      expected.E(70, context.x, context.y, angle, angle);
      ExpectTrace(RecordCall(context, 145, t, mode), expected);
    }
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 145, 57, 1).calls.empty());
}

// Seven spawns behind the facing (both ends included), on d3 a ring of 20 from angle 0, then
// the sound.
TEST_F(Traces131To155, Script146SpawnsRingsAndSoundsOnEveryCall) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 1, 0}, {2, 0, 1}, {3, 7, 0}, {3, 57, 1}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    for (int a = -60; a <= 60; a += 20) {
      const float angle = context.facing + DegToRad(a) + kPi;
      expected.E(71, context.x, context.y, angle, angle);
    }
    if (difficulty == 3) {
      for (int k = 0; k < 20; ++k) {
        Call& bullet = expected.B(12, 3, DegToRad(18 * k));
        bullet.spin = bullet.angleC;
      }
    }
    expected.Se(19);
    ExpectTrace(RecordCall(context, 146, t, mode), expected);
  }
}

TEST_F(Traces131To155, Scripts147And149SpawnGroups) {
  const Context context = Skewed(1);
  Trace three(context, 0);
  for (float dx : {0.0f, 40.0f, -40.0f}) {
    three.E(72, context.x + dx, context.y, DegToRad(270), DegToRad(270));
  }
  ExpectTrace(RecordCall(context, 147, 160, 0), three);
  EXPECT_TRUE(RecordCall(context, 147, 57, 1).calls.empty());

  for (auto [t, mode] : {std::pair{3, 0}, {57, 1}}) {
    SCOPED_TRACE(At(1, t, mode));
    Trace pair(context, mode);
    pair.E(76, context.x, context.y, DegToRad(270), DegToRad(90));
    pair.E(77, context.x, context.y, DegToRad(270), DegToRad(90));
    ExpectTrace(RecordCall(context, 149, t, mode), pair);
  }
}

// One below, then a spread from a negative start, the upper bound left out.
TEST_F(Traces131To155, Script150SpawnsBelowThenASpread) {
  struct Case {
    int difficulty, first, last, step;
  };
  for (const Case& c : {Case{0, 20, 230, 70}, Case{1, -10, 240, 50}, Case{2, -30, 250, 40},
                        Case{3, -30, 250, 40}}) {
    SCOPED_TRACE(At(c.difficulty, 16, 0));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    expected.E(84, context.x, context.y + 40, DegToRad(90), DegToRad(90));
    for (int a = c.first; a < c.last; a += c.step) {
      expected.E(124, context.x, context.y, DegToRad(a), DegToRad(a));
    }
    ExpectTrace(RecordCall(context, 150, 16, 0), expected);
  }
}

// The move angle in whole degrees from the 15-frame period count; 0 before the first.
TEST_F(Traces131To155, Script151TurnsItsMoveAngleEvery15Frames) {
  for (auto [difficulty, t] : {std::pair{0, 20}, {0, 60}, {1, 45}, {2, 130}, {3, 8}}) {
    SCOPED_TRACE(At(difficulty, t, 0));
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    expected.E(85, context.x, context.y, Aim(context), DegToRad(30 * (t / 15)));
    ExpectTrace(RecordCall(context, 151, t, 0), expected);
  }
}

TEST_F(Traces131To155, Script152FacesADrawnAngle) {
  for (auto [difficulty, t] : {std::pair{0, 15}, {1, 24}, {2, 9}, {3, 6}}) {
    SCOPED_TRACE(At(difficulty, t, 0));
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    const int r = expected.Draw(0, 360);
    expected.E(86, context.x, context.y, DegToRad(r), DegToRad(90));
    ExpectTrace(RecordCall(context, 152, t, 0), expected);
  }
}

// From the point 26 ahead: a centre along the facing and a pair turned by a bare float.
TEST_F(Traces131To155, Script153FromAheadOfTheEnemy) {
  struct Case {
    int difficulty;
    float centre, side, turn;
  };
  for (const Case& c : {Case{0, 1.8f, 0, 0}, Case{1, 2.0f, 1.8f, 0.005f},
                        Case{2, 2.0f, 1.8f, 0.01f}, Case{3, 2.6f, 2.4f, 0.01f}}) {
    for (auto [t, mode] : {std::pair{8, 0}, {57, 1}}) {
      SCOPED_TRACE(At(c.difficulty, t, mode));
      const Context context = Skewed(c.difficulty);
      const auto [ox, oy] = Pt(context, 26, context.facing);
      Trace expected(context, mode);
      std::vector<std::tuple<int, float, float>> shots = {{4, c.centre, context.facing}};
      if (c.difficulty > 0) {
        shots.emplace_back(2, c.side, context.facing + c.turn);
        shots.emplace_back(2, c.side, context.facing - c.turn);
      }
      for (auto [kind, speed, angle] : shots) {
        Call& bullet = expected.B(kind, speed, angle);
        bullet.life = 500;
        bullet.ox = ox;
        bullet.oy = oy;
      }
      ExpectTrace(RecordCall(context, 153, t, mode), expected);
    }
  }
}

// The aimed bullet aims from its own origin, the point 26 ahead, not from the enemy.
TEST_F(Traces131To155, Script154AimsFromItsOrigin) {
  struct Case {
    int difficulty, t;
    float pair, turn, aimed;
  };
  for (const Case& c : {Case{0, 12, 2.2f, 0.2f, 3.0f}, Case{1, 10, 2.2f, 0.3f, 3.0f},
                        Case{2, 57, 2.2f, 0.5f, 3.6f}, Case{3, 6, 2.8f, 0.5f, 4.0f}}) {
    const int mode = c.t == 57 ? 1 : 0;
    SCOPED_TRACE(At(c.difficulty, c.t, mode));
    const Context context = Skewed(c.difficulty);
    const auto [ox, oy] = Pt(context, 26, context.facing);
    Trace expected(context, mode);
    for (auto [kind, speed, angle] : {std::tuple{4, c.pair, context.facing + c.turn},
                                      {4, c.pair, context.facing - c.turn},
                                      {6, c.aimed, AimFrom(context, ox, oy)}}) {
      Call& bullet = expected.B(kind, speed, angle);
      bullet.life = 500;
      bullet.ox = ox;
      bullet.oy = oy;
    }
    ExpectTrace(RecordCall(context, 154, c.t, mode), expected);
  }
}

TEST_F(Traces131To155, Script138IsSilent) {
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (auto [t, mode] : {std::pair{0, 1}, {1, 0}, {100, 0}, {57, 1}}) {
      EXPECT_TRUE(RecordCall(Skewed(difficulty), 138, t, mode).calls.empty())
          << At(difficulty, t, mode);
    }
  }
}

}  // namespace
