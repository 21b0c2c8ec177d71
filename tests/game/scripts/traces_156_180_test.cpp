// Hand traces of enemy scripts 156-180: every argument of every call, in order, with the expected
// values computed here from each rule's own expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "census_kit.h"
#include "trace_kit.h"

namespace {

using namespace script_trace;

// The constant the rules write as 1.5707964 rad.
constexpr float kDown = 1.5707964f;

// The sum passed in is worked out in whole numbers and converted once, so a coordinate such as
// F(20 + r + s * j) carries no rounding from its parts.
float F(int k) { return static_cast<float>(k); }

// Builds the label that SCOPED_TRACE prints with a failure, so a failing row of a table can be
// found: At(2, 57, 1) gives "d2 t 57 mode 1".
std::string At(int difficulty, int t, int mode) {
  return "d" + std::to_string(difficulty) + " t " + std::to_string(t) + " mode " +
         std::to_string(mode);
}

using Traces156To180 = script_census::RangeTest<156, 180>;

// "-> step := S" written on the enemy that the trace's call `after` (an E) spawned.
struct StepWrite {
  // Zero-based index into the expected calls. Step writes are not counted in it, because the
  // expected trace does not hold them.
  size_t after;
  int value;
};

// Compares a recording that holds step writes: each write must follow its spawn at once, name
// the slot that spawn returned and belong to the same rule; the rest is compared call by call.
void ExpectTraceWithSteps(const Recording& actual, const Trace& expected,
                          const std::vector<StepWrite>& writes) {
  // Holds the recording without its step writes, so that its indexes line up with those of the
  // expected trace. The draw count is carried over because removing a write does not change it.
  Recording rest;
  rest.draws = actual.draws;
  std::vector<std::pair<size_t, Call>> found;
  for (const Call& call : actual.calls) {
    if (call.kind == CallKind::kSpawnedStep) {
      // Without this check a leading step write would make size() - 1 wrap round to a huge index.
      ASSERT_FALSE(rest.calls.empty()) << "a step write before any spawn";
      // The index stored is that of the latest call that is not a step write. For spawn, spawn,
      // write, spawn, write the two writes are stored with 1 and 2.
      found.emplace_back(rest.calls.size() - 1, call);
    } else {
      rest.calls.push_back(call);
    }
  }
  // A fatal assertion inside this helper would leave only the helper, so the checks of the writes
  // below still run after it.
  ExpectTrace(rest, expected);
  ASSERT_EQ(found.size(), writes.size()) << "number of step writes";
  for (size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE("step write " + std::to_string(i));
    // The spawn is taken from the expected trace, not from the recording, so slot, rule and draw
    // count are held to expected values. at() throws if an index lies past the end of the trace.
    const Call& spawn = expected.calls().at(writes[i].after);
    ASSERT_EQ(spawn.kind, CallKind::kEnemy);
    EXPECT_EQ(found[i].first, writes[i].after) << "the spawn it follows";
    EXPECT_EQ(found[i].second.targetSlot, spawn.returnedSlot);
    EXPECT_EQ(found[i].second.value, writes[i].value);
    EXPECT_EQ(found[i].second.rule, spawn.rule);
    // Equal counts mean that no random number was drawn between the spawn and its step write.
    EXPECT_EQ(found[i].second.drawsBefore, spawn.drawsBefore);
  }
}

// --- Death calls -----------------------------------------------------------------------------

// 156 has no death bypass: a death call off its period does nothing, one on it spawns (and on
// d2/d3 rings) as a behaviour call would. 159 spawns at once whatever t is.
TEST_F(Traces156To180, Scripts156And159AsDeathCalls) {
  // Mode 1 is the death call. 57 is a multiple of none of the periods used for 159 below (40, 35,
  // 30), so its spawn here can come only from the mode.
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    SCOPED_TRACE(At(difficulty, 57, 1));
    const Context context = Skewed(difficulty);
    EXPECT_TRUE(RecordCall(context, 156, 57, 1).calls.empty());

    Trace expected(context, 1);
    const auto [ex, ey] = Pt(context, 26, context.facing);
    expected.E(95, ex, ey, context.facing, context.facing);
    ExpectTrace(RecordCall(context, 159, 57, 1), expected);
  }
  // Every t here lies on the period. The rows mix both modes yet share one expectation, which
  // shows that the mode changes nothing for 156.
  for (auto [difficulty, t, mode] : {std::tuple{0, 18, 1}, {1, 36, 0}, {2, 18, 1}, {3, 54, 1}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    expected.E(89, context.x, context.y + 40, DegToRad(90), DegToRad(90));
    // The two rings take their angle from different sources: d2 from the aim, d3 from the enemy's
    // own heading.
    if (difficulty == 2) Ring(expected, 3, 2, Aim(context), 15, 1000);
    if (difficulty == 3) Ring(expected, 3, 2, context.heading, 20, 1000);
    ExpectTrace(RecordCall(context, 156, t, mode), expected);
  }
  // 159's own periods while alive.
  for (auto [difficulty, every] : {std::tuple{0, 40}, {1, 40}, {2, 35}, {3, 30}}) {
    const Context context = Skewed(difficulty);
    // One call on the period and none a frame later: on d2, 35 spawns and 36 does not.
    EXPECT_EQ(RecordCall(context, 159, every, 0).calls.size(), 1u) << difficulty;
    EXPECT_TRUE(RecordCall(context, 159, every + 1, 0).calls.empty()) << difficulty;
  }
}

// --- Beams -----------------------------------------------------------------------------------

void Expect157(Trace& expected, const Context& c, int t) {
  // The sprite stands at the middle of the beam, 280 units along the facing, both while charging
  // and while firing. The mode is not a parameter, since a death call follows t just as a
  // behaviour call does.
  const auto [cx, cy] = Pt(c, 280, c.facing);
  if (t < 50) {
    expected.E(90, cx, cy, c.facing, c.facing);
  } else {
    expected.E(t % 2 == 0 ? 92 : 91, cx, cy, c.facing, c.facing);
    // The row is not symmetric about its centre: k runs from -24 to 23, so the distances run from
    // 280 - 240 = 40 to 280 + 230 = 510.
    for (int k = -24; k < 24; ++k) {
      // B returns a reference to the call it has just added. Life and origin are not among its
      // arguments here, so they are written through that reference before the next call is added.
      Call& bullet = expected.B(21, 0, 0);
      bullet.life = 1;
      const auto [ox, oy] = Pt(c, 280 + 10 * k, c.facing);
      bullet.ox = ox;
      bullet.oy = oy;
    }
  }
  // The sound belongs to the second rule and comes on this one frame only, after the whole row.
  if (t == 50) expected.Rule(2).Se(14);
}

// The distance does not depend on the facing, so the beam's reach can be checked against plain
// numbers without going through Pt again. It has no sign, so a point behind the enemy would read
// the same as one ahead.
double OriginDistance(const Context& c, const Call& call) {
  return std::hypot(static_cast<double>(call.ox) - c.x, static_cast<double>(call.oy) - c.y);
}

// The rows cover both sides of the change at 50, both parities after it, and death calls in either
// phase: t 57 in mode 1 fires with kind 91, t 0 in mode 1 still charges.
TEST_F(Traces156To180, Script157ChargesThenFiresItsBeam) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 49, 0},
                                     {0, 50, 0},
                                     {0, 51, 0},
                                     {0, 1, 0},
                                     {1, 50, 1},
                                     {2, 57, 1},
                                     {3, 52, 0},
                                     {3, 0, 1}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    Expect157(expected, context, t);
    ExpectTrace(RecordCall(context, 157, t, mode), expected);
  }
  // At 50: kind 92, 48 bullets 40 to 510 units out, 10 apart, and the sound last.
  const Context context = Skewed(0);
  // These checks use literal numbers, so a mistake shared by Expect157 and the script would still
  // show. Index 0 is the sprite, 1 to 48 the bullets and 49 the sound.
  const Recording beam = RecordCall(context, 157, 50, 0);
  ASSERT_EQ(beam.calls.size(), 1u + 48u + 1u);
  EXPECT_EQ(beam.calls[0].enemyKind, 92);
  EXPECT_NEAR(OriginDistance(context, beam.calls[1]), 40.0, 1e-3);
  EXPECT_NEAR(OriginDistance(context, beam.calls[2]), 50.0, 1e-3);
  EXPECT_NEAR(OriginDistance(context, beam.calls[48]), 510.0, 1e-3);
  EXPECT_EQ(beam.calls[49].se, 14);
  // 49: the charging sprite alone; 51: kind 91 and the row, no sound.
  EXPECT_EQ(RecordCall(context, 157, 49, 0).calls.size(), 1u);
  const Recording after = RecordCall(context, 157, 51, 0);
  ASSERT_EQ(after.calls.size(), 49u);
  EXPECT_EQ(after.calls[0].enemyKind, 91);
}

