// Hand traces of enemy scripts 22-42: every argument of every call, in order, with the expected
// values computed here from each rule's own expressions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "census_kit.h"
#include "trace_kit.h"

namespace {

using script_trace::Aim;
using script_trace::AimFrom;
using script_trace::Call;
using script_trace::Context;
using script_trace::ExpectTrace;
using script_trace::Pt;
using script_trace::RecordCall;
using script_trace::Skewed;
using script_trace::Trace;

constexpr float kHalfPi = 1.5707964f;

float F(int k) { return static_cast<float>(k); }

using Traces022To042 = script_census::RangeTest<22, 42>;

// The enemies all round the facing come first, then for each direction the four speeds.
TEST_F(Traces022To042, Script22EnemiesThenNestedRingLoops) {
  struct Case {
    int difficulty, enemyStep, bulletStep;
    float speed;
  };
  for (const Case& c : {Case{0, 60, 36, 2.0f}, Case{3, 18, 12, 2.4f}}) {
    const Context context = Skewed(c.difficulty);
    for (auto [t, mode] : {std::pair{10, 0}, {57, 1}}) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " mode " + std::to_string(mode));
      Trace expected(context, mode);
      for (int a = 0; a < 360; a += c.enemyStep) {
        const float angle = context.facing + DegToRad(a);
        expected.E(58, context.x, context.y, angle, angle);
      }
      for (int a = 0; a < 360; a += c.bulletStep) {
        for (int k = 0; k < 4; ++k) {
          expected.B(3, c.speed + 0.2f * F(k), context.facing + DegToRad(a));
        }
      }
      ExpectTrace(RecordCall(context, 22, t, mode), expected);
    }
  }
}

// The column walks x - 10, x + 10, x + 30, x - 30 and back, always 20 pixels below.
TEST_F(Traces022To042, Script24D0WalksItsColumn) {
  const Context context = Skewed(0);
  const float aim = Aim(context);
  for (auto [t, dx] : {std::pair{10, -10}, {20, 10}, {30, 30}, {40, -30}, {50, -10}}) {
    SCOPED_TRACE(t);
    Trace expected(context, 0);
    expected.E(59, context.x + F(dx), context.y + 20, aim, aim);
    ExpectTrace(RecordCall(context, 24, t, 0), expected);
  }
  EXPECT_TRUE(RecordCall(context, 24, 57, 1).calls.empty()) << "death call off the period";
  EXPECT_TRUE(RecordCall(context, 24, 15, 0).calls.empty());
  Trace death(context, 1);
  death.E(59, context.x - 30, context.y + 20, aim, aim);
  ExpectTrace(RecordCall(context, 24, 40, 1), death);

  const Context d2 = Skewed(2);
  for (int t : {5, 10, 15, 20, 25}) {
    SCOPED_TRACE("d2 t " + std::to_string(t));
    Trace expected(d2, 0);
    expected.E(59, d2.x - 30 + F(20 * ((t % 20) / 5)), d2.y + 20, aim, aim);
    ExpectTrace(RecordCall(d2, 24, t, 0), expected);
  }
}

// Fixed origins beside the enemy, the angle aimed from the enemy itself, delays growing with k.
TEST_F(Traces022To042, Script25FiresFromTwoPointsAimedFromTheEnemy) {
  const Context context = Skewed(0);
  const float aim = Aim(context);
  for (auto [t, mode] : {std::pair{60, 0}, {57, 1}}) {
    SCOPED_TRACE(mode);
    Trace expected(context, mode);
    for (float qx : {context.x - 40, context.x + 40}) {
      for (int a : {30, -30}) {
        for (int k = 0; k < 3; ++k) {
          Call& bullet = expected.B(3, 2.5f + 0.3f * F(k), aim + DegToRad(a));
          bullet.ox = qx;
          bullet.oy = context.y + 20;
          bullet.timer = -3 * k;
        }
      }
    }
    ExpectTrace(RecordCall(context, 25, t, mode), expected);
  }
}

TEST_F(Traces022To042, Script26SpawnsOnEveryCallWithTemplateAngles) {
  const Context context = Skewed(3);
  for (auto [t, mode] : {std::pair{0, 0}, {7, 0}, {57, 1}}) {
    SCOPED_TRACE(t);
    Trace expected(context, mode);
    expected.E(60, context.x, context.y, 0, 0);
    ExpectTrace(RecordCall(context, 26, t, mode), expected);
  }
}

