// Hand traces of enemy scripts 101-130: every argument of every call, in order, with the expected
// values computed here from each rule's own expressions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "census_kit.h"
#include "trace_kit.h"

namespace {

using namespace script_trace;

// Makes the int-to-float step explicit where a drawn integer or a computed offset becomes a float
// coordinate or distance in an expected call.
float F(int k) { return static_cast<float>(k); }

// Label for SCOPED_TRACE, so that a failure inside a loop over table rows shows which t and mode
// produced it.
std::string At(int t, int mode) {
  return "t " + std::to_string(t) + " mode " + std::to_string(mode);
}

// Companion to At for the tests whose rows mix several scripts, where t and mode alone would not
// identify the failing row.
std::string Name(int baseId, int difficulty) {
  return "script " + std::to_string(baseId) + " d" + std::to_string(difficulty);
}

using Traces101To130 = script_census::RangeTest<101, 130>;

// Two draws per spawn, the x offset first; no angles written.
TEST_F(Traces101To130, Script101ScattersWithTheXDrawFirst) {
  struct Case {
    // dx is the half-width of the x scatter, 150 on d0 and 200 on d1 and d3; the y scatter is 100
    // either way on all of them.
    int difficulty, t, mode, dx;
  };
  for (const Case& c :
       {Case{0, 3, 0, 150}, Case{0, 57, 1, 150}, Case{1, 2, 0, 200}, Case{3, 57, 1, 200}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    for (uint32_t seed : {777u, 20261213u}) {
      Context context = Skewed(c.difficulty);
      // The seed has to be in the context before the Trace is built from it, and RecordCall gets
      // the same context, so both sides draw from the same seed.
      context.seed = seed;
      Trace expected(context, c.mode);
      // Both draws go into named locals. C++ does not fix the order in which function arguments
      // are evaluated, so two Draw calls written inside the E call could hand the first random
      // value to y.
      const int dx = expected.Draw(-c.dx, c.dx);
      const int dy = expected.Draw(-100, 100);
      expected.E(1, context.x + F(dx), context.y + F(dy), 0, 0);
      ExpectTrace(RecordCall(context, 101, c.t, c.mode), expected);
    }
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 101, 4, 0).calls.empty());
}

// The bullet leaves the firer but flies along the line from the slot-0 enemy to the player. On
// d0 and d1 only slots that are multiples of 5 (4) fire, as a death call too.
TEST_F(Traces101To130, Script102AimsFromSlotZeroAndFiresFromChosenSlots) {
  struct Case {
    int difficulty, slot, t, mode;
    // When false, the expected trace stays empty, so the row checks that the script makes no call
    // at all.
    bool fires;
  };
  // Slot 11 stays silent on d0 even in mode 1 but fires on d2 and d3, so the slot filter holds for
  // death calls and ends after d1. Slot 10 at t 30 is silent because of t, not because of the
  // slot.
  const std::vector<Case> cases = {
      {0, 10, 20, 0, true},  {0, 11, 20, 0, false}, {0, 15, 20, 0, true}, {0, 15, 57, 1, true},
      {0, 11, 57, 1, false}, {0, 10, 30, 0, false}, {1, 12, 40, 0, true}, {1, 10, 20, 0, false},
      {1, 11, 20, 0, false}, {1, 15, 20, 0, false}, {1, 12, 57, 1, true}, {2, 11, 20, 0, true},
      {2, 15, 57, 1, true},  {3, 10, 15, 0, true},  {3, 11, 57, 1, true},
  };
  // Indexed by difficulty, as is speeds below, so a row's difficulty must stay within 0 to 3.
  const int kinds[] = {2, 2, 2, 4};
  const float speeds[] = {2.8f, 3.2f, 3.2f, 3.6f};
  for (const Case& c : cases) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " slot " + std::to_string(c.slot) + " " +
                 At(c.t, c.mode));
    Context context = Skewed(c.difficulty);
    context.slot = c.slot;
    context.x0 = 450;
    context.y0 = 60;
    // Only the angle comes from the slot-0 point. The expected bullet gets no ox or oy here, so it
    // keeps the origin that B gives it.
    const float aim0 = AimFrom(context, context.x0, context.y0);
    Trace expected(context, c.mode);
    if (c.fires) {
      float angle = aim0;
      // A draw is taken only on d2 and d3 and only when the script fires, in whole degrees up to
      // 10 either way. On d0 and d1 the angle is exactly aim0.
      if (c.difficulty >= 2) angle = aim0 + DegToRad(expected.Draw(-10, 10));
      expected.B(kinds[c.difficulty], speeds[c.difficulty], angle);
    }
    ExpectTrace(RecordCall(context, 102, c.t, c.mode), expected);
  }
}