// 162: the row of 18 kind 22 bullets from -80 to 90 units along the facing, no sprite.
TEST_F(Traces156To180, Script162LaysItsRowOnEveryCall) {
  // An odd t, an even t and a death call all give the same row.
  for (auto [difficulty, t, mode] : {std::tuple{0, 1, 0}, {0, 2, 0}, {3, 57, 1}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    // The bullet for k = 0 sits on the enemy itself. The row reaches 80 units behind it and 90
    // ahead, because k stops at 9.
    for (int k = -8; k < 10; ++k) {
      Call& bullet = expected.B(22, 0, 0);
      bullet.life = 1;
      const auto [ox, oy] = Pt(context, 10 * k, context.facing);
      bullet.ox = ox;
      bullet.oy = oy;
    }
    // Guards the trace itself: a wrong loop bound above would otherwise show only as a mismatch
    // with the script.
    ASSERT_EQ(expected.calls().size(), 18u);
    ExpectTrace(RecordCall(context, 162, t, mode), expected);
  }
}

// 175: the two beams (charging below 60), the sound at 60, and the drawn pair every 3; the four
// parts in this order.
void Expect175(Trace& expected, const Context& c, int t, int mode) {
  // The left beam is complete, sprite and row, before the right one begins. The sprites stand 81
  // units from the enemy's x and the bullets 75, so the two offsets must not be merged.
  for (const int side : {-1, 1}) {
    const float ex = c.x + F(81 * side);
    const float ey = c.y + 310;
    // Only t decides the phase. A death call at 57 therefore still shows the charging kind 63 and
    // lays no row.
    if (t < 60) {
      expected.E(63, ex, ey, kDown, kDown);
    } else {
      expected.E(t % 2 == 0 ? 64 : 65, ex, ey, kDown, kDown);
      // 480 / 8 gives 60 bullets. Their heights run from 320 - 240 = 80 to 320 + 232 = 552 below
      // the enemy's y, since k = 240 is left out.
      for (int k = -240; k < 240; k += 8) {
        Call& bullet = expected.B(21, 0, 0);
        bullet.life = 1;
        bullet.ox = c.x + F(75 * side);
        bullet.oy = c.y + F(320 + k);
      }
    }
  }
  if (t == 60) expected.Rule(2).Se(14);
  // A death call sends the pair whatever t is, and the charge does not hold it back: t = 3 sends
  // it too. At t = 60 it follows the beam sound. One draw turns both spawns by the same angle.
  if (t % 3 == 0 || mode == 1) {
    expected.Rule(3);
    const int r = expected.Draw(-80, 80);
    expected.E(115, c.x - 65, c.y - 30, DegToRad(r + 90), DegToRad(r + 90));
    expected.E(115, c.x + 65, c.y - 30, DegToRad(r + 90), DegToRad(r + 90));
    expected.Se(10);
  }
}

// 60 gives the sound and the pair, 61 and 62 the beams alone, 63 the pair again, and 59 the
// charging sprites alone. At 100 and 61 in mode 1 neither t is a multiple of 3, so the pair there
// is due to the mode.
TEST_F(Traces156To180, Script175FiresBothBeamsFromT60) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 60, 0},
                                     {0, 61, 0},
                                     {0, 62, 0},
                                     {0, 63, 0},
                                     {0, 59, 0},
                                     {0, 3, 0},
                                     {1, 57, 1},
                                     {2, 100, 1},
                                     {3, 61, 1}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    Context context = Skewed(difficulty);
    // The seed is set before the trace is built and the call is recorded, because both are given
    // this context and have to draw the same numbers.
    context.seed = 4242;
    Trace expected(context, mode);
    Expect175(expected, context, t, mode);
    ExpectTrace(RecordCall(context, 175, t, mode), expected);
  }
  // From 60: 60 bullets a side, at y + 80 to y + 552, left row wholly before the right.
  const Context context = Skewed(0);
  const Recording beams = RecordCall(context, 175, 61, 0);
  // 61 is past the sound and off the pair's period, so only the beams remain. Index 0 is the left
  // sprite, 1 to 60 its row, 61 the right sprite and 62 onward the right row.
  ASSERT_EQ(beams.calls.size(), 2u + 120u);
  EXPECT_NEAR(beams.calls[1].oy, context.y + 80, kTolerance);
  EXPECT_NEAR(beams.calls[60].oy, context.y + 552, kTolerance);
  EXPECT_NEAR(beams.calls[60].ox, context.x - 75, kTolerance);
  EXPECT_EQ(beams.calls[61].enemyKind, 65);
  EXPECT_NEAR(beams.calls[62].ox, context.x + 75, kTolerance);
}