// d2 takes the right-hand row on multiples of 80 and the left-hand one otherwise, a death call
// off the period included; d0 spawns eight (the bound is exclusive).
TEST_F(Traces022To042, Script27RowsAboveTheField) {
  const Context d2 = Skewed(2);
  struct Case {
    int t, mode, firstX;
  };
  for (const Case& c : {Case{80, 0, 340}, Case{40, 0, 140}, Case{120, 0, 140}, Case{57, 1, 140},
                        Case{160, 1, 340}}) {
    SCOPED_TRACE("t " + std::to_string(c.t) + " mode " + std::to_string(c.mode));
    Trace expected(d2, c.mode);
    for (int k = 0; k < 5; ++k) expected.E(61, F(c.firstX + 40 * k), -30, kHalfPi, kHalfPi);
    ExpectTrace(RecordCall(d2, 27, c.t, c.mode), expected);
  }
  EXPECT_TRUE(RecordCall(d2, 27, 60, 0).calls.empty());

  const Context d0 = Skewed(0);
  Trace expected(d0, 0);
  for (int k = 0; k < 8; ++k) expected.E(61, F(145 + 50 * k), -30, kHalfPi, kHalfPi);
  ExpectTrace(RecordCall(d0, 27, 100, 0), expected);
}

TEST_F(Traces022To042, Script28DelayedLineDownThenHalfRing) {
  const Context context = Skewed(2);
  Trace expected(context, 0);
  for (int k = 0; k < 3; ++k) expected.B(1, 4.4f + 0.3f * F(k), DegToRad(90)).timer = -3 * k;
  for (int a = 0; a < 180; a += 18) expected.B(4, 4.0f, DegToRad(a));
  ExpectTrace(RecordCall(context, 28, 25, 0), expected);
}

// spin=θ: the spin takes the bullet's angle.
TEST_F(Traces022To042, Script29SpinFollowsTheAngle) {
  const Context context = Skewed(2);
  const float aim = Aim(context);
  Trace expected(context, 0);
  for (float v : {3.0f, 3.2f, 3.4f}) expected.B(1, v, aim).spin = aim;
  ExpectTrace(RecordCall(context, 29, 60, 0), expected);
  EXPECT_TRUE(RecordCall(Skewed(0), 29, 60, 0).calls.empty()) << "no rules on d0";
}

// Angles step by 0.1 rad while spins step by 0.08 rad; the line stays out of a death call.
TEST_F(Traces022To042, Script30D3SpinsApartFromItsAngles) {
  const Context context = Skewed(3);
  const float facing = context.facing;
  for (auto [t, mode] : {std::pair{6, 0}, {4, 0}, {57, 1}}) {
    SCOPED_TRACE("t " + std::to_string(t) + " mode " + std::to_string(mode));
    Trace expected(context, mode);
    expected.E(62, context.x, context.y, facing, facing);
    expected.E(62, context.x, context.y, facing + 0.1f, facing + 0.1f);
    if (t == 6) {
      expected.Rule(2);
      for (int k = 0; k < 6; ++k) {
        expected.B(12, 3.6f - 0.2f * F(k), facing + 0.1f * F(k)).spin = facing + 0.08f * F(k);
      }
    }
    ExpectTrace(RecordCall(context, 30, t, mode), expected);
  }
}