TEST_F(Traces101To130, Script103DropsKind9BelowTheEnemy) {
  const Context context = Skewed(3);
  // Only the first element names std::pair, and that fixes the element type of the list; the plain
  // braces after it are converted to that type. Keep the type name on the first element when
  // adding or reordering rows.
  for (auto [t, mode] : {std::pair{8, 0}, {57, 1}}) {
    SCOPED_TRACE(At(t, mode));
    Trace expected(context, mode);
    // y grows down the screen, so adding 40 puts the spawn below the enemy.
    expected.E(9, context.x, context.y + 40, 0, 0);
    ExpectTrace(RecordCall(context, 103, t, mode), expected);
  }
}

// Right-hand streams at (90 + 6t) degrees, left-hand at (90 - 6t), formed in whole degrees.
struct Stream {
  int kind;
  float speed;
  int side;  // +1 right, -1 left
  // Added to the enemy's position to give the bullet's origin: dx -50 starts the bullet 50 to the
  // left of context.x.
  float dx, dy;
};

// Builds the expected trace from the list and compares it with one recorded call of script 104.
// The order of the vector is the order in which the bullets must come.
void ExpectStreams(int difficulty, int t, int mode, const std::vector<Stream>& streams) {
  SCOPED_TRACE("d" + std::to_string(difficulty) + " " + At(t, mode));
  const Context context = Skewed(difficulty);
  Trace expected(context, mode);
  for (const Stream& s : streams) {
    // The sum stays an int until DegToRad and is not brought back into one turn: at t 57 the right
    // side gets 90 + 342 = 432 and the left 90 - 342 = -252. B returns a reference to the call it
    // added, so the origin set below lands in the trace; a copy would lose it.
    Call& bullet = expected.B(s.kind, s.speed, DegToRad(90 + s.side * 6 * t));
    bullet.ox = context.x + s.dx;
    bullet.oy = context.y + s.dy;
  }
  ExpectTrace(RecordCall(context, 104, t, mode), expected);
}

TEST_F(Traces101To130, Script104SweepsBySixDegreesAFrame) {
  const std::vector<Stream> d0 = {
      {4, 3.6f, 1, 50, 0}, {4, 3.6f, -1, -50, 0}, {4, 3.4f, 1, 50, 0}, {4, 3.4f, -1, -50, 0}};
  const std::vector<Stream> d1 = {
      {4, 3.6f, 1, 50, 0}, {4, 3.6f, -1, -50, 0}, {2, 3.2f, 1, 50, 0}, {2, 3.2f, -1, -50, 0}};
  // d2 is d1's four bullets followed by the same four moved inwards to 20 either side and 40 up,
  // eight in all. The loop reads d1 and appends to d2, because appending to the vector being
  // looped over could invalidate its iterators.
  std::vector<Stream> d2 = d1;
  for (Stream s : d1) {
    s.dx = s.dx > 0 ? 20.0f : -20.0f;
    s.dy = -40;
    d2.push_back(s);
  }
  ExpectStreams(0, 2, 0, d0);
  ExpectStreams(0, 16, 0, d0);
  ExpectStreams(0, 57, 1, d0);
  ExpectStreams(1, 2, 0, d1);
  ExpectStreams(2, 16, 0, d2);
  ExpectStreams(2, 57, 1, d2);

  // The angles as degrees: 102 and 78 at t 2, 186 and -6 at t 16.
  const Recording two = RecordCall(Skewed(0), 104, 2, 0);
  const Recording sixteen = RecordCall(Skewed(0), 104, 16, 0);
  // The size checks must be fatal, since the lines below index into calls and would read past the
  // end of a shorter recording.
  ASSERT_EQ(two.calls.size(), 4u);
  ASSERT_EQ(sixteen.calls.size(), 4u);
  // Literal degrees here check the angles without the 90 + side * 6 * t expression that
  // ExpectStreams uses, so a mistake in that expression cannot hide itself.
  EXPECT_NEAR(two.calls[0].angleC, DegToRad(102), kTolerance);
  EXPECT_NEAR(two.calls[1].angleC, DegToRad(78), kTolerance);
  EXPECT_NEAR(sixteen.calls[0].angleC, DegToRad(186), kTolerance);
  EXPECT_NEAR(sixteen.calls[1].angleC, DegToRad(-6), kTolerance);
  EXPECT_TRUE(RecordCall(Skewed(0), 104, 3, 0).calls.empty());
  EXPECT_TRUE(RecordCall(Skewed(3), 104, 2, 0).calls.empty()) << "no d3";
}

