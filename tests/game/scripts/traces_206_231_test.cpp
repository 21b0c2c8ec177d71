// Hand traces of enemy scripts 206-231: every argument of every call, in order, with the expected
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

// The angle these scripts write as "1.5707964 rad".
constexpr float kDown = 1.5707964f;

// Labels a failing case with its difficulty, time and mode. Through these tests mode 0 stands for
// an ordinary call and mode 1 for a death call.
std::string At(int difficulty, int t, int mode) {
  return "d" + std::to_string(difficulty) + " t " + std::to_string(t) + " mode " +
         std::to_string(mode);
}

using Traces206To231 = script_census::RangeTest<206, 231>;

// "-> step := S" on the enemy the trace's last E spawned: a call of the current rule, made right
// after that spawn.
void SpawnedStep(Trace& expected, int step) {
  // The slot must be read before Fx appends its call, because after that the last call in the
  // trace would be the new one and not the spawn. The helper therefore has to follow an E
  // directly, with nothing recorded in between, and needs at least one call in the trace.
  const int slot = expected.calls().back().returnedSlot;
  // Fx is used here to append a call under the rule in force. Its zero arguments are placeholders,
  // and the kind, target slot and step value are written over it through the returned reference.
  Call& call = expected.Fx(0, 0, 0);
  call.kind = CallKind::kSpawnedStep;
  call.targetSlot = slot;
  call.value = step;
}

// B ... life=L spin=theta: the spin is the bullet's own angle.
Call& Spun(Trace& expected, int kind, float speed, float angle, int life = 400) {
  // B sets kind, speed and angle; life and spin are filled in afterwards through the reference it
  // returns. The spin is the angle argument as passed, not reduced to one turn, so callers hand
  // over the same sum that the script's rule writes.
  Call& call = expected.B(kind, speed, angle);
  call.life = life;
  call.spin = angle;
  return call;
}

// A bar of still bullets of life 1, angle 0, from the points pt(start + spacing k, facing) for k
// from firstK below lastK.
void StillBar(Trace& expected, const Context& c, int kind, int firstK, int lastK, int start,
              int spacing) {
  // The range is half open. With -20, 20, 260 and 12 the distances run from 260 - 240 = 20 to 260
  // + 228 = 488, which makes 40 bullets. With -3, 4, 0 and 10 they run from -30 to 30, seven
  // bullets centred on the source. If firstK is not below lastK, nothing is added.
  for (int k = firstK; k < lastK; ++k) {
    Call& bullet = expected.B(kind, 0, 0);
    bullet.life = 1;
    const auto [ox, oy] = Pt(c, start + spacing * k, c.facing);
    bullet.ox = ox;
    bullet.oy = oy;
  }
}

// The first seed from which GetRandomRange(lo, hi) draws `value` first.
uint32_t SeedDrawingFirst(int lo, int hi, int value) {
  // Tries seeds upwards from 1, so the 0 returned on failure can't be mistaken for a found seed.
  // Each try reseeds the shared generator, so its earlier state is lost; call this before setting
  // up a case whose draws matter.
  for (uint32_t seed = 1; seed < 1000000; ++seed) {
    SeedRandom(seed);
    if (GetRandomRange(lo, hi) == value) return seed;
  }
  // ADD_FAILURE marks the test as failed but lets it run on, so the caller still gets a seed,
  // namely 0, and goes on with its cases.
  ADD_FAILURE() << "no seed draws " << value << " from " << lo << ".." << hi << " first";
  return 0;
}

// --- Sprays with escorts ---------------------------------------------------------------------

struct Shot {
  int kind;
  float speed;
  int degrees;
};

// 206 and 207: the escorts at facing + each offset, then one bullet per tuple in the order
// listed, at facing + b degrees, life 800.
void ExpectSpray(Trace& expected, const Context& c, const std::vector<float>& escortOffsets,
                 const std::vector<Shot>& shots) {
  // The escorts come before the bullets, and the trace is compared in order, so swapping the two
  // loops would fail every case. An offset is added to the facing for both angles of the spawn,
  // which makes an escort move the way it faces.
  for (float offset : escortOffsets) {
    expected.E(162, c.x, c.y, c.facing + offset, c.facing + offset);
  }
  for (const Shot& shot : shots) {
    expected.B(shot.kind, shot.speed, c.facing + DegToRad(shot.degrees)).life = 800;
  }
}