// 176: no charge; the pair of kind 129 at two drawn angles on its own period.
void Expect176(Trace& expected, const Context& c, int t, int every) {
  // The beams have the same geometry as in 175, but there is no phase before them: they appear
  // even at t = 1.
  for (const int side : {-1, 1}) {
    expected.E(t % 2 == 0 ? 64 : 65, c.x + F(81 * side), c.y + 310, kDown, kDown);
    for (int k = -240; k < 240; k += 8) {
      Call& bullet = expected.B(21, 0, 0);
      bullet.life = 1;
      bullet.ox = c.x + F(75 * side);
      bullet.oy = c.y + F(320 + k);
    }
  }
  // The mode has no part in this test, so a death call off the period drops no pair.
  if (t % every == 0) {
    expected.Rule(2);
    const int r1 = expected.Draw(-60, 60);
    expected.E(129, c.x + 50, c.y, DegToRad(r1), DegToRad(r1));
    // The second draw comes between the two spawns, so one draw precedes the first spawn and two
    // precede the second. Drawing both numbers up front would change that order. The range is 180
    // plus or minus 60, opposite to the first one's 0 plus or minus 60.
    const int r2 = expected.Draw(120, 240);
    expected.E(129, c.x - 50, c.y, DegToRad(r2), DegToRad(r2));
  }
}