// The ring turns by the extra angle only when t is also a multiple of the second number; the
// inner test has no death bypass, so a death call turns it by its own t.
TEST_F(Traces101To130, Scripts105106And129TurnTheirRingOnTheSecondMultiple) {
  struct Case {
    int baseId, difficulty, t, mode;
    // In a row where this is false, the kind, count, life and speed are filled in but never read.
    bool fires;
    int extra;  // degrees added to aim, 0 for a plain ring
    int kind, n, life;
    float speed;
  };
  // For 105 on d1, 240 and 480 are multiples of both 16 and 30 and turn the ring, while 224 and
  // 256 are multiples of 16 only and leave it plain. A death call at 30 turns it although 30 is
  // not a multiple of 16, and one at 57 does not.
  const std::vector<Case> cases = {
      {105, 1, 16, 0, true, 0, 1, 9, 800, 1.6f},   {105, 1, 224, 0, true, 0, 1, 9, 800, 1.6f},
      {105, 1, 240, 0, true, 20, 1, 9, 800, 1.6f}, {105, 1, 256, 0, true, 0, 1, 9, 800, 1.6f},
      {105, 1, 480, 0, true, 20, 1, 9, 800, 1.6f}, {105, 1, 30, 0, false, 0, 1, 9, 800, 1.6f},
      {105, 1, 30, 1, true, 20, 1, 9, 800, 1.6f},  {105, 1, 57, 1, true, 0, 1, 9, 800, 1.6f},
      {105, 0, 20, 0, true, 0, 1, 9, 800, 1.6f},   {105, 0, 40, 0, true, 20, 1, 9, 800, 1.6f},
      {105, 3, 20, 0, true, 15, 1, 12, 800, 1.6f}, {106, 2, 140, 0, true, 15, 2, 12, 800, 1.6f},
      {106, 2, 14, 0, true, 0, 2, 12, 800, 1.6f},  {106, 0, 40, 0, true, 20, 2, 9, 800, 1.6f},
      {129, 0, 60, 0, true, 0, 7, 5, 400, 2.8f},   {129, 1, 30, 0, true, 0, 7, 5, 400, 2.8f},
      {129, 1, 60, 0, true, 36, 7, 5, 400, 2.8f},  {129, 3, 50, 0, true, 36, 7, 5, 400, 3.6f},
      {129, 2, 75, 0, true, 0, 7, 5, 400, 2.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.baseId, c.difficulty) + " " + At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    if (c.fires) {
      // In each turned row the extra angle is half the ring's spacing, so the bullets fall midway
      // between those of a plain ring: 9 bullets are 40 degrees apart and turn by 20, 12 are 30
      // apart and turn by 15, 5 are 72 apart and turn by 36.
      const float base = c.extra != 0 ? Aim(context) + DegToRad(c.extra) : Aim(context);
      Ring(expected, c.kind, c.speed, base, c.n, c.life);
    }
    ExpectTrace(RecordCall(context, c.baseId, c.t, c.mode), expected);
  }
}

// Spawns beside the player's bearing (facing and motion apart on d0), then a ring from angle 0.
TEST_F(Traces101To130, Script107SpawnsThenRingsFromAngleZero) {
  struct Case {
    int difficulty;
    std::vector<std::pair<int, int>> spawns;  // theta, mu as degrees off aim
    int n;
  };
  for (const Case& c : {Case{0, {{30, 45}, {-30, -45}}, 24}, Case{1, {{30, 30}, {-30, -30}}, 24},
                        Case{2, {{0, 0}, {45, 45}, {-45, -45}}, 36}}) {
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    for (auto [t, mode] : {std::pair{40, 0}, {57, 1}}) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(t, mode));
      Trace expected(context, mode);
      for (auto [theta, mu] : c.spawns) {
        // The third and fourth arguments of E are the facing and the motion. On d0 they differ, 30
        // against 45 degrees off the bearing, so swapping them would fail there but pass unnoticed
        // on d1 and d2.
        expected.E(23, context.x, context.y, aim + DegToRad(theta), aim + DegToRad(mu));
      }
      // The base angle is 0 and not aim, so the ring does not follow the player as the spawns do.
      // Steps are 15 degrees for 24 bullets and 10 for 36.
      Ring(expected, 4, 1.2f, 0, c.n, 800);
      ExpectTrace(RecordCall(context, 107, t, mode), expected);
    }
  }
}