TEST_F(Traces206To231, Scripts206And207FireTheirTuplesInOrderWithEscorts) {
  // kDown is used here as an offset from the facing, a quarter turn, and not as the direction
  // straight down. The second escort of 206 therefore points down only if the facing is 0.
  const std::vector<float> two = {0.0f, kDown};
  const std::vector<float> three = {DegToRad(0), DegToRad(130), DegToRad(270)};
  // The d0 lists are the d1 lists with three shots left out, but not the same three: 206 drops
  // those at 240, 160 and 280 degrees, while 207 keeps 240 and drops 160, 100 and 280. The order
  // within a list is the firing order, so new entries can't simply go at the end.
  const std::vector<Shot> d0of206 = {{6, 2.0f, 120}, {4, 2.8f, 80},  {4, 2.8f, 320}, {2, 3.2f, 60},
                                     {2, 3.3f, 100}, {2, 3.4f, 170}, {2, 3.6f, 340}};
  const std::vector<Shot> d1of206 = {{6, 2.0f, 120}, {6, 2.4f, 240}, {4, 2.8f, 80},  {4, 3.0f, 160},
                                     {4, 2.8f, 320}, {2, 3.2f, 60},  {2, 3.3f, 100}, {2, 3.4f, 170},
                                     {2, 3.5f, 280}, {2, 3.6f, 340}};
  const std::vector<Shot> d0of207 = {{6, 2.4f, 120}, {6, 2.8f, 240}, {4, 3.2f, 80}, {4, 3.2f, 320},
                                     {2, 3.6f, 60},  {2, 3.8f, 180}, {2, 4.0f, 340}};
  const std::vector<Shot> d1of207 = {{6, 2.4f, 120}, {6, 2.8f, 240}, {4, 3.2f, 80},  {4, 3.4f, 160},
                                     {4, 3.2f, 320}, {2, 3.6f, 60},  {2, 3.7f, 100}, {2, 3.8f, 180},
                                     {2, 3.9f, 280}, {2, 4.0f, 340}};
  struct Case {
    int baseId, difficulty, period;
    const std::vector<float>* escorts;
    const std::vector<Shot>* shots;
  };
  // The d1 lists serve difficulties 1 to 3, which differ in their period alone. The escorts and
  // shots are held by pointer, so the vectors above must outlive this table.
  const std::vector<Case> cases = {{207, 3, 5, &three, &d1of207}, {207, 0, 9, &three, &d0of207},
                                   {207, 1, 8, &three, &d1of207}, {207, 2, 6, &three, &d1of207},
                                   {206, 0, 17, &two, &d0of206},  {206, 1, 15, &two, &d1of206},
                                   {206, 2, 12, &two, &d1of206},  {206, 3, 10, &two, &d1of206}};
  for (const Case& c : cases) {
    const Context context = Skewed(c.difficulty);
    // Testing one period and four shows that the script repeats: for period 5 it fires at t 5 and
    // t 20. Both modes expect the same calls, so a death call landing on a multiple of the period
    // fires too.
    for (int t : {c.period, 4 * c.period}) {
      for (int mode : {0, 1}) {
        SCOPED_TRACE("script " + std::to_string(c.baseId) + " " + At(c.difficulty, t, mode));
        Trace expected(context, mode);
        ExpectSpray(expected, context, *c.escorts, *c.shots);
        ExpectTrace(RecordCall(context, c.baseId, t, mode), expected);
      }
    }
    // Between the periods nothing, as a death call too.
    EXPECT_TRUE(RecordCall(context, c.baseId, c.period + 1, 0).calls.empty());
    // With period 5 these two checks look at t 6 in an ordinary call and t 4 in a death call, one
    // step to either side of a firing time.
    EXPECT_TRUE(RecordCall(context, c.baseId, c.period - 1, 1).calls.empty());
  }
}