TEST_F(Traces156To180, Script176FiresWithoutChargeAndDropsItsPair) {
  struct Case {
    int difficulty, t, mode, every;
  };
  // The rows take each period once on its frame, then a frame just past it (21 against 20), a
  // death call off it (57 against 50) and a death call on it (60 against 30).
  for (const Case& c :
       {Case{0, 50, 0, 50}, Case{0, 1, 0, 50}, Case{1, 40, 0, 40}, Case{2, 30, 0, 30},
        Case{3, 20, 0, 20}, Case{3, 21, 0, 20}, Case{0, 57, 1, 50}, Case{2, 60, 1, 30}}) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    Context context = Skewed(c.difficulty);
    context.seed = 97531;
    Trace expected(context, c.mode);
    Expect176(expected, context, c.t, c.every);
    ExpectTrace(RecordCall(context, 176, c.t, c.mode), expected);
  }
}

// --- Groups by step --------------------------------------------------------------------------

struct Table163 {
  // s is the spacing and members are its multiples, listed in spawn order. On d0 the members 0, 2,
  // -2 with s = 50 give offsets 0, 100 and -100. a0 is the ring's first angle in degrees, a1 its
  // excluded end and sa its step.
  int s;
  std::vector<int> members;
  int a0, a1, sa;
};

// Each range spans 360 degrees, so the ring holds 360 / sa enemies: 3 on d0, 4 on d1 and d2, and 5
// on d3.
Table163 Params163(int difficulty) {
  switch (difficulty) {
    case 1: return {60, {0, 1, -1, 2, -2}, -45, 315, 90};
    case 2: return {50, {0, 1, -1, 2, -2, 3, -3}, 0, 360, 90};
    case 3: return {50, {0, 1, -1, 2, -2, 3, -3}, -90, 270, 72};
    default: return {50, {0, 2, -2}, -90, 270, 120};
  }
}

void Expect163(Trace& expected, int difficulty, int step) {
  const Table163 p = Params163(difficulty);
  // The draw is made before the step is looked at, so even a step that sends no group uses up one
  // random number.
  const int r = expected.Draw(-40, 40);
  const int s = p.s;
  // Steps 3 and 12 send both upper groups, 9 only this one and 6 only the next. Step 15 sends the
  // lower two, and any other step leaves just the ring.
  if (step == 3 || step == 9 || step == 12) {
    for (int j : p.members) {
      // Each group stands on a line at right angles to its flight. On d1 with r = 10, j = 1 gives
      // (90, -120) and j = -1 gives (-30, 0), both moving at 45 degrees. A positive r shifts this
      // group right and its partner left.
      expected.E(104, F(20 + r + s * j), F(-60 - s * j), DegToRad(45), DegToRad(45));
    }
  }
  if (step == 3 || step == 6 || step == 12) {
    for (int j : p.members) {
      expected.E(104, F(620 - r + s * j), F(-60 + s * j), DegToRad(135), DegToRad(135));
    }
  }
  // The lower groups start at y = 540 and fly upwards, at 315 and 225 degrees. The sign of the y
  // offset is the reverse of the upper groups', which keeps each line at right angles to its
  // flight.
  if (step == 15) {
    for (int j : p.members) {
      expected.E(104, F(20 + r + s * j), F(540 + s * j), DegToRad(315), DegToRad(315));
    }
    for (int j : p.members) {
      expected.E(104, F(620 - r + s * j), F(540 - s * j), DegToRad(225), DegToRad(225));
    }
  }
  // The ring comes on every step, after any groups. It is centred on the fixed point (320, 240),
  // not on the enemy, and each spawn is followed at once by its effect.
  for (int a = p.a0; a < p.a1; a += p.sa) {
    const double angle = DegToRad(a);
    const float ex = static_cast<float>(320 + 150 * std::cos(angle));
    const float ey = static_cast<float>(240 + 150 * std::sin(angle));
    expected.E(116, ex, ey, DegToRad(90), DegToRad(90));
    expected.Fx(12, ex, ey);
  }
}

// The first seed from `from` whose draw of -40..40 is not 0, so that its sign shows.
uint32_t SeedWithOffset(uint32_t from) {
  // The search has no upper limit and ends at the first draw other than 0. With r = 0 the
  // positions 20 + r and 620 - r would not tell a wrong sign from a right one. The generator is
  // left one draw past the seed, so callers pass the seed on through the context to start afresh.
  for (uint32_t seed = from;; ++seed) {
    SeedRandom(seed);
    if (GetRandomRange(-40, 40) != 0) return seed;
  }
}