TEST_F(Traces101To130, Script108SpawnsAtThePlayerThenAnEffect) {
  const Context context = Skewed(1);
  const float aim = Aim(context);
  for (auto [t, mode] : {std::pair{15, 0}, {57, 1}}) {
    SCOPED_TRACE(At(t, mode));
    Trace expected(context, mode);
    // The spawn point is the enemy's own position; the player enters only through aim, which
    // serves as both facing and motion. The effect must follow at the same point.
    expected.E(25, context.x, context.y, aim, aim);
    expected.Fx(12, context.x, context.y);
    ExpectTrace(RecordCall(context, 108, t, mode), expected);
  }
}

// (10t) degrees in whole degrees, past a full turn unreduced; 114 runs 109's bodies.
TEST_F(Traces101To130, Scripts109And114SpawnAtTenTimesT) {
  struct Case {
    int baseId, difficulty, t, mode;
  };
  for (const Case& c :
       {Case{109, 0, 16, 0}, Case{109, 0, 48, 0}, Case{109, 2, 57, 1}, Case{114, 0, 36, 0},
        Case{114, 1, 8, 0}, Case{114, 2, 5, 0}, Case{114, 2, 600, 0}}) {
    SCOPED_TRACE(Name(c.baseId, c.difficulty) + " " + At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    // The product is formed in int before the conversion. The t 600 row gives 6000 degrees,
    // sixteen full turns and 240 over, and that unreduced value is what is expected.
    const float angle = DegToRad(10 * c.t);
    expected.E(24, context.x, context.y, angle, angle);
    ExpectTrace(RecordCall(context, c.baseId, c.t, c.mode), expected);
  }
  // 16 is not a multiple of 12, whereas 109 on d0 does fire at 16, so this fails if 114 is given
  // 109's row of the same difficulty.
  EXPECT_TRUE(RecordCall(Skewed(0), 114, 16, 0).calls.empty()) << "114 d0 is 109 d1: every 12";
}

// Plain rings round the player's bearing or round the heading.
TEST_F(Traces101To130, RingsRoundTheBearingOrTheHeading) {
  struct Case {
    int baseId, difficulty, t;
    bool heading;
    int kind, n, life;
    float speed;
  };
  for (const Case& c :
       {Case{110, 0, 3, false, 3, 12, 800, 1.8f}, Case{110, 2, 6, false, 3, 20, 800, 1.6f},
        Case{111, 1, 3, false, 1, 15, 800, 2.6f}, Case{111, 2, 9, true, 1, 18, 800, 2.8f},
        Case{118, 0, 10, false, 3, 10, 800, 1.4f}, Case{118, 2, 10, true, 3, 12, 800, 1.4f},
        Case{118, 3, 20, true, 3, 12, 800, 1.4f}, Case{127, 3, 20, false, 3, 12, 800, 1.8f}}) {
    const Context context = Skewed(c.difficulty);
    // Each row runs twice, once at its own t in mode 0 and once as a death call at 57, with the
    // same ring expected both times.
    for (auto [t, mode] : {std::pair{c.t, 0}, {57, 1}}) {
      SCOPED_TRACE(Name(c.baseId, c.difficulty) + " " + At(t, mode));
      Trace expected(context, mode);
      // The choice belongs to the difficulty as well as the script: 111 rings round the bearing on
      // d1 and round the heading on d2, and 118 changes over between d0 and d2.
      Ring(expected, c.kind, c.speed, c.heading ? context.heading : Aim(context), c.n, c.life);
      ExpectTrace(RecordCall(context, c.baseId, t, mode), expected);
    }
  }
}

// Spawns at fixed points with fixed angles; a 0 angle is passed as 0.0 for the template's own.
TEST_F(Traces101To130, FixedSpawnsOf112113And117) {
  const Context context = Skewed(1);
  {
    Trace expected(context, 0);
    // With y growing downwards, 90 degrees at y 0 and 270 at y 480 both point into the field.
    expected.E(39, 120, 0, DegToRad(90), DegToRad(90));
    expected.E(39, 520, 480, DegToRad(270), DegToRad(270));
    ExpectTrace(RecordCall(context, 112, 20, 0), expected);
  }
  {
    Trace expected(context, 1);
    expected.E(29, 520, 0, DegToRad(180), DegToRad(180));
    expected.E(29, 120, 480, 0, 0);
    ExpectTrace(RecordCall(context, 113, 57, 1), expected);
  }
  {
    Trace expected(context, 0);
    expected.E(34, context.x, context.y, DegToRad(90), DegToRad(90));
    ExpectTrace(RecordCall(context, 117, 40, 0), expected);
  }
}

TEST_F(Traces101To130, Script116LineAlongTheHeading) {
  struct Case {
    int difficulty, t;
    // Kind and speed of each bullet in the order fired, slowest first. They share one angle, so
    // only speed spreads them into a line.
    std::vector<std::pair<int, float>> bullets;
  };
  for (const Case& c : {Case{0, 6, {{1, 4.0f}, {3, 4.3f}, {5, 4.6f}}},
                        Case{1, 4, {{1, 3.8f}, {1, 4.0f}, {3, 4.3f}, {5, 4.6f}}},
                        Case{2, 3, {{1, 3.6f}, {1, 3.8f}, {3, 4.0f}, {3, 4.3f}, {5, 4.6f}}}}) {
    const Context context = Skewed(c.difficulty);
    for (auto [t, mode] : {std::pair{c.t, 0}, {57, 1}}) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(t, mode));
      Trace expected(context, mode);
      for (auto [kind, speed] : c.bullets) expected.B(kind, speed, context.heading);
      ExpectTrace(RecordCall(context, 116, t, mode), expected);
    }
  }
}