// --- The beam --------------------------------------------------------------------------------

// 209: the sprite 240 out along the facing (165 while charging, then 166 on even t and 167 on
// odd), and from t 70 the row of kind 21 from 260 + 12k, k = -20..19.
TEST_F(Traces206To231, Script209ChargesThenLaysItsRow) {
  for (int difficulty : {0, 2}) {
    const Context context = Skewed(difficulty);
    const auto [cx, cy] = Pt(context, 240, context.facing);
    // The list straddles the switch: 69 is the last charging call and 70 the first with the row.
    // The death calls at 0 and 57 expect the charging sprite and those at 100 and 101 the row, so
    // the mode changes nothing.
    for (auto [t, mode] : std::vector<std::pair<int, int>>{
             {1, 0}, {69, 0}, {70, 0}, {71, 0}, {300, 0}, {0, 1}, {57, 1}, {100, 1}, {101, 1}}) {
      SCOPED_TRACE(At(difficulty, t, mode));
      Trace expected(context, mode);
      if (t < 70) {
        expected.E(165, cx, cy, context.facing, context.facing);
      } else {
        // From t 70 the sprite kind follows parity, so 70 gives 166 and 71 gives 167. The sprite
        // must be recorded before the row, since the order of calls is part of what is compared.
        expected.E(t % 2 == 0 ? 166 : 167, cx, cy, context.facing, context.facing);
        StillBar(expected, context, 21, -20, 20, 260, 12);
      }
      ExpectTrace(RecordCall(context, 209, t, mode), expected);
    }
  }
  // No sound at the switch: the call at t 70 makes only the sprite and the 40 bullets.
  EXPECT_EQ(RecordCall(Skewed(3), 209, 70, 0).calls.size(), 41u);
}

// --- Fixed spreads ---------------------------------------------------------------------------

struct FixedShot {
  int kind;
  float speed;
  int degrees;      // from straight down
  int spinDegrees;  // the spin from straight down; the angle's own unless told otherwise
};

// 210: at t 15 only, every bullet life 800, angles counted from straight down.
TEST_F(Traces206To231, Script210FiresOneSpreadWithSpinsEqualToItsAnglesButTwo) {
  // Builds one shot per angle with the spin equal to the angle. Shots whose spin differs have to
  // be written out as full entries, as the two in the second list are.
  auto same = [](int kind, float speed, std::vector<int> degrees) {
    std::vector<FixedShot> shots;
    for (int b : degrees) shots.push_back({kind, speed, b, b});
    return shots;
  };
  auto join = [](std::vector<std::vector<FixedShot>> parts) {
    std::vector<FixedShot> shots;
    for (const auto& part : parts) shots.insert(shots.end(), part.begin(), part.end());
    return shots;
  };
  // Indexed by difficulty, with 6, 8, 8 and 10 shots. The angles 170 and -190 are a full turn
  // apart and so name the same direction; both stay in the list because the script fires a bullet
  // for each.
  const std::vector<std::vector<FixedShot>> byDifficulty = {
      join({same(4, 1.6f, {0}), same(3, 1.2f, {20, -20, 170, -190, -180})}),
      join({same(3, 1.8f, {10, -10, 0}),
            {{4, 1.4f, 30, 20}, {4, 1.4f, -30, -20}},
            same(4, 1.4f, {170, -190, -180})}),
      join({same(3, 2.0f, {10, -10, 0}), same(4, 2.0f, {20, -20}),
            same(4, 1.6f, {170, -190, -180})}),
      join({same(3, 2.4f, {10, -10, 0}), same(4, 1.8f, {20, -20}), same(5, 2.4f, {40, -40}),
            same(4, 1.8f, {170, -190, -180})})};
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    const Context context = Skewed(difficulty);
    SCOPED_TRACE(At(difficulty, 15, 0));
    Trace expected(context, 0);
    for (const FixedShot& shot : byDifficulty[difficulty]) {
      Call& call = expected.B(shot.kind, shot.speed, kDown + DegToRad(shot.degrees));
      call.life = 800;
      call.spin = kDown + DegToRad(shot.spinDegrees);
    }
    ExpectTrace(RecordCall(context, 210, 15, 0), expected);
    // 30 is a multiple of 15, so an empty result here shows that the spread comes once and is not
    // repeated every 15.
    EXPECT_TRUE(RecordCall(context, 210, 30, 0).calls.empty());
    EXPECT_TRUE(RecordCall(context, 210, 57, 1).calls.empty());
  }
  // d1's two kind 4 bullets: at +-30 degrees, spun only +-20.
  const Recording d1 = RecordCall(Skewed(1), 210, 15, 0);
  // An ASSERT, not an EXPECT, because the next lines index calls 3 and 4, which would be out of
  // bounds in a shorter recording.
  ASSERT_EQ(d1.calls.size(), 8u);
  // Calls 0 to 2 are the kind 3 bullets, so 3 and 4 are the pair with its own spin. Angle minus
  // spin is 30 - 20 = 10 degrees for the first and -30 + 20 = -10 for the second.
  EXPECT_NEAR(d1.calls[3].angleC - d1.calls[3].spin, DegToRad(10), kTolerance);
  EXPECT_NEAR(d1.calls[4].angleC - d1.calls[4].spin, DegToRad(-10), kTolerance);
}