TEST_F(Traces156To180, Script163SendsTheGroupsItsStepNames) {
  const uint32_t seed = SeedWithOffset(2026);
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (const int step : {3, 12, 9, 6, 15, 0}) {
      // 70 is on the period and 57 is not, so the second pair shows that a death call passes the
      // period by.
      for (auto [t, mode] : {std::pair{70, 0}, {57, 1}}) {
        SCOPED_TRACE(At(difficulty, t, mode) + " step " + std::to_string(step));
        Context context = Skewed(difficulty);
        context.step = step;
        context.seed = seed;
        Trace expected(context, mode);
        Expect163(expected, difficulty, step);
        ExpectTrace(RecordCall(context, 163, t, mode), expected);
      }
    }
  }
  // One draw per call, however many groups: step 3 on d2 sends 14 and a ring of 4.
  Context context = Skewed(2);
  context.step = 3;
  context.seed = seed;
  const Recording both = RecordCall(context, 163, 140, 0);
  EXPECT_EQ(both.draws, 1);
  // Seven members in each of two groups make 14, and four ring places with a spawn and an effect
  // each make 8.
  EXPECT_EQ(both.calls.size(), 14u + 8u);
  EXPECT_TRUE(RecordCall(context, 163, 71, 0).calls.empty());
}

// --- Spawners --------------------------------------------------------------------------------

// On d3 the bullet comes on every call, the spawn only on even t, death calls included.
TEST_F(Traces156To180, Scripts164And165FireEveryCallOnD3) {
  for (auto [baseId, kind] : {std::pair{164, 106}, {165, 107}}) {
    for (auto [t, mode] : {std::pair{3, 0}, {3, 1}, {4, 0}, {4, 1}, {57, 1}}) {
      SCOPED_TRACE("script " + std::to_string(baseId) + " " + At(3, t, mode));
      const Context context = Skewed(3);
      Trace expected(context, mode);
      // Here a death call does not bypass the period of the spawn: t = 3 or 57 in mode 1 gives the
      // bullet alone.
      if (t % 2 == 0) expected.E(kind, context.x, context.y, context.facing, context.facing);
      expected.Rule(2).B(5, 2.4f, context.facing).life = 800;
      ExpectTrace(RecordCall(context, baseId, t, mode), expected);
    }
    // d0-d2: spawn then bullet in one rule, as a death call whatever t.
    for (auto [difficulty, t, mode, bullet] :
         {std::tuple{0, 4, 0, 1}, {1, 3, 0, 3}, {2, 2, 0, 3}, {0, 57, 1, 1}, {2, 57, 1, 3}}) {
      SCOPED_TRACE("script " + std::to_string(baseId) + " " + At(difficulty, t, mode));
      const Context context = Skewed(difficulty);
      Trace expected(context, mode);
      // Unlike on d3, spawn and bullet share the first rule, so they come together or not at all.
      expected.E(kind, context.x, context.y, context.facing, context.facing);
      expected.B(bullet, 2.4f, context.facing).life = 800;
      ExpectTrace(RecordCall(context, baseId, t, mode), expected);
    }
  }
}

// 170: 13 enemies from -30 to 210 degrees inclusive; 3170 has no body.
TEST_F(Traces156To180, Script170MakesThirteenAndIsSilentOnD3) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 30, 0}, {1, 57, 1}, {2, 60, 0}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    // The upper end is included: 240 / 20 steps plus one make 13. The first angle is written as
    // -30, not as 330.
    for (int a = -30; a <= 210; a += 20) {
      expected.E(110, context.x, context.y, DegToRad(a), DegToRad(a));
    }
    ASSERT_EQ(expected.calls().size(), 13u);
    ExpectTrace(RecordCall(context, 170, t, mode), expected);
  }
  for (auto [t, mode] : {std::pair{30, 0}, {57, 1}, {0, 1}, {210, 0}}) {
    // Checks the draws as well as the calls, so a script that used up a random number without
    // acting would fail.
    const Recording silent = RecordCall(Skewed(3), 170, t, mode);
    EXPECT_TRUE(silent.calls.empty() && silent.draws == 0) << At(3, t, mode);
  }
}

