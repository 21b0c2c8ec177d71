// Hand traces of enemy scripts 1-21: every argument of every call, in order, with the expected
// values computed here from each rule's own expressions.
#include <gtest/gtest.h>

#include "census_kit.h"
#include "trace_kit.h"

namespace {

using script_trace::Aim;
using script_trace::Call;
using script_trace::Context;
using script_trace::ExpectTrace;
using script_trace::Pt;
using script_trace::RecordCall;
using script_trace::Skewed;
using script_trace::Trace;

// The aim the default context must give, so script 2's enemy angles can be written as literals.
constexpr float kHalfPi = 1.5707964f;

using Traces001To021 = script_census::RangeTest<1, 21>;

// A death call is expected to fire at t 57 just as a live call fires at 80. The two traces differ
// only in the bullet's owner, which Trace sets to -1 for mode 1.
TEST_F(Traces001To021, Script1AimsOnItsPeriodAndFromADeathCall) {
  const Context context = Skewed(0);
  const float aim = Aim(context);
  for (int mode = 0; mode <= 1; ++mode) {
    Trace expected(context, mode);
    expected.B(1, 2.9f, aim);
    ExpectTrace(RecordCall(context, 1, mode == 0 ? 80 : 57, mode), expected);
  }
  // A live call off the period must record nothing at all, which shows that the shot at t 57 above
  // comes from the death mode and not from the timer.
  EXPECT_TRUE(RecordCall(context, 1, 41, 0).calls.empty());

  // Skewed changes only the difficulty, so the aim computed for difficulty 0 still holds here.
  const Context d1 = Skewed(1);
  for (int mode = 0; mode <= 1; ++mode) {
    Trace expected(d1, mode);
    // Offsets stand in the order the script fires them, centre first. ExpectTrace pairs calls by
    // index, so sorting this list would fail even though the same three bullets appear.
    for (int a : {0, -20, 20}) expected.B(1, 3.1f, aim + DegToRad(a));
    ExpectTrace(RecordCall(d1, 1, mode == 0 ? 40 : 57, mode), expected);
  }
}

TEST_F(Traces001To021, Script2D1EscortsThenAimedShotsFromSlot12) {
  // Slot 12 is marked occupied in the trace from the start, so the two escorts are expected to
  // land in slots 10 and 11.
  Context context;
  context.difficulty = 1;
  context.slot = 12;
  const float aim = Aim(context);
  // Guards the literals below: if the default context placed the player elsewhere, the test stops
  // here instead of reporting a confusing mismatch in the escorts' angles.
  ASSERT_NEAR(aim, kHalfPi, 1e-6f);
  Trace expected(context, 0);
  expected.E(12, 320, 120, kHalfPi, kHalfPi - 0.4f);
  expected.E(12, 320, 120, kHalfPi, kHalfPi + 0.4f);
  for (int a : {-10, 10}) expected.B(1, 3.0f, aim + DegToRad(a));
  expected.B(3, 3.4f, aim);
  ExpectTrace(RecordCall(context, 2, 40, 0), expected);
}

TEST_F(Traces001To021, Script2D3TakesTheThreeEscortsOfD2) {
  // Facing is 1.2 and the aim about 1.16 in this context, a gap far above the tolerance, so an
  // escort sent along the facing instead of the aim would fail.
  const Context context = Skewed(3);
  const float aim = Aim(context);
  Trace expected(context, 0);
  expected.E(12, context.x, context.y, aim, aim - 0.4f);
  expected.E(12, context.x, context.y, aim, aim + 0.4f);
  expected.E(12, context.x, context.y, aim, aim);
  for (int a : {-10, 10, -20, 20}) expected.B(1, 3.4f, aim + DegToRad(a));
  expected.B(3, 3.8f, aim);
  ExpectTrace(RecordCall(context, 2, 70, 0), expected);
}

// Draw must come directly before the bullet that uses it, because each pushed call stores the
// number of draws made so far. At difficulty 0 the scattered bullets carry 1, 2, 3 and 4, and the
// ten ring bullets all carry 4.
TEST_F(Traces001To021, Script3DrawsBeforeEachScatteredBulletThenRings) {
  for (int difficulty : {0, 1}) {
    const Context context = Skewed(difficulty);
    const float aim = Aim(context);
    Trace expected(context, 0);
    if (difficulty == 0) {
      // Only the first entry names std::pair; the list's element type is deduced from it and the
      // bare braces convert to it.
      for (auto [kind, v] : {std::pair{4, 2.8f}, {4, 2.7f}, {6, 3.9f}, {6, 3.0f}}) {
        // Draw reseeds the generator and replays the earlier ranges before returning the new
        // value, so the ranges must be asked for in the script's order. The result is in whole
        // degrees and is added to the facing, not to the aim.
        const int r = expected.Draw(-10, 10);
        expected.B(kind, v, context.facing + DegToRad(r));
      }
      for (int k = 0; k < 10; ++k) {
        // The ring's spin equals its flight angle. B returns a reference into the trace's vector,
        // so the field is set at once, before the next push can move the storage.
        expected.B(11, 2.4f, aim + DegToRad(k * 36)).spin = aim + DegToRad(k * 36);
      }
    } else {
      // Difficulty 1 draws from -15..15 for the first three bullets and from -10..10 for the next
      // three, six draws in all before the ring.
      for (float v : {2.8f, 2.7f, 2.6f}) {
        const int r = expected.Draw(-15, 15);
        expected.B(4, v, context.facing + DegToRad(r));
      }
      for (float v : {3.9f, 3.0f, 3.1f}) {
        const int r = expected.Draw(-10, 10);
        expected.B(6, v, context.facing + DegToRad(r));
      }
      for (int k = 0; k < 18; ++k) {
        expected.B(11, 2.4f, aim + DegToRad(k * 20)).spin = aim + DegToRad(k * 20);
      }
    }
    SCOPED_TRACE(difficulty);
    ExpectTrace(RecordCall(context, 3, 40, 0), expected);
  }
}

TEST_F(Traces001To021, Script4RingsAtThePlayerAndHalfAStepAside) {
  const Context context = Skewed(0);
  const float aim = Aim(context);
  Trace expected(context, 0);
  for (int k = 0; k < 4; ++k) expected.B(2, 2.2f, aim + DegToRad(90 * k));
  // The second ring sits 45 degrees off, midway between the bullets of the first. Angles are
  // compared as plain numbers, so one that differs by a full turn counts as a mismatch.
  for (int k = 0; k < 4; ++k) expected.B(4, 1.8f, aim + DegToRad(45) + DegToRad(90 * k));
  ExpectTrace(RecordCall(context, 4, 100, 0), expected);
}

// Each arm's four bullets turn one way on multiples of 60 and the other way otherwise, also
// from a death call (t 45).
TEST_F(Traces001To021, Script5D2ArmsTurnByTheTimer) {
  const Context context = Skewed(2);
  struct Case {
    int t;
    int mode;
    // Direction of the arm's turn: 1 adds 2 degrees per bullet, -1 subtracts them.
    int sign;
  };
  // 90 is a multiple of 30 but not of 60, so it pins the turn to 60. The death call at 45 takes
  // the same negative branch.
  for (const Case& c : {Case{60, 0, 1}, Case{30, 0, -1}, Case{90, 0, -1}, Case{45, 1, -1}}) {
    SCOPED_TRACE("t " + std::to_string(c.t) + " mode " + std::to_string(c.mode));
    Trace expected(context, c.mode);
    for (int a = 0; a < 360; a += 15) {
      for (int k = 0; k < 4; ++k) {
        // The arms start from angle zero, not from the aim. For a = 15 and k = 3 the angle is 21
        // degrees with sign 1 and 9 degrees with sign -1, at speed 3.55; the k = 0 bullet is the
        // same either way.
        const float angle = DegToRad(a + c.sign * 2 * k);
        expected.B(11, 4.0f - 0.15f * static_cast<float>(k), angle).spin = angle;
      }
    }
    ExpectTrace(RecordCall(context, 5, c.t, c.mode), expected);
  }
}

TEST_F(Traces001To021, Script5D0RingFromAngleZero) {
  const Context context = Skewed(0);
  Trace expected(context, 0);
  // Both the aim and the facing are non-zero here, so a ring started from either of them would
  // fail.
  for (int k = 0; k < 18; ++k) expected.B(11, 2.8f, DegToRad(20 * k)).spin = DegToRad(20 * k);
  ExpectTrace(RecordCall(context, 5, 30, 0), expected);
}

TEST_F(Traces001To021, Script6D3InclusiveLoops) {
  const Context context = Skewed(3);
  const float aim = Aim(context);
  Trace expected(context, 0);
  // Both ends of the loops count: five bullets from -20 to 20, then seven from -60 to 60. An
  // exclusive upper bound would give four and six and fail on the number of calls.
  for (int a = -20; a <= 20; a += 10) expected.B(3, 3.2f, aim + DegToRad(a));
  for (int a = -60; a <= 60; a += 20) expected.B(1, 2.4f, aim + DegToRad(a));
  expected.B(5, 4.2f, aim);
  ExpectTrace(RecordCall(context, 6, 50, 0), expected);
}

TEST_F(Traces001To021, Script7KindFollowsTheSlotsParity) {
  for (int difficulty : {0, 2}) {
    for (int slot : {12, 13}) {
      SCOPED_TRACE("d" + std::to_string(difficulty) + " slot " + std::to_string(slot));
      Context context = Skewed(difficulty);
      context.slot = slot;
      Trace expected(context, 0);
      if (difficulty == 0) {
        for (int k = 0; k < 3; ++k) {
          // Slot 12 gives kind 2 and slot 13 gives kind 1. The bullets share one angle, the
          // facing, and differ only in speed: 2.0, 1.9, 1.8.
          expected.B(2 - slot % 2, 2.0f - 0.1f * static_cast<float>(k), context.facing);
        }
      } else {
        for (int k = 0; k < 5; ++k) {
          expected.B(2 - slot % 2, 2.8f - 0.1f * static_cast<float>(k), context.facing);
        }
        // The side offset is 0.05 radians, not degrees, with the lower angle fired first.
        expected.B(4 - slot % 2, 2.6f, context.facing - 0.05f);
        expected.B(4 - slot % 2, 2.6f, context.facing + 0.05f);
      }
      ExpectTrace(RecordCall(context, 7, 6, 0), expected);
    }
  }
}

TEST_F(Traces001To021, Script9D3EscortsFanOutThenShots) {
  const Context context = Skewed(3);
  const float aim = Aim(context);
  Trace expected(context, 0);
  for (int b : {0, -20, 20}) {
    // The same offset goes into both angles of the spawn, unlike script 2's escorts, which share
    // one theta and differ only in mu.
    expected.E(11, context.x, context.y, aim + DegToRad(b), aim + DegToRad(b));
  }
  for (int a : {0, -10, 10, -20, 20, -30, 30}) expected.B(1, 2.6f, aim + DegToRad(a));
  ExpectTrace(RecordCall(context, 9, 30, 0), expected);
}

TEST_F(Traces001To021, Script10D1EscortsBesideTheEnemy) {
  const Context context = Skewed(1);
  const float aim = Aim(context);
  Trace expected(context, 0);
  // The spawn points lie 15 from the enemy, one radian to either side of its facing, while the
  // escorts' angles are the aim. With facing 1.2 the directions are 2.2 and 0.2, so the points are
  // about (291.2, 162.1) and (314.7, 153.0). The facing is widened first so the sum is made in
  // double.
  const auto [x1, y1] = Pt(context, 15, static_cast<double>(context.facing) + 1.0);
  const auto [x2, y2] = Pt(context, 15, static_cast<double>(context.facing) - 1.0);
  expected.E(12, x1, y1, aim, aim);
  expected.E(12, x2, y2, aim, aim);
  for (int a : {-15, 15}) expected.B(4, 3.0f, aim + DegToRad(a));
  ExpectTrace(RecordCall(context, 10, 40, 0), expected);
}

TEST_F(Traces001To021, Script11TurnsItsEnemiesBackAndSounds) {
  for (int difficulty : {0, 2}) {
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    // The two enemies leave 0.3 radians to either side of straight back: 3.1415927 - 0.3 here and
    // 3.1415927 + 0.3, written as one constant, below. The sound must follow both spawns.
    const float first = context.facing + 3.1415927f - 0.3f;
    const float second = context.facing + 3.4415927f;
    expected.E(13, context.x, context.y, first, first);
    expected.E(13, context.x, context.y, second, second);
    expected.Se(10);
    SCOPED_TRACE(difficulty);
    ExpectTrace(RecordCall(context, 11, difficulty == 0 ? 80 : 50, 0), expected);
  }
}

TEST_F(Traces001To021, Script12D0WholeDegreesAddedToTheFacing) {
  const Context context = Skewed(0);
  Trace expected(context, 0);
  // The two angles differ: theta is half a turn from the facing, mu only 150 degrees, so swapping
  // the arguments would show.
  expected.E(53, context.x, context.y, context.facing + DegToRad(180),
             context.facing + DegToRad(150));
  ExpectTrace(RecordCall(context, 12, 30, 0), expected);
}

// Five enemies on every call, a behaviour call at any t as well as a death call.
TEST_F(Traces001To021, Script13SpawnsOnEveryCall) {
  const Context context = Skewed(0);
  for (auto [t, mode] : {std::pair{1, 0}, {7, 0}, {57, 1}}) {
    Trace expected(context, mode);
    // Angles are absolute: 0, 72, 144, 216 and 288 degrees. An enemy call's owner is not compared,
    // so the live and death traces expect the same five spawns.
    for (int a = 0; a < 360; a += 72) {
      expected.E(14, context.x, context.y, DegToRad(a), DegToRad(a));
    }
    SCOPED_TRACE(t);
    ExpectTrace(RecordCall(context, 13, t, mode), expected);
  }
}

// Script 14's pieces, each in the order its rule writes it.
void AddEscortFan(Trace& trace, const Context& context, std::initializer_list<int> offsets) {
  for (int a : offsets) {
    // The offset is taken around the direction opposite the facing. For an offset of 30 the angle
    // is about 1.2 + 0.52 + 3.14 = 4.87, used for both theta and mu.
    const float angle = context.facing + DegToRad(a) + 3.1415927f;
    trace.E(54, context.x, context.y, angle, angle);
  }
}

// Builds 72 bullets: nine arms of four turning forward, then nine arms of four turning back from
// their own start angle. The caller picks the rule number first, since the same pattern belongs to
// different rules on different difficulties.
void AddSpirals(Trace& trace, int kind, float speed, int turn, int secondStart, float aim) {
  for (int a = 0; a < 360; a += 40) {
    // With turn 2 the first arm is at 0, 2, 4 and 6 degrees from the aim, with timers 0, -1, -2
    // and -3.
    for (int k = 0; k < 4; ++k) trace.B(kind, speed, aim + DegToRad(a + turn * k)).timer = -k;
  }
  for (int j = 0; j < 9; ++j) {
    // With secondStart -16 and turn 2 the first backward arm is at -16, -18, -20 and -22 degrees,
    // with timers -8 to -11.
    const int a = 40 * j + secondStart;
    for (int k = 0; k < 4; ++k) {
      trace.B(kind, speed, aim + DegToRad(a - turn * k)).timer = -8 - k;
    }
  }
}

// Fifteen bullets in five groups of three: an outer pair of mirrored groups at 3, 4 and 5 degrees,
// an inner pair at 1, 2 and 3, and one straight at the player. Within a group the speed drops with
// k. Difficulty 0 expects this cluster too, under rule 3 instead of rule 1.
void AddD1Cluster(Trace& trace, float aim) {
  for (int k = 0; k < 3; ++k)
    trace.B(2, 4.4f - 0.6f * static_cast<float>(k), aim + DegToRad(3 + k));
  for (int k = 0; k < 3; ++k)
    trace.B(2, 4.4f - 0.6f * static_cast<float>(k), aim - DegToRad(3 + k));
  for (int k = 0; k < 3; ++k)
    trace.B(4, 5.0f - 0.4f * static_cast<float>(k), aim + DegToRad(1 + k));
  for (int k = 0; k < 3; ++k)
    trace.B(4, 5.0f - 0.4f * static_cast<float>(k), aim - DegToRad(1 + k));
  for (int k = 0; k < 3; ++k) trace.B(6, 5.0f - 0.6f * static_cast<float>(k), aim);
}

TEST_F(Traces001To021, Script14D0CyclesFanSpiralsAndCluster) {
  const Context context = Skewed(0);
  const float aim = Aim(context);
  {
    SCOPED_TRACE("t 80");
    Trace expected(context, 0);
    // Rule stamps only the calls pushed after it, so it must precede each block. A new Trace
    // starts at rule 1, which is why the fan at t 160 sets none.
    expected.Rule(2);
    AddSpirals(expected, 1, 2.0f, 1, -20, aim);
    expected.Rule(4);
    AddSpirals(expected, 3, 2.4f, 2, -16, aim);
    ExpectTrace(RecordCall(context, 14, 80, 0), expected);
  }
  {
    SCOPED_TRACE("t 160");
    Trace expected(context, 0);
    AddEscortFan(expected, context, {30, 20, 10, -10, -20, -30});
    ExpectTrace(RecordCall(context, 14, 160, 0), expected);
  }
  {
    SCOPED_TRACE("t 240");
    Trace expected(context, 0);
    expected.Rule(2);
    AddSpirals(expected, 1, 2.0f, 1, -20, aim);
    expected.Rule(3);
    AddD1Cluster(expected, aim);
    ExpectTrace(RecordCall(context, 14, 240, 0), expected);
  }
  // ExpectTrace is not used for the silent death call, so the random draws are checked separately:
  // the script must neither emit nor consume a random number.
  EXPECT_TRUE(RecordCall(context, 14, 57, 1).calls.empty());
  EXPECT_TRUE(RecordCall(context, 14, 57, 1).draws == 0);
}

TEST_F(Traces001To021, Script14D1ClusterGoesFirst) {
  const Context context = Skewed(1);
  const float aim = Aim(context);
  {
    SCOPED_TRACE("t 480");
    // The cluster is rule 1 on this difficulty, the fan rule 2 and the spirals rule 3, so the
    // numbers cannot be copied from the difficulty 0 test.
    Trace expected(context, 0);
    AddD1Cluster(expected, aim);
    ExpectTrace(RecordCall(context, 14, 480, 0), expected);
  }
  {
    SCOPED_TRACE("t 320");
    Trace expected(context, 0);
    expected.Rule(2);
    AddEscortFan(expected, context, {30, 20, 10, -10, -20, -30});
    ExpectTrace(RecordCall(context, 14, 320, 0), expected);
  }
  {
    SCOPED_TRACE("t 400");
    Trace expected(context, 0);
    expected.Rule(3);
    AddSpirals(expected, 3, 2.4f, 2, -16, aim);
    ExpectTrace(RecordCall(context, 14, 400, 0), expected);
  }
}

TEST_F(Traces001To021, Script14D2WiderFanAndSteeperSpirals) {
  const Context context = Skewed(2);
  const float aim = Aim(context);
  {
    SCOPED_TRACE("t 120");
    Trace expected(context, 0);
    expected.Rule(2);
    AddEscortFan(expected, context, {40, 30, 20, 10, -10, -20, -30, -40});
    ExpectTrace(RecordCall(context, 14, 120, 0), expected);
  }
  {
    SCOPED_TRACE("t 60");
    Trace expected(context, 0);
    expected.Rule(3);
    // Turn 4 makes the first forward arm 0, 4, 8 and 12 degrees and the first backward arm -10,
    // -14, -18 and -22.
    AddSpirals(expected, 5, 2.6f, 4, -10, aim);
    ExpectTrace(RecordCall(context, 14, 60, 0), expected);
  }
}

// E with neither angle written passes 0.0 for both.
TEST_F(Traces001To021, Script15SpawnsWithZeroAngles) {
  const Context context = Skewed(3);
  Trace expected(context, 0);
  expected.E(15, context.x, context.y, 0.0f, 0.0f);
  ExpectTrace(RecordCall(context, 15, 45, 0), expected);
}

TEST_F(Traces001To021, Script16D0EscortThenDelayedRing) {
  const Context context = Skewed(0);
  const float aim = Aim(context);
  struct Case {
    int t;
    int mode;
    // Whether the ring is expected along with the escort.
    bool ring;
  };
  // The escort appears in a death call at any of these times, but the ring keeps to its period
  // even then: absent at t 57, present at 240.
  for (const Case& c : {Case{120, 0, true}, Case{57, 1, false}, Case{240, 1, true}}) {
    SCOPED_TRACE("t " + std::to_string(c.t) + " mode " + std::to_string(c.mode));
    Trace expected(context, c.mode);
    expected.E(19, context.x, context.y, context.facing, context.facing);
    if (c.ring) {
      expected.Rule(2);
      for (int k = 0; k < 6; ++k) {
        Call& bullet = expected.B(1, 2.0f, aim + DegToRad(60 * k));
        // Replaces the life of 400 that B fills in.
        bullet.life = 500;
        bullet.timer = -2;
      }
    }
    ExpectTrace(RecordCall(context, 16, c.t, c.mode), expected);
  }
}

// The ring's guard carries the escort's death bypass, so while alive it needs both periods.
TEST_F(Traces001To021, Script16D1RingNeedsBothPeriodsWhileAlive) {
  const Context context = Skewed(1);
  const float aim = Aim(context);
  EXPECT_TRUE(RecordCall(context, 16, 90, 0).calls.empty());
  // 450 is the least common multiple of 75 and 90, so a live call there meets both periods. At t
  // 90 the live call above is silent, while the death call gives escort and ring.
  for (auto [t, mode] : {std::pair{450, 0}, {90, 1}}) {
    SCOPED_TRACE(t);
    Trace expected(context, mode);
    expected.E(19, context.x, context.y, context.facing, context.facing);
    expected.Rule(2);
    for (int k = 0; k < 9; ++k) {
      Call& bullet = expected.B(1, 2.0f, aim + DegToRad(40 * k));
      bullet.life = 500;
      bullet.timer = -2;
    }
    ExpectTrace(RecordCall(context, 16, t, mode), expected);
  }
  Trace escortOnly(context, 0);
  escortOnly.E(19, context.x, context.y, context.facing, context.facing);
  ExpectTrace(RecordCall(context, 16, 75, 0), escortOnly);
}

TEST_F(Traces001To021, Script18D2OneDrawScattersTheFacing) {
  const Context context = Skewed(2);
  Trace expected(context, 0);
  // The draw count is compared as well, so a script that drew a second, unused number would fail.
  const int r = expected.Draw(-15, 15);
  expected.B(4, 2.2f, context.facing + DegToRad(r));
  ExpectTrace(RecordCall(context, 18, 50, 0), expected);
}

TEST_F(Traces001To021, Script19RingThenArmsWithSideBullets) {
  for (int difficulty : {0, 3}) {
    SCOPED_TRACE(difficulty);
    const Context context = Skewed(difficulty);
    const float aim = Aim(context);
    Trace expected(context, 0);
    const int ring = difficulty == 0 ? 18 : 24;
    // The ring comes first and starts from angle zero, while the arms start from the aim. 360
    // divides evenly by 18 and by 24, so the integer step is exactly 20 or 15 degrees.
    for (int k = 0; k < ring; ++k) expected.B(7, 2.5f, DegToRad(k * (360 / ring)));
    for (int a = 0; a < 360; a += 72) {
      expected.B(5, 3.0f, aim + DegToRad(a));
      if (difficulty == 0) {
        // All bullets of one side precede the other side: 3 and 6 degrees at speeds 2.2 and 1.6,
        // then the mirror image. Interleaving the sides would break the order.
        for (int k = 0; k < 2; ++k) {
          expected.B(8, 2.2f - 0.6f * static_cast<float>(k),
                     aim + DegToRad(a) + DegToRad(3 + 3 * k));
        }
        for (int k = 0; k < 2; ++k) {
          expected.B(8, 2.2f - 0.6f * static_cast<float>(k),
                     aim + DegToRad(a) - DegToRad(3 + 3 * k));
        }
      } else {
        // Three per side here: 5, 10 and 15 degrees at speeds 2.4, 2.0 and 1.6.
        for (int k = 0; k < 3; ++k) {
          expected.B(8, 2.4f - 0.4f * static_cast<float>(k),
                     aim + DegToRad(a) + DegToRad(5 + 5 * k));
        }
        for (int k = 0; k < 3; ++k) {
          expected.B(8, 2.4f - 0.4f * static_cast<float>(k),
                     aim + DegToRad(a) - DegToRad(5 + 5 * k));
        }
      }
    }
    ExpectTrace(RecordCall(context, 19, difficulty == 0 ? 60 : 50, 0), expected);
  }
}

// No death bypass: a death call fires only on the frames of the period.
TEST_F(Traces001To021, Script20EffectOnlyOnItsPeriod) {
  const Context context = Skewed(0);
  for (auto [t, mode] : {std::pair{6, 0}, {12, 1}}) {
    Trace expected(context, mode);
    expected.Fx(13, context.x, context.y, 0.0f, 0);
    SCOPED_TRACE(t);
    ExpectTrace(RecordCall(context, 20, t, mode), expected);
  }
  EXPECT_TRUE(RecordCall(context, 20, 7, 0).calls.empty());
  // The death call off the period is the telling case: scripts with a death bypass, such as script
  // 1, do fire at t 57.
  EXPECT_TRUE(RecordCall(context, 20, 57, 1).calls.empty());
}

TEST_F(Traces001To021, Script21SpawnsOnEveryCall) {
  const Context context = Skewed(2);
  // Neither t 1 nor t 57 suggests a period, and both modes must give the same single spawn with
  // zero angles.
  for (auto [t, mode] : {std::pair{1, 0}, {57, 1}}) {
    Trace expected(context, mode);
    expected.E(55, context.x, context.y, 0.0f, 0.0f);
    SCOPED_TRACE(t);
    ExpectTrace(RecordCall(context, 21, t, mode), expected);
  }
}

}  // namespace