// --- The outward spiral ----------------------------------------------------------------------

// 213: w = (5t) degrees; the spawn 0.3 t out along w (kind 169 on the multiples of the kind
// test, else 170) and four bullets about w; the effect first on the multiples of 16.
TEST_F(Traces206To231, Script213SpiralsItsSpawnsOutwards) {
  struct Case {
    int difficulty, t, kind;
    float kind1Speed, otherSpeed;
    double distance;
  };
  // The distance column holds 0.3 t worked out by hand, for example 0.3 * 208 = 62.4. Of these
  // times 208, 48 and 16 are multiples of 16, so those cases also expect the leading effect.
  const std::vector<Case> cases = {{0, 200, 170, 2.0f, 2.6f, 60.0}, {0, 208, 169, 2.0f, 2.6f, 62.4},
                                   {1, 18, 170, 2.4f, 3.0f, 5.4},   {1, 48, 169, 2.4f, 3.0f, 14.4},
                                   {2, 10, 169, 2.4f, 3.0f, 3.0},   {2, 15, 170, 2.4f, 3.0f, 4.5},
                                   {3, 16, 169, 2.4f, 3.0f, 4.8},   {3, 12, 170, 2.4f, 3.0f, 3.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, 0));
    const Context context = Skewed(c.difficulty);
    Trace expected(context, 0);
    if (c.t % 16 == 0) expected.Fx(26, context.x, context.y);
    // The effect is recorded before the change of rule and the spawn and bullets after it. Moving
    // this line up would put the effect under rule 2.
    expected.Rule(2);
    // The angle is not wrapped: t 200 gives 1000 degrees, which points the same way as 280. The
    // offset is worked out in double and narrowed to float once, after the centre has been added.
    const float w = DegToRad(5 * c.t);
    const double out = 0.3 * c.t;
    const float ex = static_cast<float>(context.x + out * std::cos(static_cast<double>(w)));
    const float ey = static_cast<float>(context.y + out * std::sin(static_cast<double>(w)));
    expected.E(c.kind, ex, ey, w, w);
    Spun(expected, 1, c.kind1Speed, w + DegToRad(90), 800);
    Spun(expected, 1, c.kind1Speed, w - DegToRad(90), 800);
    Spun(expected, 3, c.otherSpeed, w - DegToRad(180), 800);
    Spun(expected, 5, c.otherSpeed, w, 800);
    const Recording actual = RecordCall(context, 213, c.t, 0);
    ExpectTrace(actual, expected);
    // The spawn is call 1 when the effect precedes it and call 0 otherwise. Its distance from the
    // source is checked against the hand-worked figure, so a mistake shared by the script and the
    // expressions above would still show.
    const Call& spawn = actual.calls[c.t % 16 == 0 ? 1 : 0];
    EXPECT_NEAR(std::hypot(spawn.ex - context.x, spawn.ey - context.y), c.distance, 1e-3);
  }
}