// The dropped kind cycles 147, 146, 37, 36 with the period count; the two rings come only on
// the second multiple, from a death call too only then.
TEST_F(Traces101To130, Script119CyclesItsKindAndRingsOnTheSecondMultiple) {
  struct Case {
    int difficulty, t, mode, kind;
    bool rings;
  };
  struct Shape {
    int n, offset;
    float fast, slow;
  };
  // The offset is half the spacing of a ring of n, in whole degrees: 360 / 10 = 36 gives 18, and
  // 360 / 24 = 15 gives 7, not 7.5. It sets the slow ring's bullets into the gaps of the fast one.
  const Shape shapes[] = {
      {10, 18, 2.0f, 1.6f}, {15, 12, 2.0f, 1.6f}, {24, 7, 2.0f, 1.6f}, {30, 6, 2.4f, 1.8f}};
  // The d0 rows follow t / 15 in whole numbers, modulo 4. At 135 the count is 9, and 9 % 4 = 1
  // gives 146; a death call at 57 has count 3 and gives 36, though 57 is not a multiple of 15.
  const std::vector<Case> cases = {
      {0, 15, 0, 146, false}, {0, 30, 0, 37, false}, {0, 45, 0, 36, true}, {0, 60, 0, 147, false},
      {0, 135, 0, 146, true}, {0, 57, 1, 36, false}, {0, 90, 1, 37, true}, {1, 40, 0, 147, true},
      {1, 50, 0, 146, false}, {2, 80, 0, 147, true}, {3, 30, 0, 36, true}, {3, 40, 0, 147, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    const Shape& shape = shapes[c.difficulty];
    const float aim = Aim(context);
    Trace expected(context, c.mode);
    const float angle = context.heading - DegToRad(90);
    expected.E(c.kind, context.x, context.y, angle, angle);
    if (c.rings) {
      Ring(expected, 7, shape.fast, aim, shape.n, 800);
      Ring(expected, 8, shape.slow, aim + DegToRad(shape.offset), shape.n, 800);
    }
    ExpectTrace(RecordCall(context, 119, c.t, c.mode), expected);
  }
}

// Five spawns round the reverse of the bearing; d2 a fan of 12, d3 of 16 alternating speeds from
// 2.8 at aim - 160 degrees; the spin is each bullet's own angle.
TEST_F(Traces101To130, Script120SpawnsAndAlternatingFan) {
  struct Case {
    int difficulty, t, mode;
  };
  for (const Case& c : {Case{0, 60, 0}, Case{2, 30, 0}, Case{3, 25, 0}, Case{3, 57, 1}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    Trace expected(context, c.mode);
    // The order matters and is not by angle: 140 and 160 on one side of the reverse bearing, then
    // 220 and 200 on the other, and 180 itself last.
    for (auto [kind, a] : {std::pair{38, 140}, {94, 160}, {38, 220}, {93, 200}, {39, 180}}) {
      expected.E(kind, context.x, context.y - 10, aim + DegToRad(a), aim + DegToRad(a));
    }
    if (c.difficulty == 2) {
      // The upper bound is left out, so the angles run from -120 to 100 and make 12 bullets;
      // including 120 would add a thirteenth.
      for (int a = -120; a < 120; a += 20) {
        Call& bullet = expected.B(11, 2.4f, aim + DegToRad(a));
        bullet.life = 800;
        // Copied from angleC after B has filled it in, so the spin matches the flight angle to the
        // last bit and is not computed a second time.
        bullet.spin = bullet.angleC;
      }
    }
    if (c.difficulty == 3) {
      for (int k = 0; k < 16; ++k) {
        // k 0 gives -160 and k 15 gives 140, so the fan leaves a gap between 140 and 200 degrees
        // off the bearing. Even k get the slower speed.
        const int a = 20 * k - 160;
        Call& bullet = expected.B(11, k % 2 == 0 ? 2.8f : 3.2f, aim + DegToRad(a));
        bullet.life = 800;
        bullet.spin = bullet.angleC;
      }
    }
    ExpectTrace(RecordCall(context, 120, c.t, c.mode), expected);
  }
}

TEST_F(Traces101To130, Script121SpawnTurnedByOneDraw) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 50, 0}, {3, 30, 0}, {1, 57, 1}}) {
    for (uint32_t seed : {777u, 20261213u}) {
      SCOPED_TRACE("d" + std::to_string(difficulty) + " " + At(t, mode));
      Context context = Skewed(difficulty);
      context.seed = seed;
      const float aim = Aim(context);
      Trace expected(context, mode);
      // Drawn once and used for both facing and motion. A Draw call in each argument would take
      // two values and let the angles drift apart.
      const int r = expected.Draw(-30, 30);
      expected.E(41, context.x, context.y, aim + DegToRad(r), aim + DegToRad(r));
      ExpectTrace(RecordCall(context, 121, t, mode), expected);
    }
  }
}