// 173: on the longer period the spawn goes left and the ring comes from the right; otherwise
// the two sides swap.
void Expect173(Trace& expected, const Context& c, int t, int every, int ring, int kind,
               float speed) {
  // Only t picks the side, in a death call too. With a period of 24, 48 and 96 put the spawn on
  // the left, while 24 and a death call at 57 (57 % 48 = 9) put it on the right.
  const bool left = t % (2 * every) == 0;
  expected.E(114, c.x + (left ? -26.0f : 26.0f), c.y + 40, kDown, kDown);
  expected.Se(12);
  for (int k = 0; k < ring; ++k) {
    // This is a whole-number division, and the rings used (10, 12, 15, 20) all divide 360 evenly,
    // giving steps of 36, 30, 24 and 18 degrees. A count such as 7 would leave the ring unevenly
    // closed.
    Call& bullet = expected.B(kind, speed, DegToRad(0) + DegToRad(k * (360 / ring)));
    bullet.life = 800;
    bullet.ox = c.x + (left ? 65.0f : -65.0f);
    bullet.oy = c.y - 30;
  }
}

TEST_F(Traces156To180, Script173AlternatesItsSides) {
  struct Case {
    int difficulty, t, mode, every, ring, kind;
    float speed;
  };
  for (const Case& c :
       {Case{0, 48, 0, 24, 10, 4, 2}, Case{0, 24, 0, 24, 10, 4, 2}, Case{0, 57, 1, 24, 10, 4, 2},
        Case{0, 96, 1, 24, 10, 4, 2}, Case{1, 40, 0, 20, 12, 4, 2}, Case{1, 60, 0, 20, 12, 4, 2},
        Case{2, 36, 0, 18, 15, 4, 2}, Case{2, 18, 0, 18, 15, 4, 2}, Case{3, 30, 0, 15, 20, 6, 2.4f},
        Case{3, 45, 1, 15, 20, 6, 2.4f}}) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, c.mode);
    Expect173(expected, context, c.t, c.every, c.ring, c.kind, c.speed);
    ExpectTrace(RecordCall(context, 173, c.t, c.mode), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(0), 173, 25, 0).calls.empty());
}

// 179: the first fan stays in step 0; each enemy of the second is put into step 4 right after
// its own spawn. No angle θ is written: 0.
TEST_F(Traces156To180, Script179PutsItsSecondFanIntoStep4) {
  // The first fan climbs from `from` and stops short of `to`; the second descends from `down` and
  // stops short of `downTo`. They mirror each other left to right, each angle a matching 540 - a:
  // 200 pairs with 340.
  struct Fans {
    int difficulty, from, to, step, down, downTo;
  };
  for (const Fans& f : {Fans{0, 200, 245, 15, 340, 295}, Fans{1, 180, 240, 15, 360, 300},
                        Fans{2, 190, 250, 10, 350, 290}, Fans{3, 180, 260, 10, 360, 280}}) {
    SCOPED_TRACE(At(f.difficulty, 40, 0));
    const Context context = Skewed(f.difficulty);
    Trace expected(context, 0);
    for (int a = f.from; a < f.to; a += f.step) {
      expected.E(49, context.x, context.y, 0, DegToRad(a));
    }
    std::vector<StepWrite> writes;
    for (int a = f.down; a > f.downTo; a -= f.step) {
      expected.E(49, context.x, context.y, 0, DegToRad(a));
      // Taken after the spawn is added, so size() - 1 is that spawn's own index. On d0 the three
      // writes get 3, 4 and 5.
      writes.push_back({expected.calls().size() - 1, 4});
    }
    ExpectTraceWithSteps(RecordCall(context, 179, 40, 0), expected, writes);
  }
  // d0 in degrees: 200, 215, 230 stay, 340, 325, 310 go to step 4.
  const Recording d0 = RecordCall(Skewed(0), 179, 40, 0);
  ASSERT_EQ(d0.calls.size(), 9u);
  // -1 marks a step write, which belongs to the spawn one place before it. The list starts with an
  // angle, so looking back to i - 1 stays in range.
  const int degrees[] = {200, 215, 230, 340, -1, 325, -1, 310, -1};
  for (size_t i = 0; i < d0.calls.size(); ++i) {
    if (degrees[i] < 0) {
      EXPECT_EQ(d0.calls[i].kind, CallKind::kSpawnedStep) << i;
      EXPECT_EQ(d0.calls[i].targetSlot, d0.calls[i - 1].returnedSlot) << i;
    } else {
      EXPECT_NEAR(d0.calls[i].mu, DegToRad(degrees[i]), kTolerance) << i;
    }
  }
  // A death call at 57 does nothing, while one at 40 acts in full. 80 is silent as well, so 40 is
  // a single moment and not a repeating period.
  EXPECT_TRUE(RecordCall(Skewed(0), 179, 57, 1).calls.empty());
  EXPECT_EQ(RecordCall(Skewed(0), 179, 40, 1).calls.size(), 9u);
  EXPECT_TRUE(RecordCall(Skewed(0), 179, 80, 0).calls.empty());
}

// --- One of each further form ----------------------------------------------------------------