// --- Random columns and offsets --------------------------------------------------------------

// 217: X = 20 (r1 + 6) with the edge columns pulled inside the field, Y drawn 2..50.
void Expect217(Trace& expected) {
  // Both draws come from one seeded sequence, so they have to be made in the script's order,
  // column first. The edge tests follow: r1 = 0 gives 120 and becomes 121, r1 = 20 gives 520 and
  // becomes 519, and r1 = 1 gives 140 and is left alone.
  const int r1 = expected.Draw(0, 20);
  int column = 20 * (r1 + 6);
  const int r2 = expected.Draw(2, 50);
  if (column <= 120) column = 121;
  if (column >= 520) column = 519;
  const float x = static_cast<float>(column);
  const float y = static_cast<float>(r2);
  expected.E(164, x, y, DegToRad(90), DegToRad(90));
  expected.Fx(25, x, y);
}

TEST_F(Traces206To231, Script217KeepsItsDropsInsideTheField) {
  const uint32_t drawsZero = SeedDrawingFirst(0, 20, 0);
  const uint32_t drawsTwenty = SeedDrawingFirst(0, 20, 20);
  struct Case {
    uint32_t seed;
    int difficulty, t;
    float column;  // 0: as drawn
  };
  const std::vector<Case> cases = {{drawsZero, 0, 12, 121.0f}, {drawsTwenty, 0, 12, 519.0f},
                                   {drawsZero, 2, 10, 121.0f}, {drawsTwenty, 3, 8, 519.0f},
                                   {777, 1, 36, 0.0f},         {20261213, 0, 48, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " " + At(c.difficulty, c.t, 0));
    Context context = Skewed(c.difficulty);
    context.seed = c.seed;
    Trace expected(context, 0);
    if (c.t % 16 == 0) expected.Fx(26, context.x, context.y);
    expected.Rule(2);
    Expect217(expected);
    const Recording actual = RecordCall(context, 217, c.t, 0);
    ExpectTrace(actual, expected);
    // The emptiness test keeps back() from being called on a recording without calls. The last
    // call is the kind 25 effect, which shares its x with the spawn, and small whole numbers are
    // exact in float, so plain equality is enough.
    if (c.column != 0.0f && !actual.calls.empty()) {
      EXPECT_EQ(actual.calls.back().fx, c.column);
    }
  }
}

// 230: rx, ry, then the draw for mu, then the one for theta.
TEST_F(Traces206To231, Script230DrawsOffsetThenMoveAngleThenFacing) {
  struct Case {
    int difficulty, t, rx, ry;
  };
  const std::vector<Case> cases = {
      {0, 48, 150, 50}, {0, 24, 150, 50}, {1, 18, 150, 50}, {2, 14, 180, 80}, {3, 8, 180, 100}};
  for (uint32_t seed : {4242u, 20261213u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " " + At(c.difficulty, c.t, 0));
      Context context = Skewed(c.difficulty);
      context.seed = seed;
      Trace expected(context, 0);
      if (c.t % 16 == 0) expected.Fx(26, context.x, context.y);
      expected.Rule(2);
      // Each draw has its own statement because C++ doesn't fix the order in which function
      // arguments are evaluated; drawing inside the call to E could mix up the sequence. Note that
      // theta is drawn last but passed before mu.
      const int rx = expected.Draw(-c.rx, c.rx);
      const int ry = expected.Draw(-c.ry, c.ry);
      const int mu = expected.Draw(0, 360);
      const int theta = expected.Draw(0, 360);
      expected.E(183, context.x + static_cast<float>(rx), context.y + static_cast<float>(ry),
                 DegToRad(theta), DegToRad(mu));
      ExpectTrace(RecordCall(context, 230, c.t, 0), expected);
    }
  }
}

// --- Spawns put into step 10 -----------------------------------------------------------------