// Four arms of five still bullets of life 1, arm by arm, on every call whatever t.
TEST_F(Traces101To130, Script122LaysTwentyBulletsOnEveryCall) {
  struct Case {
    int difficulty, first, step;
  };
  for (const Case& c : {Case{0, 58, 8}, Case{1, 58, 8}, Case{2, 62, 12}, Case{3, 66, 16}}) {
    const Context context = Skewed(c.difficulty);
    for (auto [t, mode] : {std::pair{0, 0}, {7, 0}, {-1, 0}, {57, 1}}) {
      SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(t, mode));
      Trace expected(context, mode);
      for (int a = 0; a < 360; a += 90) {
        for (int k = 0; k < 5; ++k) {
          Call& bullet = expected.B(4, 0, context.facing);
          bullet.life = 1;
          // Distance out from the enemy along the arm: on d0 the five bullets lie at 58, 66, 74,
          // 82 and 90, on d3 at 66, 82, 98, 114 and 130. The direction of the arm is in angleD,
          // while the bullet's own angle stays the facing.
          bullet.s = F(c.first + c.step * k);
          bullet.angleD = context.facing + DegToRad(a);
        }
      }
      ExpectTrace(RecordCall(context, 122, t, mode), expected);
    }
  }
}

// Two passes, each one draw shared by its pair, and a sound per pass.
TEST_F(Traces101To130, Script123TwoPassesWithTheirOwnDraws) {
  for (uint32_t seed : {777u, 20261213u}) {
    for (auto [difficulty, t, mode] : {std::tuple{0, 10, 0}, {2, 20, 0}, {3, 57, 1}}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " d" + std::to_string(difficulty) + " " +
                   At(t, mode));
      Context context = Skewed(difficulty);
      context.seed = seed;
      Trace expected(context, mode);
      // Draw, pair and sound all belong inside the pass. Moving the sound out of the loop would
      // leave one where two are expected, and sharing r would give both pairs the same angle.
      for (int pass = 0; pass < 2; ++pass) {
        const int r = expected.Draw(-40, 40);
        const float angle = DegToRad(270 + r);
        expected.E(43, context.x + 30, context.y - 40, angle, angle);
        expected.E(43, context.x - 30, context.y - 40, angle, angle);
        expected.Se(10);
      }
      ExpectTrace(RecordCall(context, 123, t, mode), expected);
    }
  }
}