// 158: a stream along the facing from 26 ahead (d2 side bullets at facing +- 0.015 rad) and a
// shot aimed from that point.
TEST_F(Traces156To180, Script158AimsFromThePointAhead) {
  // `stream` and `aimed` are periods in frames. `side` is the turn of the side bullets in radians,
  // with 0 standing for no side bullets, and `ahead` is the distance of the firing point.
  struct Case {
    int difficulty, t, mode, stream, aimed;
    float side, speed, aimedSpeed, ahead;
  };
  for (const Case& c :
       {Case{0, 20, 0, 5, 20, 0, 1.6f, 1.2f, 26}, Case{1, 16, 0, 4, 16, 0.01f, 1.6f, 1.2f, 26},
        Case{2, 15, 0, 3, 15, 0.015f, 1.6f, 1.2f, 26},
        Case{2, 57, 1, 3, 15, 0.015f, 1.6f, 1.2f, 26},
        Case{3, 12, 0, 2, 12, 0.015f, 2.4f, 1.8f, 30}, Case{0, 5, 0, 5, 20, 0, 1.6f, 1.2f, 26}}) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    const Context context = Skewed(c.difficulty);
    const auto [ox, oy] = Pt(context, c.ahead, context.facing);
    Trace expected(context, c.mode);
    // The mode opens only the stream. In the d2 death call at 57 the aimed shot stays out, because
    // 57 is not a multiple of 15.
    if (c.t % c.stream == 0 || c.mode == 1) {
      std::vector<float> angles = {context.facing};
      // The order is centre, plus, minus. Without the test for 0, d0 would expect three identical
      // bullets instead of one.
      if (c.side != 0) angles = {context.facing, context.facing + c.side, context.facing - c.side};
      for (const float angle : angles) {
        Call& bullet = expected.B(8, c.speed, angle);
        bullet.life = 500;
        bullet.ox = ox;
        bullet.oy = oy;
      }
    }
    if (c.t % c.aimed == 0) {
      // The aim is taken from the firing point and not from the enemy's centre, so in general it
      // differs from Aim(context).
      Call& bullet = expected.Rule(2).B(10, c.aimedSpeed, AimFrom(context, ox, oy));
      bullet.life = 800;
      bullet.ox = ox;
      bullet.oy = oy;
    }
    ExpectTrace(RecordCall(context, 158, c.t, c.mode), expected);
  }
}

// 160: effect and spawn round the player, each facing back across it.
TEST_F(Traces156To180, Script160RingsThePlayer) {
  // The steps of 45, 36 and 18 degrees give 8, 10 and 20 places on the ring.
  for (auto [difficulty, step, d] : {std::tuple{0, 45, 140}, {1, 36, 150}, {3, 18, 150}}) {
    SCOPED_TRACE(At(difficulty, 15, 0));
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    for (int a = 0; a < 360; a += step) {
      const double angle = DegToRad(a);
      const float ex = static_cast<float>(context.px + d * std::cos(angle));
      const float ey = static_cast<float>(context.py + d * std::sin(angle));
      expected.Fx(12, ex, ey);
      // At a = 0 the spawn is d units to the right of the player and faces 180 degrees, back to
      // the left. The sum is left unwrapped, so a = 315 gives 495.
      expected.E(100, ex, ey, DegToRad(a + 180), DegToRad(a + 180));
    }
    ExpectTrace(RecordCall(context, 160, 15, 0), expected);
  }
}

// 161, 166-169: effect then spawn, left then right, 40 units either side.
TEST_F(Traces156To180, PairSpawnersLeftThenRight) {
  struct Case {
    int baseId, left, right;
  };
  // 166 and 167 use the same two kinds with the sides exchanged, so a script that mixed up left
  // and right would fail here.
  for (const Case& c : {Case{161, 102, 103}, Case{166, 108, 109}, Case{167, 109, 108},
                        Case{168, 108, 108}, Case{169, 109, 109}}) {
    for (auto [difficulty, t, mode] : {std::tuple{0, 15, 0}, {3, 57, 1}}) {
      SCOPED_TRACE("script " + std::to_string(c.baseId) + " " + At(difficulty, t, mode));
      const Context context = Skewed(difficulty);
      Trace expected(context, mode);
      expected.Fx(12, context.x - 40, context.y);
      expected.E(c.left, context.x - 40, context.y, DegToRad(90), DegToRad(90));
      expected.Fx(12, context.x + 40, context.y);
      expected.E(c.right, context.x + 40, context.y, DegToRad(90), DegToRad(90));
      ExpectTrace(RecordCall(context, c.baseId, t, mode), expected);
    }
  }
}