// 224 at t 20: thirty angles 12 degrees apart, two kind 178 each; the second goes into step 10
// at once.
TEST_F(Traces206To231, Script224PutsTheSecondOfEachPairIntoStep10) {
  for (int difficulty : {0, 3}) {
    SCOPED_TRACE(At(difficulty, 20, 0));
    const Context context = Skewed(difficulty);
    Trace expected(context, 0);
    expected.Rule(2);
    // The angles run from 0 to 348, thirty of them, which gives 60 spawns and 30 step calls.
    // SpawnedStep acts on the latest spawn, so it must follow the second E of a pair.
    for (int a = 0; a < 360; a += 12) {
      expected.E(178, context.x, context.y, DegToRad(a), DegToRad(a));
      expected.E(178, context.x, context.y, DegToRad(a), DegToRad(a));
      SpawnedStep(expected, 10);
    }
    const Recording actual = RecordCall(context, 224, 20, 0);
    ExpectTrace(actual, expected);
    EXPECT_EQ(script_test::KindCounts(actual)[1178], 60);
  }
  // t 32 is a multiple of 16 only: the effect alone.
  Trace effect(Skewed(0), 0);
  effect.Fx(26, Skewed(0).x, Skewed(0).y);
  ExpectTrace(RecordCall(Skewed(0), 224, 32, 0), effect);
}

// 228: one kind 178 at a drawn angle; on the multiples of the step test it enters step 10.
TEST_F(Traces206To231, Script228StepsOnlyOnTheLongerPeriod) {
  struct Case {
    int difficulty, t;
    bool stepped;
  };
  // At d3, t 12 is a multiple of 4 but not of 8, so it spawns without the step. No effect is
  // expected at d0 t 16, unlike in the scripts that open with one on multiples of 16.
  const std::vector<Case> cases = {{0, 8, false}, {0, 16, true}, {1, 6, false},
                                   {1, 12, true}, {2, 5, false}, {2, 10, true},
                                   {3, 4, false}, {3, 8, true},  {3, 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.difficulty, c.t, 0));
    Context context = Skewed(c.difficulty);
    context.seed = 31337;
    Trace expected(context, 0);
    const int r = expected.Draw(0, 360);
    expected.E(178, context.x, context.y, DegToRad(r), DegToRad(r));
    if (c.stepped) SpawnedStep(expected, 10);
    ExpectTrace(RecordCall(context, 228, c.t, 0), expected);
  }
}

// --- Guardless scripts as death calls --------------------------------------------------------

// 221: the bar of seven kind 22 (k = -3..3, 10 apart along the facing) on every call.
TEST_F(Traces206To231, Script221LaysItsBarOnEveryCallAndAsADeathCall) {
  for (int difficulty : {0, 3}) {
    const Context context = Skewed(difficulty);
    for (auto [t, mode] : std::vector<std::pair<int, int>>{{0, 1}, {57, 1}, {1, 0}, {333, 0}}) {
      SCOPED_TRACE(At(difficulty, t, mode));
      Trace expected(context, mode);
      StillBar(expected, context, 22, -3, 4, 0, 10);
      ExpectTrace(RecordCall(context, 221, t, mode), expected);
    }
  }
}

// 222: kind 176 at aim + a for a = 0 up to below 360 in steps of 120, 90 (d1, d2) or 60 (d3).
TEST_F(Traces206To231, Script222SpawnsItsFanOnEveryCallAndAsADeathCall) {
  // The steps give 3, 4, 4 and 6 spawns; 120, for example, yields 0, 120 and 240. The loop stops
  // below 360, so the first direction is not spawned twice.
  const std::vector<int> steps = {120, 90, 90, 60};
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    const Context context = Skewed(difficulty);
    for (auto [t, mode] : std::vector<std::pair<int, int>>{{0, 1}, {57, 1}, {7, 0}}) {
      SCOPED_TRACE(At(difficulty, t, mode));
      Trace expected(context, mode);
      const float aim = Aim(context);
      for (int a = 0; a < 360; a += steps[difficulty]) {
        expected.E(176, context.x, context.y, aim + DegToRad(a), aim + DegToRad(a));
      }
      ExpectTrace(RecordCall(context, 222, t, mode), expected);
    }
  }
}

// --- Placed spawns ---------------------------------------------------------------------------