// From the right edge on the second multiple, from the left otherwise (template angles).
TEST_F(Traces101To130, Script124FeedsFromBothSides) {
  struct Case {
    int difficulty, t, mode;
    bool right;
  };
  // In mode 1 the side still follows the row's own t: on d0 a death call at 60 comes from the
  // right, being a multiple of 20, and one at 57 from the left.
  for (const Case& c :
       {Case{0, 20, 0, true}, Case{0, 10, 0, false}, Case{0, 57, 1, false}, Case{0, 60, 1, true},
        Case{1, 16, 0, true}, Case{1, 8, 0, false}, Case{2, 8, 0, true}, Case{2, 4, 0, false},
        Case{3, 6, 0, true}, Case{3, 3, 0, false}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    Context context = Skewed(c.difficulty);
    context.seed = 4242;
    Trace expected(context, c.mode);
    // Drawn before the side is chosen, so either side uses exactly one value, from 0 to 480.
    const int ey = expected.Draw(0, 480);
    if (c.right) {
      expected.E(43, 540, F(ey), DegToRad(180), DegToRad(180));
    } else {
      expected.E(43, 100, F(ey), 0, 0);
    }
    ExpectTrace(RecordCall(context, 124, c.t, c.mode), expected);
  }
}

// Two rules, numbered 1 and 2, neither with a death bypass.
TEST_F(Traces101To130, Script125EdgeFeedAndRingFromAheadOfTheEnemy) {
  struct Case {
    int difficulty, t, mode;
    int feed;  // 0 none, 1 right edge, -1 left edge
    bool ring;
  };
  struct Shape {
    int n, kind;
  };
  const Shape shapes[] = {{12, 3}, {15, 3}, {18, 3}, {24, 5}};
  // The two rules fire independently. On d0, 120 is not a multiple of 14, so the ring comes
  // without a feed; on d1, 80 sets off both, in mode 1 as well, because t itself is on both
  // periods. At 57 neither fires.
  for (const Case& c :
       {Case{0, 28, 0, 1, false}, Case{0, 14, 0, -1, false}, Case{0, 120, 0, 0, true},
        Case{0, 57, 1, 0, false}, Case{1, 80, 0, 1, true}, Case{1, 80, 1, 1, true},
        Case{2, 420, 0, 1, true}, Case{3, 120, 0, 1, true}, Case{3, 18, 0, -1, false}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    if (c.feed != 0) {
      // The draw belongs to the feed alone, so a row with only the ring takes none.
      const int ey = expected.Draw(0, 480);
      if (c.feed > 0) {
        expected.E(43, 540, F(ey), DegToRad(180), DegToRad(180));
      } else {
        expected.E(43, 100, F(ey), 0, 0);
      }
    }
    if (c.ring) {
      const auto [ox, oy] = Pt(context, 26, context.facing);
      // Must come before the spawn of kind 95, so that this spawn, the ring and the sound are
      // expected from rule 2 while the feed stays with the first rule.
      expected.Rule(2);
      expected.E(95, ox, oy, context.facing, context.facing);
      const Shape& shape = shapes[c.difficulty];
      for (int k = 0; k < shape.n; ++k) {
        // The whole-number division is exact for the four counts used, with steps of 30, 24, 20
        // and 15 degrees. A count that does not divide 360 would leave the ring unevenly closed.
        Call& bullet = expected.B(shape.kind, 1.8f, DegToRad(k * (360 / shape.n)));
        bullet.life = 800;
        bullet.ox = ox;
        bullet.oy = oy;
      }
      expected.Se(12);
    }
    ExpectTrace(RecordCall(context, 125, c.t, c.mode), expected);
  }
}

// x drawn before y; one point for the pair; only the first spawn's angle is written.
TEST_F(Traces101To130, Script126PairAtADrawnPointXFirst) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 12, 0}, {3, 4, 0}, {1, 57, 1}}) {
    SCOPED_TRACE("d" + std::to_string(difficulty) + " " + At(t, mode));
    Context context = Skewed(difficulty);
    context.seed = 99;
    Trace expected(context, mode);
    // Named locals again keep the two draws in order, and both spawns reuse them; drawing afresh
    // for the second spawn would separate the pair.
    const int ex = expected.Draw(140, 500);
    const int ey = expected.Draw(20, 460);
    expected.E(44, F(ex), F(ey), DegToRad(90), 0);
    expected.E(45, F(ex), F(ey), DegToRad(90), 0);
    expected.Se(11);
    ExpectTrace(RecordCall(context, 126, t, mode), expected);
  }
}