// The rings of the first 10 frames of every 100, turned by m = t mod 20 whole degrees and faster
// by 0.1 per degree; kind 20 on multiples of 50 outside them; death calls on the same frames.
TEST_F(Traces022To042, Script31D0BurstOfTurningRingsAndEscorts) {
  const Context context = Skewed(0);
  const float aim = Aim(context);
  struct Case {
    int t, mode, rule, kind;
  };
  for (const Case& c :
       {Case{100, 0, 1, 3}, Case{102, 0, 2, 5}, Case{104, 0, 1, 3}, Case{106, 0, 2, 5},
        Case{108, 0, 1, 3}, Case{104, 1, 1, 3}, Case{206, 1, 2, 5}}) {
    SCOPED_TRACE("t " + std::to_string(c.t) + " mode " + std::to_string(c.mode));
    const int m = c.t % 20;
    Trace expected(context, c.mode);
    expected.Rule(c.rule);
    for (int k = 0; k < 6; ++k) expected.B(c.kind, 2.0f + 0.1f * F(m), aim + DegToRad(m + 60 * k));
    ExpectTrace(RecordCall(context, 31, c.t, c.mode), expected);
  }
  for (auto [t, mode] : {std::pair{50, 0}, {150, 0}, {150, 1}}) {
    SCOPED_TRACE("t " + std::to_string(t) + " mode " + std::to_string(mode));
    Trace expected(context, mode);
    expected.Rule(3);
    expected.E(20, context.x, context.y, aim, aim);
    ExpectTrace(RecordCall(context, 31, t, mode), expected);
  }
  for (auto [t, mode] : {std::pair{101, 0}, {110, 0}, {212, 0}, {57, 1}}) {
    EXPECT_TRUE(RecordCall(context, 31, t, mode).calls.empty()) << "t " << t << " mode " << mode;
  }
}

// Origins 10 pixels to either side of the facing; the angle is aimed from the enemy.
TEST_F(Traces022To042, Script34FiresFromBesideItsFacing) {
  const Context context = Skewed(3);
  const float aim = Aim(context);
  Trace expected(context, 0);
  for (int side : {90, -90}) {
    const auto [ox, oy] = Pt(context, 10, static_cast<double>(context.facing) + DegToRad(side));
    Call& bullet = expected.B(11, 4.4f, aim);
    bullet.ox = ox;
    bullet.oy = oy;
    bullet.spin = aim;
  }
  ExpectTrace(RecordCall(context, 34, 30, 0), expected);
}

TEST_F(Traces022To042, Script35D1EscortThenRingFromAngleZero) {
  const Context context = Skewed(1);
  Trace expected(context, 1);
  expected.E(18, context.x, context.y, context.facing, context.facing);
  for (int k = 0; k < 6; ++k) expected.B(1, 2.0f, DegToRad(60 * k));
  ExpectTrace(RecordCall(context, 35, 57, 1), expected);
}

// P1 and P2 lie 30 pixels to either side of the line to the player; each bullet starts at its
// point and is aimed from there.
void AddFansFromBothPoints(Trace& trace, const Context& context, int speeds, float speed0) {
  const double aim = Aim(context);
  for (int side : {90, -90}) {
    const auto [px, py] = Pt(context, 30, aim + DegToRad(side));
    const float aimo = AimFrom(context, px, py);
    for (int a : {0, 30, -30}) {
      for (int k = 0; k < speeds; ++k) {
        Call& bullet = trace.B(12, speed0 + 0.2f * F(k), aimo + DegToRad(a));
        bullet.ox = px;
        bullet.oy = py;
        bullet.spin = bullet.angleC;
      }
    }
  }
}

TEST_F(Traces022To042, Script36D0FansAimedFromP1AndP2) {
  const Context context = Skewed(0);
  for (auto [t, mode] : {std::pair{40, 0}, {57, 1}}) {
    SCOPED_TRACE(mode);
    Trace expected(context, mode);
    AddFansFromBothPoints(expected, context, 3, 2.5f);
    ExpectTrace(RecordCall(context, 36, t, mode), expected);
  }
}

// 2 points x 3 offsets x 8 speeds = 48, then the ring of 36: 84 bullets (d3: and a second ring).
TEST_F(Traces022To042, Script36D2AndD3FansThenRings) {
  for (int difficulty : {2, 3}) {
    SCOPED_TRACE(difficulty);
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    AddFansFromBothPoints(expected, context, 8, difficulty == 2 ? 2.5f : 3.0f);
    for (int k = 0; k < 36; ++k) {
      expected.B(4, difficulty == 2 ? 3.0f : 3.6f, DegToRad(10 * k)).spin = DegToRad(10 * k);
    }
    if (difficulty == 3) {
      for (int k = 0; k < 36; ++k) {
        const float angle = DegToRad(5) + DegToRad(10 * k);
        expected.B(4, 3.0f, angle).spin = angle;
      }
    }
    EXPECT_EQ(expected.calls().size(), difficulty == 2 ? 84u : 120u);
    ExpectTrace(RecordCall(context, 36, 40, 0), expected);
  }
}

