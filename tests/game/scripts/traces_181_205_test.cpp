// Hand traces of enemy scripts 181-205: every argument of every call, in order, with the expected
// values computed here from each rule's own expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "census_kit.h"
#include "trace_kit.h"

namespace {

using namespace script_trace;

// Pi / 2 in radians, written out as a float. The expectations for 184, 192 and 201 use it, while
// other tests reach the same angle through DegToRad(90).
constexpr float kRightAngle = 1.5707964f;

// Label for SCOPED_TRACE, so that a failure inside a table loop names its row: difficulty 0, t 40,
// mode 0 gives "d0 t 40 mode 0".
std::string At(int difficulty, int t, int mode) {
  return "d" + std::to_string(difficulty) + " t " + std::to_string(t) + " mode " +
         std::to_string(mode);
}

using Traces181To205 = script_census::RangeTest<181, 205>;

// ring n of bullets along base + k (360 / n) degrees whose spin is their own direction.
void SpinRing(Trace& expected, int kind, float speed, float base, int n, int life = 400) {
  // 360 / n is an integer division, so a ring closes evenly when n divides 360. The counts passed
  // in do: 9 gives steps of 40 degrees and 20 gives steps of 18. A count such as 7 would step by
  // 51 and leave a wider last gap.
  for (int k = 0; k < n; ++k) {
    // B returns a reference to the call it has just added, so the fields set below change the
    // expectation in place. The reference is finished with before the next pass adds another call.
    Call& bullet = expected.B(kind, speed, base + DegToRad(k * (360 / n)));
    bullet.life = life;
    // Copied from the finished call rather than computed again, so spin and direction hold the
    // same float.
    bullet.spin = bullet.angleC;
  }
}

// A write into an enemy record, kept in order with the calls: "-> step := S" on a slot that
// SpawnEnemy just returned, or a [slot N] step or hit-point write.
void Write(Trace& expected, CallKind kind, int slot, int value) {
  // Se(0) serves to append an entry at the right place in the order. Its kind is then replaced, so
  // the entry stands for a write and not for a sound.
  Call& call = expected.Se(0);
  call.kind = kind;
  call.targetSlot = slot;
  call.value = value;
}

// E … slot=N: the spawn asks for slot N and lands there.
void SpawnInto(Trace& expected, int slot, int kind, float x, float y, float theta, float mu) {
  // Both slot fields are overwritten because this spawn names its slot. Spawns added with plain E
  // keep the slot the trace gives them, which script 198 relies on.
  Call& call = expected.E(kind, x, y, theta, mu);
  call.slotArg = slot;
  call.returnedSlot = slot;
}

// The point (cx + rx cos a, cy + ry sin a) for a whole number of degrees a, in double.
std::pair<float, float> OnEllipse(double cx, double cy, double rx, double ry, int degrees) {
  // The cast to float comes last, after the sum. Example: centre (320, 200), radii 200 and 40, 300
  // degrees gives x = 320 + 200 * 0.5 = 420 and y = 200 - 40 * 0.866 = about 165.4.
  const double a = DegToRad(degrees);
  return {static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a))};
}

// --- Alternating rings -----------------------------------------------------------------------