// A spawn on every period; on the long period (or a death call) the sound and a fan, the larger
// on every second such volley.
TEST_F(Traces101To130, Script128SpawnsAndFansOnTheLongPeriod) {
  struct Case {
    int difficulty, t, mode;
    int fan, step;  // fan 0: spawn only
    float speed;
  };
  // The larger fan needs t to be an exact multiple of twice the long period. On d3 a death call at
  // 57 gets the fan of 6 although 57 / 24 is 2, because 57 is not a multiple of 48; on d0 a death
  // call at 72 gets the larger one.
  for (const Case& c :
       {Case{0, 12, 0, 0, 0, 0}, Case{0, 24, 0, 0, 0, 0}, Case{0, 36, 0, 4, 20, 3.4f},
        Case{0, 72, 0, 5, 20, 3.4f}, Case{0, 108, 0, 4, 20, 3.4f}, Case{0, 57, 1, 4, 20, 3.4f},
        Case{0, 72, 1, 5, 20, 3.4f}, Case{1, 32, 0, 4, 20, 3.4f}, Case{1, 64, 0, 5, 20, 3.4f},
        Case{1, 40, 0, 0, 0, 0}, Case{2, 24, 0, 4, 20, 3.4f}, Case{2, 48, 0, 5, 20, 3.4f},
        Case{3, 24, 0, 6, 20, 3.8f}, Case{3, 48, 0, 9, 15, 3.8f}, Case{3, 57, 1, 6, 20, 3.8f}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    expected.E(47, context.x, context.y, context.facing, context.facing);
    if (c.fan != 0) {
      expected.Se(10);
      Fan(expected, 5, c.speed, context.facing, c.fan, c.step);
    }
    ExpectTrace(RecordCall(context, 128, c.t, c.mode), expected);
  }
  // fan 4 x 20: -30, -10, +10, +30 from the facing, in that order.
  const Recording four = RecordCall(Skewed(0), 128, 36, 0);
  // Six calls are the spawn, the sound and four bullets, which is why the fan is read from index 2
  // below.
  ASSERT_EQ(four.calls.size(), 6u);
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(four.calls[2 + j].angleC, Skewed(0).facing + DegToRad(-30 + 20 * j), kTolerance);
  }
}

// The side of the offset alternates with t mod 10; five bullets circle the centre one at 16.
TEST_F(Traces101To130, Script130CirclingGroupAlternatesItsSide) {
  struct Case {
    int difficulty, t, mode;
    bool fires;
  };
  // Mode 1 gives no bypass here: on d0 a death call at 12 is as silent as an ordinary call, and
  // one at 10 fires because 10 is on the period.
  for (const Case& c : {Case{0, 10, 0, true}, Case{0, 15, 0, true}, Case{0, 12, 1, false},
                        Case{0, 12, 0, false}, Case{0, 10, 1, true}, Case{2, 25, 0, true}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty) + " " + At(c.t, c.mode));
    Context context = Skewed(c.difficulty);
    context.seed = 31337;
    const float aim = Aim(context);
    Trace expected(context, c.mode);
    if (c.fires) {
      const bool even = c.t % 10 == 0;
      const int r = expected.Draw(10, 60);
      const float centre = even ? aim + DegToRad(r) : aim - DegToRad(r);
      // The turn has the opposite sign to the offset: at t 10 the group starts at aim + r and
      // turns by -0.006, at t 15 it starts at aim - r and turns by +0.006.
      const float turn = even ? -0.006f : 0.006f;
      for (int a = 0; a < 360; a += 72) {
        Call& bullet = expected.B(8, 4.4f, centre);
        bullet.life = 800;
        bullet.s = 16;
        bullet.angleD = DegToRad(a);
        bullet.turnC = turn;
        bullet.turnD = 0.02f;
      }
      // The middle bullet comes last and shares the centre angle and turnC, so it keeps to the
      // group's path. It sets no s, angleD or turnD, since it does not circle.
      Call& middle = expected.B(10, 4.4f, centre);
      middle.life = 800;
      middle.turnC = turn;
    }
    ExpectTrace(RecordCall(context, 130, c.t, c.mode), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(3), 130, 10, 0).calls.empty()) << "no d3";
}

// 115 has no rules on any difficulty, whatever t, in either mode.
TEST_F(Traces101To130, Script115IsSilent) {
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (auto [t, mode] : {std::pair{0, 0}, {1, 0}, {60, 0}, {57, 1}}) {
      // An empty recording is the whole expectation, so no Trace is built, and the row's label
      // goes into the failure message directly.
      EXPECT_TRUE(RecordCall(Skewed(difficulty), 115, t, mode).calls.empty())
          << "d" << difficulty << " " << At(t, mode);
    }
  }
}

}  // namespace