// 171: kind 111 facing the player, its move angle turned by each listed offset in order.
TEST_F(Traces156To180, Script171SpreadsItsMoveAngles) {
  // Indexed by difficulty. The lists for d1 and d3 hold no 0, so none of their enemies moves
  // straight at the player.
  const std::vector<std::vector<int>> offsets = {{0}, {20, -20}, {0, 40, -40}, {20, -20, 50, -50}};
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (auto [t, mode] : {std::pair{70, 0}, {57, 1}}) {
      SCOPED_TRACE(At(difficulty, t, mode));
      const Context context = Skewed(difficulty);
      const float aim = Aim(context);
      Trace expected(context, mode);
      for (const int b : offsets[difficulty]) {
        // Only the last argument, the move angle, is turned. The facing stays on the player for
        // the whole group.
        expected.E(111, context.x, context.y, aim, aim + DegToRad(b));
      }
      ExpectTrace(RecordCall(context, 171, t, mode), expected);
    }
  }
}

// 172: straight down at the written constant.
TEST_F(Traces156To180, Script172SpawnsStraightDown) {
  const Context context = Skewed(2);
  Trace expected(context, 0);
  expected.E(112, context.x, context.y, kDown, kDown);
  ExpectTrace(RecordCall(context, 172, 8, 0), expected);
  EXPECT_TRUE(RecordCall(context, 172, 9, 0).calls.empty());
}

// 174: one draw turns both spawns; d2 and d3 on every second frame.
TEST_F(Traces156To180, Script174TurnsThePairByOneDraw) {
  struct Case {
    int difficulty, t, mode, range;
  };
  for (const Case& c : {Case{0, 3, 0, 80}, Case{1, 6, 0, 60}, Case{2, 2, 0, 60}, Case{3, 4, 0, 60},
                        Case{3, 57, 1, 60}}) {
    SCOPED_TRACE(At(c.difficulty, c.t, c.mode));
    Context context = Skewed(c.difficulty);
    context.seed = 31337;
    Trace expected(context, c.mode);
    // The single draw comes before both spawns, and 90 is added to it, so r = 0 would send both
    // straight down. The range is 80 on d0 and 60 on the others.
    const int r = expected.Draw(-c.range, c.range);
    expected.E(115, context.x - 65, context.y - 30, DegToRad(r + 90), DegToRad(r + 90));
    expected.E(115, context.x + 65, context.y - 30, DegToRad(r + 90), DegToRad(r + 90));
    expected.Se(10);
    ExpectTrace(RecordCall(context, 174, c.t, c.mode), expected);
  }
  EXPECT_TRUE(RecordCall(Skewed(1), 174, 4, 0).calls.empty());
}

// 177: six spawns, on d3 a spinning ring of 12 from 8 degrees, then the effect.
TEST_F(Traces156To180, Script177SpawnsOnEveryCall) {
  for (auto [difficulty, t, mode] : {std::tuple{0, 1, 0}, {2, 57, 1}, {3, 2, 0}, {3, 57, 1}}) {
    SCOPED_TRACE(At(difficulty, t, mode));
    const Context context = Skewed(difficulty);
    Trace expected(context, mode);
    for (int a = 0; a < 360; a += 60) {
      expected.E(117, context.x, context.y, DegToRad(a), DegToRad(a));
    }
    if (difficulty == 3) {
      // 8 + 30 * 11 = 338 is the last angle below 368, which makes 12 bullets. Each one's spin is
      // its own firing angle.
      for (int a = 8; a < 368; a += 30) expected.B(11, 2, DegToRad(a)).spin = DegToRad(a);
    }
    expected.Fx(18, context.x, context.y);
    ExpectTrace(RecordCall(context, 177, t, mode), expected);
  }
}

// 178: two effects below the enemy.
TEST_F(Traces156To180, Script178PlacesTwoEffects) {
  const Context context = Skewed(1);
  Trace expected(context, 1);
  expected.Fx(20, context.x - 60, context.y + 100);
  expected.Fx(20, context.x + 60, context.y + 100);
  ExpectTrace(RecordCall(context, 178, 57, 1), expected);
}

// 180: aimed spinning bullets, offsets in the written order.
TEST_F(Traces156To180, Script180SpinsItsAimedShots) {
  // Indexed by difficulty. The negative offset of each pair comes first, the reverse of the order
  // in 171.
  const std::vector<std::vector<int>> offsets = {{0}, {0}, {0, -20, 20}, {0, -20, 20, -40, 40}};
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (auto [t, mode] : {std::pair{40, 0}, {57, 1}}) {
      SCOPED_TRACE(At(difficulty, t, mode));
      const Context context = Skewed(difficulty);
      const float speed = difficulty == 3 ? 3.8f : 3.6f;
      Trace expected(context, mode);
      for (const int b : offsets[difficulty]) {
        // The same value serves as firing angle and as spin, so the spin changes with the aim and
        // the offset.
        const float angle = Aim(context) + DegToRad(b);
        expected.B(11, speed, angle).spin = angle;
      }
      ExpectTrace(RecordCall(context, 180, t, mode), expected);
    }
  }
}

}  // namespace