// Per point: its rings, then its line, each bullet of the line scattered by its own draw; the
// spin is aimo alone.
TEST_F(Traces022To042, Script38RingsAndScatteredLinesFromEachPoint) {
  for (int difficulty : {1, 2, 3}) {
    SCOPED_TRACE(difficulty);
    Context context = Skewed(difficulty);
    context.seed = 777;
    const double aim = Aim(context);
    Trace expected(context, 0);
    for (int side : {90, -90}) {
      const auto [px, py] = Pt(context, 30, aim + DegToRad(side));
      const float aimo = AimFrom(context, px, py);
      auto add = [&](int kind, float speed, float angle) {
        Call& bullet = expected.B(kind, speed, angle);
        bullet.ox = px;
        bullet.oy = py;
        bullet.spin = aimo;
      };
      const int ring = difficulty == 1 ? 12 : 18;
      const std::vector<float> speeds =
          difficulty == 1 ? std::vector<float>{2.0f, 2.2f} : std::vector<float>{2.0f, 2.2f, 2.4f};
      for (float v : speeds) {
        for (int k = 0; k < ring; ++k) add(3, v, aimo + DegToRad(k * (360 / ring)));
      }
      for (int k = 0; k < (difficulty == 1 ? 5 : 10); ++k) {
        const int r = expected.Draw(-4, 4);
        add(5, 2.5f + 0.1f * F(k), aimo + DegToRad(r));
      }
    }
    ExpectTrace(RecordCall(context, 38, difficulty == 3 ? 60 : 80, 0), expected);
  }
}

// Each shot starts on the circle and is aimed from there; d3 stops before 240 degrees and its
// ring leaves the enemy aimed from the 180 degree point.
TEST_F(Traces022To042, Script40AimsFromPointsOnItsCircle) {
  {
    const Context context = Skewed(0);
    Trace expected(context, 0);
    for (int a = 0; a < 360; a += 120) {
      const auto [ox, oy] = Pt(context, 30, DegToRad(a));
      Call& bullet = expected.B(3, 3.0f, AimFrom(context, ox, oy));
      bullet.ox = ox;
      bullet.oy = oy;
    }
    ExpectTrace(RecordCall(context, 40, 40, 0), expected);
  }
  const Context context = Skewed(3);
  for (auto [t, mode] : {std::pair{20, 0}, {57, 1}}) {
    SCOPED_TRACE(mode);
    Trace expected(context, mode);
    for (int a = 0; a < 240; a += 60) {
      const auto [ox, oy] = Pt(context, 50, DegToRad(a));
      Call& bullet = expected.B(3, 3.6f, AimFrom(context, ox, oy));
      bullet.ox = ox;
      bullet.oy = oy;
    }
    const auto [qx, qy] = Pt(context, 50, DegToRad(180));
    const float from180 = AimFrom(context, qx, qy);
    for (int k = 0; k < 10; ++k) expected.B(1, 3.0f, from180 + DegToRad(36 * k));
    ExpectTrace(RecordCall(context, 40, t, mode), expected);
  }
}

TEST_F(Traces022To042, Script41EnemiesOnACircleWithTemplateAngles) {
  const Context context = Skewed(0);
  Trace expected(context, 0);
  for (int a = 0; a < 360; a += 90) {
    const auto [ex, ey] = Pt(context, 50, DegToRad(a));
    expected.E(78, ex, ey, 0, 0);
  }
  ExpectTrace(RecordCall(context, 41, 15, 0), expected);
}

TEST_F(Traces022To042, Script42RingAlongTheHeading) {
  for (int difficulty : {0, 2}) {
    SCOPED_TRACE(difficulty);
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    for (int k = 0; k < 3; ++k) {
      const float angle = context.heading + DegToRad(120 * k);
      expected.B(difficulty == 0 ? 2 : 12, difficulty == 0 ? 2.4f : 3.0f, angle).spin = angle;
    }
    ExpectTrace(RecordCall(context, 42, 12, 0), expected);
  }
}

}  // namespace