// 226: alternate sides, each 20 lower than the last.
TEST_F(Traces206To231, Script226AlternatesSidesEachLower) {
  // The heights follow 20 + t / 2, so t 40 gives 40 and t 160 gives 100. The odd multiples of 40
  // go to x 500 and the even ones to x 140.
  const std::vector<std::tuple<int, float, float>> cases = {
      {40, 500, 40}, {80, 140, 60}, {120, 500, 80}, {160, 140, 100}};
  const Context context = Skewed(0);
  for (auto [t, ex, ey] : cases) {
    SCOPED_TRACE(At(0, t, 0));
    Trace expected(context, 0);
    expected.E(181, ex, ey, kDown, kDown);
    ExpectTrace(RecordCall(context, 226, t, 0), expected);
  }
  EXPECT_TRUE(RecordCall(context, 226, 60, 0).calls.empty());
}

// --- One call of each remaining form ---------------------------------------------------------

struct FormCase {
  // One row of the table: what to run and a function that appends the expected calls in order. The
  // seed matters just to the forms that draw; the others carry 1.
  const char* what;
  int baseId, difficulty, t, mode;
  uint32_t seed;
  std::function<void(Trace&, const Context&)> expect;
};

TEST_F(Traces206To231, RemainingFormsMakeEveryArgumentAsWritten) {
  const std::vector<FormCase> cases = {
      {"208: a drawn spawn 40 out at the drawn angle", 208, 1, 18, 0, 99,
       [](Trace& e, const Context& c) {
         const int r = e.Rule(2).Draw(0, 360);
         const auto [ex, ey] = Pt(c, 40, DegToRad(r));
         e.E(164, ex, ey, DegToRad(r), DegToRad(r));
       }},
      {"208: the effect every 16", 208, 3, 16, 0, 99,
       [](Trace& e, const Context& c) {
         e.Fx(26, c.x, c.y);
         const int r = e.Rule(2).Draw(0, 360);
         const auto [ex, ey] = Pt(c, 40, DegToRad(r));
         e.E(164, ex, ey, DegToRad(r), DegToRad(r));
       }},
      {"211: kind 148 at the player", 211, 2, 48, 0, 1,
       [](Trace& e, const Context& c) { e.E(148, c.x, c.y, Aim(c), Aim(c)); }},
      {"212: a pair at fixed points", 212, 3, 20, 0, 1,
       [](Trace& e, const Context&) {
         e.E(148, 170, 60, kDown, kDown);
         e.E(148, 470, 60, kDown, kDown);
       }},
      {"214 d0: one aimed", 214, 0, 40, 0, 1,
       [](Trace& e, const Context& c) { Spun(e, 11, 2.0f, Aim(c), 800); }},
      {"214 d1: square to the facing, then aimed", 214, 3, 20, 0, 1,
       [](Trace& e, const Context& c) {
         Spun(e, 11, 2.0f, c.facing + DegToRad(90), 800);
         Spun(e, 11, 2.0f, c.facing - DegToRad(90), 800);
         Spun(e, 11, 2.0f, Aim(c), 800);
       }},
      {"215: a drawn angle, then the effect", 215, 0, 30, 0, 555,
       [](Trace& e, const Context& c) {
         const int r = e.Draw(0, 360);
         e.E(172, c.x, c.y, DegToRad(r), DegToRad(r));
         e.Fx(25, c.x, c.y);
       }},
      {"216: three lines of three, speeds from k", 216, 0, 60, 0, 1,
       [](Trace& e, const Context& c) {
         for (int b : {0, 30, -30}) {
           for (int k = 0; k < 3; ++k) {
             // The speeds are 2.5, 2.7 and 2.9 along each line. All three bullets of a line are
             // recorded before the next line starts, so the loops can't be exchanged.
             Spun(e, 12, 2.5f + 0.2f * static_cast<float>(k), Aim(c) + DegToRad(b));
           }
         }
       }},
      {"218: a ring at the player", 218, 1, 20, 0, 1,
       [](Trace& e, const Context& c) {
         for (int k = 0; k < 6; ++k) Spun(e, 2, 2.4f, Aim(c) + DegToRad(k * 60));
       }},
      {"219: four at named points", 219, 0, 20, 0, 1,
       [](Trace& e, const Context& c) {
         for (auto [ex, ey] : std::vector<std::pair<float, float>>{
                  {c.x + 120, c.y}, {c.x - 120, c.y}, {c.x, c.y + 50}, {c.x, c.y - 50}}) {
           e.E(173, ex, ey, kDown, kDown);
         }
       }},
      {"220 d1: three at the player, a ring offset 30", 220, 1, 80, 0, 1,
       [](Trace& e, const Context& c) {
         for (int b : {0, 60, -60}) e.E(174, c.x, c.y, Aim(c) + DegToRad(b), Aim(c) + DegToRad(b));
         for (int k = 0; k < 6; ++k) Spun(e, 11, 2.0f, Aim(c) + DegToRad(30) + DegToRad(k * 60));
       }},
      {"220 d3: five at the player, a ring offset 10", 220, 3, 30, 0, 1,
       [](Trace& e, const Context& c) {
         for (int b : {0, 40, -40, 80, -80}) {
           e.E(174, c.x, c.y, Aim(c) + DegToRad(b), Aim(c) + DegToRad(b));
         }
         for (int k = 0; k < 18; ++k) Spun(e, 11, 2.4f, Aim(c) + DegToRad(10) + DegToRad(k * 20));
       }},
      {"223: an effect", 223, 2, 32, 0, 1, [](Trace& e, const Context& c) { e.Fx(24, c.x, c.y); }},
      {"225: along the facing", 225, 3, 45, 0, 1,
       [](Trace& e, const Context& c) { Spun(e, 12, 3.0f, c.facing); }},
      {"227: a fresh draw per bullet, a ring, three escorts", 227, 0, 40, 0, 8080,
       [](Trace& e, const Context& c) {
         // The third number is the half-width of the draw in degrees, so the kind 4 bullets stray
         // up to 20 either way and the kind 6 ones up to 10. Each bullet takes its own draw in
         // list order; sharing one draw would shift the sequence.
         const std::vector<std::tuple<int, float, int>> shots = {{4, 2.0f, 20}, {4, 2.1f, 20},
                                                                 {4, 2.2f, 20}, {4, 2.3f, 20},
                                                                 {6, 2.4f, 10}, {6, 2.5f, 10}};
         for (auto [kind, speed, n] : shots) {
           const int r = e.Draw(-n, n);
           e.B(kind, speed, Aim(c) + DegToRad(r));
         }
         Ring(e, 2, 1.6f, Aim(c), 30, 1000);
         for (int b : {0, 40, -40}) e.E(182, c.x, c.y, Aim(c) + DegToRad(b), Aim(c) + DegToRad(b));
       }},
      {"229: four square from the facing", 229, 1, 15, 0, 1,
       [](Trace& e, const Context& c) {
         for (int b : {0, 90, 180, 270}) {
           e.E(184, c.x, c.y, c.facing + DegToRad(b), c.facing + DegToRad(b));
         }
       }},
      {"231 d2: a faster ring of four", 231, 3, 20, 0, 1,
       [](Trace& e, const Context& c) { Ring(e, 6, 2.4f, Aim(c), 4, 1000); }},
      {"231 d0", 231, 1, 20, 0, 1,
       [](Trace& e, const Context& c) { Ring(e, 6, 2.0f, Aim(c), 4, 1000); }},
  };
  for (const FormCase& c : cases) {
    // At adds the difficulty that is really run, which may differ from the d in the label: "231
    // d0" runs at difficulty 1.
    SCOPED_TRACE(std::string(c.what) + " " + At(c.difficulty, c.t, c.mode));
    Context context = Skewed(c.difficulty);
    // The seed goes in before the trace is built and the script is run, since both take their
    // draws from this context and must see the same numbers.
    context.seed = c.seed;
    Trace expected(context, c.mode);
    c.expect(expected, context);
    ExpectTrace(RecordCall(context, c.baseId, c.t, c.mode), expected);
  }
}

}  // namespace