// 181 and 182: a spawn along the heading on the period, then the ring of the current
// hundred-frame half when t is on its multiple.
TEST_F(Traces181To205, Scripts181And182AlternateTheirRingsByHundreds) {
  // One row is one call of one script. The spawn and the ring have separate conditions, so a row
  // can expect both, the spawn alone, or nothing.
  struct Case {
    int baseId, difficulty, t, mode;
    int spawnKind;  // 0: the call is off the period and does nothing
    int n, kind;    // n 0: no ring
    float speed;
  };
  // On difficulty 0, script 181 fires its ring of 4 at t 40 and its ring of 9 at t 160; 182 has
  // them the other way round. The halves repeat, so t 200 counts as the first half again. Mode 1
  // lifts the period for the spawn but not for the ring: t 41 in mode 1 spawns without a ring, t
  // 42 in mode 0 does nothing, and t 40 in mode 1 still gives both.
  const std::vector<Case> cases = {
      {181, 0, 40, 0, 132, 4, 11, 2.2f},   {181, 0, 108, 0, 132, 0, 0, 0},
      {181, 0, 160, 0, 132, 9, 5, 2.2f},   {181, 0, 41, 1, 132, 0, 0, 0},
      {181, 0, 40, 1, 132, 4, 11, 2.2f},   {181, 0, 42, 0, 0, 0, 0, 0},
      {182, 0, 40, 0, 132, 9, 5, 2.2f},    {182, 0, 108, 0, 132, 0, 0, 0},
      {182, 0, 160, 0, 132, 4, 11, 2.2f},  {182, 0, 41, 1, 132, 0, 0, 0},
      {181, 1, 200, 0, 132, 9, 11, 2.2f},  {182, 1, 120, 0, 133, 9, 11, 2.2f},
      {182, 1, 20, 0, 133, 12, 5, 2.2f},   {181, 2, 207, 0, 132, 18, 11, 2.4f},
      {181, 2, 200, 0, 0, 0, 0, 0},        {182, 2, 18, 0, 133, 18, 5, 2.4f},
      {182, 2, 108, 0, 133, 18, 11, 2.4f}, {181, 3, 16, 0, 132, 20, 13, 2.6f},
      {181, 3, 112, 0, 132, 20, 5, 2.6f},  {182, 3, 112, 0, 133, 20, 13, 2.6f},
      {182, 3, 57, 1, 133, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("script " + std::to_string(c.baseId) + " " + At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    // With spawnKind 0 and n 0 the expected trace stays empty, so the comparison then demands that
    // the script makes no call.
    if (c.spawnKind != 0) {
      expected.E(c.spawnKind, context.x, context.y, context.heading, context.heading);
    }
    if (c.n != 0) SpinRing(expected, c.kind, c.speed, context.heading, c.n);
    ExpectTrace(RecordCall(context, c.baseId, c.t, c.mode), expected);
  }
}

// --- The beam --------------------------------------------------------------------------------

void Expect183(Trace& expected, const Context& c, int t) {
  // Builds the expected calls of script 183 for one t: a charge sprite before t 30, then a sprite
  // that switches between two kinds on even and odd frames plus a row of bullets. Both sprites sit
  // 230 units along the facing. Mode and difficulty are not parameters because the expected calls
  // do not depend on them.
  const auto [cx, cy] = Pt(c, 230, c.facing);
  if (t < 30) {
    expected.E(134, cx, cy, c.facing, c.facing);
  } else {
    expected.E(t % 2 == 0 ? 135 : 136, cx, cy, c.facing, c.facing);
    // The range is half open, so k runs from -20 to 19 and gives 40 bullets. The pass with k 0
    // lies at 260 units, not at the sprite's 230.
    for (int k = -20; k < 20; ++k) {
      Call& bullet = expected.B(21, 0, 0);
      // Speed 0 and life 1 describe a row that stands still and is laid down anew by each call
      // from t 30 on.
      bullet.life = 1;
      const auto [ox, oy] = Pt(c, 260 + 12 * k, c.facing);
      bullet.ox = ox;
      bullet.oy = oy;
    }
  }
  // Appended after the sprite because the order of calls is part of the comparison. Rule(2) marks
  // the sound as coming from the script's second rule; entries added without it belong to the
  // first.
  if (t == 10) expected.Rule(2).Se(14);
}

TEST_F(Traces181To205, Script183ChargesSoundsAtTenAndFiresItsRowFromThirty) {
  struct Case {
    int difficulty, t, mode;
  };
  // The rows 29, 30 and 31 straddle the change from charge to beam and cover both sprite kinds.
  // The mode 1 rows and the higher difficulties show that neither changes the result.
  const std::vector<Case> cases = {{0, 1, 0},  {0, 10, 0}, {0, 29, 0}, {0, 30, 0}, {0, 31, 0},
                                   {0, 57, 1}, {0, 10, 1}, {3, 10, 0}, {2, 44, 0}, {1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    Expect183(expected, context, c.t);
    ExpectTrace(RecordCall(context, 183, c.t, c.mode), expected);
  }

  // From t 30: the sprite and 40 bullets from 20 to 488 units out, 12 apart; no sound.
  const Context context = Skewed(0);
  const Recording beam = RecordCall(context, 183, 30, 0);
  // ASSERT rather than EXPECT, since the checks below index up to calls[40] and a shorter
  // recording would be read past its end. 41 is one sprite plus 40 bullets.
  ASSERT_EQ(beam.calls.size(), 41u);
  // Measures distance back from the recorded coordinates, so the spacing of the row is checked
  // without going through Pt, which built the expectation above.
  auto out = [&](const Call& call) {
    return std::hypot(static_cast<double>(call.ox) - context.x,
                      static_cast<double>(call.oy) - context.y);
  };
  EXPECT_NEAR(out(beam.calls[1]), 20.0, 1e-3);
  EXPECT_NEAR(out(beam.calls[2]) - out(beam.calls[1]), 12.0, 1e-3);
  EXPECT_NEAR(out(beam.calls[40]), 488.0, 1e-3);
  // The sound comes twenty frames before the row, and only then.
  const Recording sound = RecordCall(context, 183, 10, 0);
  ASSERT_EQ(sound.calls.size(), 2u);
  EXPECT_EQ(sound.calls[1].kind, CallKind::kSound);
  // One frame later the sprite alone is left.
  EXPECT_EQ(RecordCall(context, 183, 11, 0).calls.size(), 1u);
}

// --- Fixed and circling spawns ---------------------------------------------------------------

TEST_F(Traces181To205, Scripts184And185PlaceTheirSpawnsAtFixedPoints) {
  const Context context = Skewed(0);
  {
    // Both spawns come before both effects; pairing each spawn with its effect would be a
    // different order and fail.
    Trace expected(context, 0);
    expected.E(137, 290, 100, kRightAngle, kRightAngle);
    expected.E(137, 340, 100, kRightAngle, kRightAngle);
    expected.Fx(4, 290, 100);
    expected.Fx(4, 340, 100);
    ExpectTrace(RecordCall(context, 184, 90, 0), expected);
    EXPECT_TRUE(RecordCall(context, 184, 89, 0).calls.empty());
  }
  // loop a = first..end step s: the end itself is left out (190 on d1 and d2, 165 on d3).
  struct Case {
    int difficulty, first, end, step;
  };
  for (const Case& c :
       std::vector<Case>{{0, 30, 180, 30}, {1, 15, 190, 25}, {2, 10, 190, 20}, {3, 30, 165, 15}}) {
    SCOPED_TRACE("185 d" + std::to_string(c.difficulty));
    const Context skewed = Skewed(c.difficulty);
    Trace expected(skewed, 0);
    // The spawns per difficulty come to 5, 7, 9 and 9. On d1, for example, the angles are 15, 40,
    // 65, 90, 115, 140 and 165, and the next one, 190, is the excluded end.
    for (int a = c.first; a < c.end; a += c.step) {
      expected.E(138, 320, 100, DegToRad(a), DegToRad(a));
    }
    expected.Fx(4, 290, 100);
    expected.Fx(4, 340, 100);
    ExpectTrace(RecordCall(skewed, 185, 5, 0), expected);
    EXPECT_TRUE(RecordCall(skewed, 185, 57, 1).calls.empty());
  }
}

// 186 on its ellipse, 189 on its circle round (320, 240), the angle formed in whole degrees.
TEST_F(Traces181To205, Scripts186And189SpawnOnCurvesOfT) {
  struct Case {
    int difficulty, t, mode, ry;
  };
  // The vertical radius grows with difficulty while the horizontal one stays at 200. The row at t
  // 57 in mode 1 still expects the spawn and its sound.
  for (const Case& c :
       std::vector<Case>{{0, 20, 0, 40}, {1, 40, 0, 50}, {2, 57, 1, 50}, {3, 15, 0, 80}}) {
    SCOPED_TRACE("186 " + At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    // 15 degrees a frame, not reduced to one turn: t 20 gives 300 degrees and t 40 gives 600,
    // which lies at 240 on the ellipse.
    const auto [ex, ey] = OnEllipse(320, 200, 200, c.ry, 15 * c.t);
    expected.E(143, ex, ey, DegToRad(90), DegToRad(90));
    expected.Se(12);
    ExpectTrace(RecordCall(context, 186, c.t, c.mode), expected);
  }
  struct Circle {
    int difficulty, t, rate;
  };
  // The second row of each pair tests a later t. At 5 degrees a frame, t 6 gives 30 degrees and t
  // 78 gives 390, one full turn further, so both expect a point near (493.2, 340).
  for (const Circle& c : std::vector<Circle>{{0, 10, 4}, {0, 70, 4}, {2, 6, 5}, {2, 78, 5}}) {
    SCOPED_TRACE("189 " + At(c.difficulty, c.t, 0));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    const auto [px, py] = OnEllipse(320, 240, 200, 200, c.rate * c.t);
    expected.E(140, px, py, DegToRad(90), DegToRad(90));
    expected.Fx(12, px, py);
    ExpectTrace(RecordCall(context, 189, c.t, 0), expected);
  }
  // Unlike 186, script 189 keeps its period in mode 1: t 10 gives the spawn and the effect, t 57
  // gives nothing.
  EXPECT_EQ(RecordCall(Skewed(0), 189, 10, 1).calls.size(), 2u);
  EXPECT_TRUE(RecordCall(Skewed(0), 189, 57, 1).calls.empty());
}

TEST_F(Traces181To205, Script187FiresOneLongLivedRingFromZero) {
  struct Case {
    int difficulty, n;
    float speed;
  };
  // The ring starts at angle 0 instead of the heading, and its life of 2000 replaces the 400 that
  // SpinRing uses by default. The silent call at t 76, twice 38, shows that the ring does not
  // repeat with a period of 38.
  for (const Case& c : std::vector<Case>{{0, 4, 2.0f}, {1, 6, 2.0f}, {2, 9, 2.4f}, {3, 12, 2.4f}}) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    SpinRing(expected, 12, c.speed, DegToRad(0), c.n, 2000);
    ExpectTrace(RecordCall(context, 187, 38, 0), expected);
    EXPECT_TRUE(RecordCall(context, 187, 76, 0).calls.empty());
  }
}

// 190: the spawn point circles the enemy at 6 degrees a frame; spawn and ring aim from there.
TEST_F(Traces181To205, Script190AimsFromItsCirclingPoint) {
  struct Case {
    int difficulty, t, mode, radius;
    int n, kind;  // n 0: off the ring's multiple
  };
  // Each row expects the spawn, and the ring joins it on its own multiple. Mode 1 does not lift
  // that multiple: t 57 has no ring, t 60 has one.
  const std::vector<Case> cases = {
      {0, 10, 0, 40, 6, 2},  {0, 5, 0, 40, 0, 0},  {0, 57, 1, 40, 0, 0}, {0, 60, 1, 40, 6, 2},
      {1, 70, 0, 50, 10, 4}, {2, 8, 0, 50, 15, 4}, {2, 12, 0, 50, 0, 0}, {3, 6, 0, 60, 15, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    const auto [qx, qy] = Pt(context, c.radius, DegToRad(6 * c.t));
    // Aimed from the circling point, so the point has to be computed first. Aim(context), used for
    // 194 and 197, takes no such point and would not serve here.
    const float aimo = AimFrom(context, qx, qy);
    expected.E(142, qx, qy, aimo, aimo);
    // With n 0 the body does not run, so the division by c.n inside it is not reached.
    for (int k = 0; k < c.n; ++k) {
      Call& bullet =
          expected.B(c.kind, c.difficulty == 3 ? 2.0f : 2.4f, aimo + DegToRad(k * (360 / c.n)));
      // The origin is moved to the circling point for each bullet; otherwise the expectation would
      // keep the origin that B fills in.
      bullet.ox = qx;
      bullet.oy = qy;
    }
    ExpectTrace(RecordCall(context, 190, c.t, c.mode), expected);
  }
}

TEST_F(Traces181To205, Script191PlacesItsSpawnAndEffectOnTheCircle) {
  struct Case {
    int difficulty, t, radius;
  };
  // The circle advances 6 degrees a frame, so t 15 stands at 90 degrees and t 56 at 336. The
  // spawn's own angles stay at 90 degrees wherever the point is.
  for (const Case& c :
       std::vector<Case>{{0, 15, 40}, {1, 12, 40}, {2, 10, 60}, {3, 8, 80}, {3, 56, 80}}) {
    SCOPED_TRACE(At(c.difficulty, c.t, 0));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    const auto [qx, qy] = Pt(context, c.radius, DegToRad(6 * c.t));
    expected.E(141, qx, qy, DegToRad(90), DegToRad(90));
    expected.Fx(12, qx, qy);
    ExpectTrace(RecordCall(context, 191, c.t, 0), expected);
  }
  EXPECT_EQ(RecordCall(Skewed(0), 191, 45, 1).calls.size(), 2u);
  EXPECT_TRUE(RecordCall(Skewed(0), 191, 57, 1).calls.empty());
}

// 192: left of the enemy on the long multiple, right of it otherwise, then the sound.
TEST_F(Traces181To205, Script192AlternatesItsSides) {
  struct Case {
    int difficulty, t, mode;
    bool left;
  };
  // On difficulty 0 the long multiple is 60. Since 60 and 120 are multiples of 30 too, the left
  // side has to win there. In mode 1 a t off both multiples, such as 57, falls to the right side.
  const std::vector<Case> cases = {{0, 60, 0, true},  {0, 30, 0, false}, {0, 57, 1, false},
                                   {0, 120, 1, true}, {1, 50, 0, true},  {1, 25, 0, false},
                                   {2, 40, 0, true},  {2, 20, 0, false}, {3, 30, 0, true},
                                   {3, 45, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    expected.E(152, context.x + (c.left ? -26.0f : 26.0f), context.y + 40, kRightAngle,
               kRightAngle);
    expected.Se(12);
    ExpectTrace(RecordCall(context, 192, c.t, c.mode), expected);
  }
}

// 193: two drawn angles, each drawn just before its spawn.
TEST_F(Traces181To205, Script193DrawsEachAngleBeforeItsSpawn) {
  struct Case {
    int difficulty, t, mode;
  };
  for (const Case& c : std::vector<Case>{{0, 40, 0}, {1, 30, 0}, {2, 20, 0}, {3, 57, 1}}) {
    for (uint32_t seed : {777u, 20261213u}) {
      SCOPED_TRACE(At(c.difficulty, c.t, c.mode) + " seed " + std::to_string(seed));
      Context context = Skewed(c.difficulty);
      // Set before the Trace is built from this context, so that the expected draws and the
      // recorded script start from the same seed. Two seeds make a match by chance less likely.
      context.seed = seed;
      Trace expected(context, c.mode);
      // Draw advances the random sequence, so the order of the two draws and their bounds decide
      // both values. One draw supplies both angles of its spawn.
      const int r1 = expected.Draw(-60, 60);
      expected.E(153, context.x + 50, context.y, DegToRad(r1), DegToRad(r1));
      const int r2 = expected.Draw(120, 240);
      expected.E(153, context.x - 50, context.y, DegToRad(r2), DegToRad(r2));
      ExpectTrace(RecordCall(context, 193, c.t, c.mode), expected);
    }
  }
}

// --- Rings with gaps and mirrored streams ----------------------------------------------------

TEST_F(Traces181To205, Script194ChoosesItsPassesByTheCounter) {
  // fires tells from the pass number k whether that pass shoots, and count is the number of
  // bullets worked out by hand for the whole turn.
  struct Case {
    int difficulty, t, mode, step, kind;
    size_t count;
    std::function<bool(int)> fires;
  };
  // Example for d3: step 5 makes 72 passes, or 12 blocks of 6. The 6 odd blocks fire whole, giving
  // 36, and the 6 even blocks fire on even k, giving 18 more, 54 in total. On d2 one block in
  // three is silent, which leaves 8 * 6 = 48.
  const std::vector<Case> cases = {
      {0, 50, 0, 10, 2, 18, [](int k) { return (k / 6) % 2 == 0; }},
      {0, 57, 1, 10, 2, 18, [](int k) { return (k / 6) % 2 == 0; }},
      {1, 40, 0, 10, 2, 20, [](int k) { return (k / 4) % 2 == 0; }},
      {2, 30, 0, 5, 2, 48, [](int k) { return (k / 6) % 3 != 0; }},
      {3, 30, 0, 5, 4, 54, [](int k) { return (k / 6) % 2 == 1 || k % 2 == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    Trace expected(context, c.mode);
    // k counts passes that do not fire as well. Counting bullets instead would shift the gaps.
    for (int a = 0, k = 0; a < 360; a += c.step, ++k) {
      if (c.fires(k)) expected.B(c.kind, 2.4f, aim + DegToRad(a));
    }
    // Checks the table's own predicate against the hand count, so a slip in the lambda shows up
    // apart from a fault in the script.
    EXPECT_EQ(expected.calls().size(), c.count);
    ExpectTrace(RecordCall(context, 194, c.t, c.mode), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 194, 40, 0).calls.empty());
}

// 195: no guard; the two streams turn 4 degrees a frame in opposite senses, a death call too.
TEST_F(Traces181To205, Script195TurnsItsTwoStreamsOnEveryCall) {
  struct Case {
    int t, mode;
  };
  for (const Case& c : std::vector<Case>{{57, 1}, {1, 0}, {100, 0}, {0, 1}}) {
    SCOPED_TRACE(At(0, c.t, c.mode));
    const Context context = Skewed(0);
    Trace expected(context, c.mode);
    // The two angles add up to 180 degrees, which makes the streams mirror images: t 1 gives 4 and
    // 176. The degrees are not wrapped here, so t 100 gives 400 and -220.
    Call& right = expected.B(12, 4, DegToRad(4 * c.t));
    right.ox = context.x + 100;
    right.oy = context.y - 50;
    right.spin = right.angleC;
    // The right bullet is complete before this call is appended, so its reference is not used
    // across the append.
    Call& left = expected.B(12, 4, DegToRad(4 * (45 - c.t)));
    left.ox = context.x - 100;
    left.oy = context.y - 50;
    left.spin = left.angleC;
    ExpectTrace(RecordCall(context, 195, c.t, c.mode), expected);
  }
  // The same call that fires on difficulty 0 gives nothing on the other three.
  for (int difficulty = 1; difficulty <= 3; ++difficulty) {
    EXPECT_TRUE(RecordCall(Skewed(difficulty), 195, 57, 1).calls.empty());
  }
}

// --- Spawned groups --------------------------------------------------------------------------

TEST_F(Traces181To205, Scripts196And197SpawnAroundTheEnemyAndTheAim) {
  {
    const Context context = Skewed(2);
    Trace expected(context, 0);
    expected.E(157, context.x + 60, context.y + 50, DegToRad(60), DegToRad(60));
    expected.E(157, context.x - 60, context.y + 50, DegToRad(120), DegToRad(120));
    expected.E(157, context.x, context.y - 30, DegToRad(270), DegToRad(270));
    ExpectTrace(RecordCall(context, 196, 10, 0), expected);
  }
  struct Case {
    int difficulty, t, mode;
    std::vector<int> spread;
  };
  // The order within spread matters: centre first, then the plus side before the minus side of
  // each pair.
  const std::vector<Case> cases = {{0, 70, 0, {0}},
                                   {1, 57, 1, {0, 30, -30}},
                                   {2, 50, 0, {0, 30, -30}},
                                   {3, 40, 0, {0, 20, -20, 40, -40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("197 " + At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    const float aim = Aim(context);
    Trace expected(context, c.mode);
    for (int b : c.spread) {
      expected.E(158, context.x, context.y, aim + DegToRad(b), aim + DegToRad(b));
    }
    ExpectTrace(RecordCall(context, 197, c.t, c.mode), expected);
  }
}

// 198: the left fan stays in its step; each spawn of the right fan is put into step 4 at once,
// on the slot SpawnEnemy returned.
TEST_F(Traces181To205, Script198PutsItsRightFanIntoStepFour) {
  struct Case {
    int difficulty, leftEnd, step, rightEnd;
  };
  // The ends are chosen so that both fans have the same number of spawns: 3, 5, 6 and 8 by
  // difficulty. On d1 the left fan runs 200, 214, 228, 242, 256 and the right one 340, 326, 312,
  // 298, 284.
  const std::vector<Case> cases = {
      {0, 260, 20, 280}, {1, 270, 14, 270}, {2, 272, 12, 268}, {3, 280, 10, 260}};
  for (const Case& c : cases) {
    SCOPED_TRACE("d" + std::to_string(c.difficulty));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    int left = 0;
    for (int a = 200; a < c.leftEnd; a += c.step, ++left) {
      expected.E(159, context.x - 100, context.y - 50, DegToRad(a), DegToRad(a));
    }
    int right = 0;
    for (int a = 340; a > c.rightEnd; a -= c.step, ++right) {
      // The slot is copied out as a number before Write appends its own entry. Each write directly
      // follows its spawn; gathering the writes after the loop would break the expected order.
      const int slot =
          expected.E(159, context.x + 100, context.y - 50, DegToRad(a), DegToRad(a)).returnedSlot;
      Write(expected, CallKind::kSpawnedStep, slot, 4);
    }
    EXPECT_EQ(left, right);
    ExpectTrace(RecordCall(context, 198, 10, 0), expected);
    EXPECT_TRUE(RecordCall(context, 198, 11, 0).calls.empty());
    EXPECT_TRUE(RecordCall(context, 198, 57, 1).calls.empty());
  }
  // d0: slots 10-12 at 200, 220, 240 degrees stay; 13-15 at 340, 320, 300 go into step 4.
  const Recording d0 = RecordCall(Skewed(0), 198, 10, 0);
  // Three left spawns plus three pairs of spawn and write make 9. The right spawns therefore sit
  // at indexes 3, 5 and 7, with their writes at 4, 6 and 8.
  ASSERT_EQ(d0.calls.size(), 9u);
  EXPECT_EQ(d0.calls[4].kind, CallKind::kSpawnedStep);
  EXPECT_EQ(d0.calls[4].targetSlot, d0.calls[3].returnedSlot);
  EXPECT_NEAR(d0.calls[7].theta, DegToRad(300), kTolerance);
}

TEST_F(Traces181To205, Script199FiresBackwardsAlongTheFacing) {
  struct Case {
    int difficulty, t;
    std::vector<int> offsets;
  };
  // The offsets are listed in firing order. On d3 the outer pair comes minus side first, the
  // reverse of the inner pair, so sorting them would fail the comparison.
  for (const Case& c :
       std::vector<Case>{{0, 15, {10, -10}}, {2, 30, {10, -10}}, {3, 12, {10, -10, -20, 20}}}) {
    SCOPED_TRACE(At(c.difficulty, c.t, 0));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    for (int b : c.offsets) {
      Call& bullet = expected.B(12, 3, context.facing + 3.1415927f + DegToRad(b));
      bullet.spin = bullet.angleC;
    }
    ExpectTrace(RecordCall(context, 199, c.t, 0), expected);
  }
  EXPECT_EQ(RecordCall(Skewed(0), 199, 60, 1).calls.size(), 2u);
  EXPECT_TRUE(RecordCall(Skewed(0), 199, 57, 1).calls.empty());
}

// --- The formation in fixed slots ------------------------------------------------------------

void Expect201(Trace& expected) {
  // Five spawns 50 units apart from x 220 to 420, all at y 120, but not in order of x. Slot 1 gets
  // no write, slot 2 gets a step, and slots 3 to 5 get a step and then hit points. Each write
  // comes after the spawn that fills its slot.
  SpawnInto(expected, 1, 128, 270, 120, 0, kRightAngle);
  SpawnInto(expected, 2, 128, 370, 120, 0, kRightAngle);
  Write(expected, CallKind::kSlotStep, 2, 5);
  SpawnInto(expected, 3, 128, 320, 120, 0, kRightAngle);
  Write(expected, CallKind::kSlotStep, 3, 10);
  Write(expected, CallKind::kSlotHp, 3, 100);
  SpawnInto(expected, 4, 128, 220, 120, 0, kRightAngle);
  Write(expected, CallKind::kSlotStep, 4, 10);
  Write(expected, CallKind::kSlotHp, 4, 100);
  SpawnInto(expected, 5, 128, 420, 120, 0, kRightAngle);
  Write(expected, CallKind::kSlotStep, 5, 10);
  Write(expected, CallKind::kSlotHp, 5, 100);
  expected.Se(11);
}

// Slots 1-5 rebuilt every 8th frame whatever holds them: also when the enemy running the
// script lives in one of them (slot 3), which the formation overwrites like any other.
TEST_F(Traces181To205, Script201RebuildsTheFormationInSlotsOneToFive) {
  struct Case {
    int difficulty, slot, t, mode;
  };
  // Slot 20 lies outside the formation, slots 3 and 5 inside it. Mode 1 lifts the period, as t 57
  // and t 3 show.
  const std::vector<Case> cases = {{0, 20, 8, 0},   {0, 20, 57, 1}, {1, 3, 16, 0},
                                   {2, 20, 800, 0}, {0, 3, 8, 0},   {0, 5, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode) + " slot " + std::to_string(c.slot));
    Context context = Skewed(c.difficulty);
    context.slot = c.slot;
    Trace expected(context, c.mode);
    Expect201(expected);
    ExpectTrace(RecordCall(context, 201, c.t, c.mode), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 201, 12, 0).calls.empty());
  // On difficulty 3 there is no formation, not even for t 8 in mode 1, which meets the period as
  // well.
  EXPECT_TRUE(RecordCall(Skewed(3), 201, 8, 1).calls.empty());
}

// 202: the kinds by the running enemy's own slot (1 or not), the speed by the multiple.
TEST_F(Traces181To205, Script202FiresOtherKindsFromSlotOne) {
  struct Case {
    int difficulty, slot, t, mode, n, kind;
    float speed;
  };
  // Two choices combine. On d0, t 16 gives speed 3.4 with kind 4 from slot 1 and kind 3 from
  // others, while t 8 gives speed 4.0 with kinds 6 and 5. t 16 is a multiple of 8 too, so the
  // longer multiple wins. Mode 1 at t 57 takes the faster ring, at t 32 the slower one.
  const std::vector<Case> cases = {
      {0, 1, 16, 0, 12, 4, 3.4f}, {0, 7, 16, 0, 12, 3, 3.4f},  {0, 1, 8, 0, 12, 6, 4.0f},
      {0, 7, 8, 0, 12, 5, 4.0f},  {0, 1, 57, 1, 12, 6, 4.0f},  {0, 7, 32, 1, 12, 3, 3.4f},
      {1, 1, 10, 0, 15, 4, 3.6f}, {1, 7, 5, 0, 15, 5, 4.2f},   {2, 1, 5, 0, 20, 6, 4.6f},
      {2, 7, 10, 0, 20, 3, 4.0f}, {2, 20, 20, 0, 20, 3, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode) + " slot " + std::to_string(c.slot));
    Context context = Skewed(c.difficulty);
    context.slot = c.slot;
    Trace expected(context, c.mode);
    for (int k = 0; k < c.n; ++k) {
      expected.B(c.kind, c.speed, context.heading + DegToRad(k * (360 / c.n))).life = 800;
    }
    ExpectTrace(RecordCall(context, 202, c.t, c.mode), expected);
  }
  // Slot 1 does not lift the period: t 12 stays silent there.
  Context slot1 = Skewed(0);
  slot1.slot = 1;
  EXPECT_TRUE(RecordCall(slot1, 202, 12, 0).calls.empty());
}

// --- Small spawners --------------------------------------------------------------------------

TEST_F(Traces181To205, Scripts203And204SpawnBesideTheAimAndAlongTheHeading) {
  for (int difficulty : {0, 3}) {
    const Context context = Skewed(difficulty);
    const float aim = Aim(context);
    for (int t : {80, 40}) {
      SCOPED_TRACE("203 " + At(difficulty, t, 0));
      Trace expected(context, 0);
      // t 80 is a multiple of 40 as well, so the test for 80 picks the side: +40 degrees at t 80,
      // -40 at t 40.
      const float angle = aim + DegToRad(t % 80 == 0 ? 40 : -40);
      expected.E(148, context.x, context.y, angle, angle);
      ExpectTrace(RecordCall(context, 203, t, 0), expected);
    }
  }
  struct Case {
    int difficulty, t;
  };
  for (const Case& c : std::vector<Case>{{0, 12}, {1, 10}, {2, 8}, {3, 16}}) {
    SCOPED_TRACE("204 " + At(c.difficulty, c.t, 0));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    // Here the effect comes before the spawn, the reverse of 184, 189 and 191.
    expected.Fx(25, context.x, context.y);
    expected.E(149, context.x, context.y, context.heading, context.heading);
    ExpectTrace(RecordCall(context, 204, c.t, 0), expected);
  }
}

// 205: the effect every 16 frames (rule 1), the spawn at 10 (rule 2) with μ drawn before θ.
TEST_F(Traces181To205, Script205DrawsMuBeforeTheta) {
  for (int difficulty : {0, 2}) {
    for (uint32_t seed : {777u, 20261213u}) {
      SCOPED_TRACE("d" + std::to_string(difficulty) + " seed " + std::to_string(seed));
      Context context = Skewed(difficulty);
      context.seed = seed;
      for (int t : {16, 48}) {
        Trace effect(context, 0);
        effect.Fx(24, context.x, context.y);
        ExpectTrace(RecordCall(context, 205, t, 0), effect);
      }
      // A new Trace starts from the seed again, because the recorded call at t 10 is run from the
      // same context and does not continue from the calls above.
      Trace spawn(context, 0);
      // Drawn into named variables because mu comes first in the sequence but last in the argument
      // list. C++ leaves the order of evaluating arguments open, so draws written inside the call
      // could swap.
      const int mu = spawn.Draw(0, 360);
      const int theta = spawn.Draw(0, 360);
      // t 10 is not a multiple of 16, so the first rule adds no effect and the spawn stands alone,
      // still marked as rule 2.
      spawn.Rule(2).E(161, context.x, context.y + 50, DegToRad(theta), DegToRad(mu));
      ExpectTrace(RecordCall(context, 205, 10, 0), spawn);
    }
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 205, 57, 1).calls.empty());
}

}  // namespace
