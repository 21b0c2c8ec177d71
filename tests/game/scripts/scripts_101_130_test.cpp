// Scripts 101-130 where a transcription slips most easily: how much a volley holds and which
// slots fire it (102), the streams that sweep with t (104), the rings that turn only on a second
// multiple (105), the kind cycle of 119, the long-period fans of 128, the side 130 takes, and
// 122 firing through the enemy pass from outside the field where 121 stays silent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/harness/script_recorder.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/stage/enemy_passes.h"

namespace {

using script_test::Call;
using script_test::CallKind;
using script_test::CallsOf;
using script_test::Context;
using script_test::KindCounts;
using script_test::Record;
using script_test::Recording;

// Radians. Recorded angles are compared with values computed here in double, so a small slack
// absorbs float rounding; 1e-4 is about 0.006 degrees, far below the whole-degree steps the tests
// tell apart.
constexpr double kTol = 1e-4;
constexpr double kHalfPi = std::numbers::pi / 2;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The angle a - b folded into (-pi, pi].
double Turn(double a, double b) { return std::remainder(a - b, 2 * std::numbers::pi); }

// The default slot 20 is a multiple of both 5 and 4, so script 102 can fire from it on d0 and d1;
// a case that tests the slot rule has to name its own slot.
Context At(int t, int difficulty, int slot = 20) {
  Context c;
  c.t = t;
  c.difficulty = difficulty;
  c.slot = slot;
  return c;
}

TEST(Scripts101To130, VolleysHoldWhatTheirRulesCount) {
  struct Case {
    int id, difficulty, t, mode, slot;
    std::map<int, int> expected;  // bullets by kind, enemies as 1000 + kind
    // Compared exactly, so a script that takes one random draw too many or too few fails even when
    // its volley is right.
    int draws;
  };
  // Mode 1 is a death call, often made at t 57 to show whether a rule then ignores its period. On
  // d0 script 119 spawns at multiples of 15, yet at 57 it still gives one enemy: 57 / 15 = 3 picks
  // kind 36, hence 1036. Its two rings stay away, and 125 gives nothing at all.
  const Case cases[] = {
      {101, 0, 3, 0, 20, {{1001, 1}}, 2},
      {101, 0, 4, 0, 20, {}, 0},
      {101, 3, 57, 1, 20, {{1001, 1}}, 2},
      // 102 fires from slots that are multiples of 5 (d0) or 4 (d1), as a death script too.
      {102, 0, 20, 0, 10, {{2, 1}}, 0},
      {102, 0, 20, 0, 12, {}, 0},
      {102, 0, 20, 0, 15, {{2, 1}}, 0},
      {102, 0, 57, 1, 11, {}, 0},
      {102, 0, 57, 1, 15, {{2, 1}}, 0},
      {102, 1, 20, 0, 10, {}, 0},
      {102, 1, 20, 0, 12, {{2, 1}}, 0},
      {102, 1, 57, 1, 12, {{2, 1}}, 0},
      {102, 2, 20, 0, 11, {{2, 1}}, 1},
      {102, 3, 15, 0, 11, {{4, 1}}, 1},
      {104, 2, 2, 0, 20, {{4, 4}, {2, 4}}, 0},
      {104, 3, 2, 0, 20, {}, 0},
      {107, 2, 40, 0, 20, {{1023, 3}, {4, 36}}, 0},
      {110, 2, 3, 0, 20, {{3, 20}}, 0},
      {114, 2, 5, 0, 20, {{1024, 1}}, 0},
      {116, 2, 3, 0, 20, {{1, 2}, {3, 2}, {5, 1}}, 0},
      {119, 0, 45, 0, 20, {{1036, 1}, {7, 10}, {8, 10}}, 0},
      {119, 0, 30, 0, 20, {{1037, 1}}, 0},
      {119, 0, 57, 1, 20, {{1036, 1}}, 0},
      {119, 3, 30, 0, 20, {{1036, 1}, {7, 30}, {8, 30}}, 0},
      // A negative step timer names no kind; the rings still follow t.
      {119, 0, -15, 1, 20, {}, 0},
      {120, 2, 30, 0, 20, {{1038, 2}, {1093, 1}, {1094, 1}, {1039, 1}, {11, 12}}, 0},
      {120, 3, 25, 0, 20, {{1038, 2}, {1093, 1}, {1094, 1}, {1039, 1}, {11, 16}}, 0},
      {121, 3, 30, 0, 20, {{1041, 1}}, 1},
      {122, 0, 7, 0, 20, {{4, 20}}, 0},
      {122, 3, 0, 1, 20, {{4, 20}}, 0},
      {123, 0, 10, 0, 20, {{1043, 4}}, 2},
      {124, 3, 57, 1, 20, {{1043, 1}}, 1},
      // 125 runs no rule as a death script; its two rules meet at t 840.
      {125, 0, 57, 1, 20, {}, 0},
      {125, 0, 120, 0, 20, {{1095, 1}, {3, 12}}, 0},
      {125, 0, 840, 0, 20, {{1043, 1}, {1095, 1}, {3, 12}}, 1},
      {125, 3, 40, 0, 20, {{1095, 1}, {5, 24}}, 0},
      {126, 3, 4, 0, 20, {{1044, 1}, {1045, 1}}, 2},
      {128, 0, 12, 0, 20, {{1047, 1}}, 0},
      {128, 0, 36, 0, 20, {{1047, 1}, {5, 4}}, 0},
      {128, 0, 72, 0, 20, {{1047, 1}, {5, 5}}, 0},
      {128, 0, 57, 1, 20, {{1047, 1}, {5, 4}}, 0},
      {128, 3, 24, 0, 20, {{1047, 1}, {5, 6}}, 0},
      {128, 3, 48, 0, 20, {{1047, 1}, {5, 9}}, 0},
      {129, 0, 30, 0, 20, {}, 0},
      {129, 3, 25, 0, 20, {{7, 5}}, 0},
      // 130's rule has no death bypass.
      {130, 0, 12, 1, 20, {}, 0},
      {130, 0, 15, 1, 20, {{8, 5}, {10, 1}}, 1},
      {130, 3, 10, 0, 20, {}, 0},
  };
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty, k.slot), static_cast<int16_t>(k.id), k.mode);
    const std::string where = std::to_string(k.id) + " d" + std::to_string(k.difficulty) + " t " +
                              std::to_string(k.t) + " mode " + std::to_string(k.mode) + " slot " +
                              std::to_string(k.slot);
    // The whole maps are compared, so an unexpected kind fails as surely as a wrong count, and an
    // empty map demands that no bullet or enemy was made.
    EXPECT_EQ(KindCounts(r), k.expected) << where;
    EXPECT_EQ(r.draws, k.draws) << where;
  }
}

// Sounds do not enter the counts above, so they are checked here, in order and with repeats: 123
// must ask for sound 10 twice. 128 on d0 is silent at t 12, where it only spawns its enemy, and
// sounds at t 36, where the fan joins in.
TEST(Scripts101To130, SoundsComeOnlyWhereTheRulesAskForThem) {
  struct Case {
    int id, difficulty, t, mode;
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {123, 0, 10, 0, {10, 10}}, {123, 2, 57, 1, {10, 10}}, {125, 1, 80, 0, {12}},
      {125, 1, 10, 0, {}},       {126, 0, 12, 0, {11}},     {128, 0, 12, 0, {}},
      {128, 0, 36, 0, {10}},     {128, 1, 32, 0, {10}},     {128, 2, 57, 1, {10}},
      {128, 2, 16, 0, {}},
  };
  for (const Case& k : cases) {
    std::vector<int> sounds;
    // The Recording is a temporary that may be gone before the loop body runs, so this form needs
    // CallsOf to return a list of its own.
    for (const Call& c : CallsOf(Record(At(k.t, k.difficulty), static_cast<int16_t>(k.id), k.mode),
                                 CallKind::kSound))
      sounds.push_back(c.se);
    EXPECT_EQ(sounds, k.sounds) << k.id << " d" << k.difficulty << " t " << k.t;
  }
}

TEST(Scripts101To130, Script102TakesItsDirectionFromSlotZero) {
  // Slot 10 is a multiple of 5, which lets 102 fire on d0. The enemy is then moved to (400, 50) so
  // that its own place cannot be mistaken for slot zero's.
  Context c = At(20, 0, 10);
  c.x = 400;
  c.y = 50;
  const std::vector<Call> shots = CallsOf(Record(c, 102, 0), CallKind::kBullet);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].ox, 400.0f);
  EXPECT_EQ(shots[0].oy, 50.0f);
  // The shot leaves from the enemy but takes the line from (200, 100) to (320, 400), about 68
  // degrees. Measured from the enemy's own place to the same point it would be about 103.
  EXPECT_NEAR(shots[0].angleC, std::atan2(400.0 - 100.0, 320.0 - 200.0), kTol);
  EXPECT_FLOAT_EQ(shots[0].dr, 2.8f);
}

TEST(Scripts101To130, Script104SweepsSixDegreesAFrameFromStraightDown) {
  struct Case {
    int t;
    double right, left;  // degrees
  };
  // The angles are 90 + 6t on the right and 90 - 6t on the left: t 2 gives 102 and 78, t 16 gives
  // 186 and -6.
  for (const Case& k : {Case{2, 102, 78}, Case{16, 186, -6}}) {
    const std::vector<Call> shots = CallsOf(Record(At(k.t, 0), 104, 0), CallKind::kBullet);
    ASSERT_EQ(shots.size(), 4u);
    for (size_t i = 0; i < shots.size(); ++i) {
      const bool right = i % 2 == 0;
      // Compared without folding through Turn, so the script must pass the angle on as it grows:
      // 186 degrees, not -174.
      EXPECT_NEAR(shots[i].angleC, Radians(right ? k.right : k.left), kTol) << k.t << " " << i;
      EXPECT_EQ(shots[i].ox, right ? 370.0f : 270.0f);
      EXPECT_EQ(shots[i].oy, 120.0f);
      EXPECT_FLOAT_EQ(shots[i].dr, i < 2 ? 3.6f : 3.4f);
    }
  }
}

TEST(Scripts101To130, Script105TurnsItsRingOnlyOnTheSecondMultiple) {
  // d1 fires every 16 frames and turns by 20 degrees where t is also a multiple of 30.
  for (int t = 16; t <= 960; t += 16) {
    const std::vector<Call> ring = CallsOf(Record(At(t, 1), 105, 0), CallKind::kBullet);
    ASSERT_EQ(ring.size(), 9u) << t;
    // 240 is the least common multiple of 16 and 30, so of the 60 frames tried only 240, 480, 720
    // and 960 expect the turn.
    const double turn = t % 240 == 0 ? Radians(20) : 0.0;
    for (size_t k = 0; k < ring.size(); ++k)
      EXPECT_NEAR(Turn(ring[k].angleC, kHalfPi + turn + Radians(40.0 * k)), 0, kTol) << t;
    EXPECT_EQ(ring[0].life, 800);
  }
}

TEST(Scripts101To130, Script119CyclesItsKindsAndSpawnsBesideTheHeading) {
  // Indexed by t / 15 modulo 4, so the cycle starts at t 15 with 146 and reaches 147 at t 60. The
  // loop runs through it twice, which also checks the wrap.
  const int kinds[] = {147, 146, 37, 36};
  for (int t = 15; t <= 120; t += 15) {
    Context c = At(t, 0);
    c.heading = 0.3f;
    const std::vector<Call> spawns = CallsOf(Record(c, 119, 0), CallKind::kEnemy);
    ASSERT_EQ(spawns.size(), 1u) << t;
    EXPECT_EQ(spawns[0].enemyKind, kinds[(t / 15) % 4]) << t;
    EXPECT_NEAR(spawns[0].theta, 0.3 - kHalfPi, kTol);
    EXPECT_NEAR(spawns[0].mu, 0.3 - kHalfPi, kTol);
  }
}

TEST(Scripts101To130, Script128FansFromItsLowestOffset) {
  // On d0 the table above counts four bullets at t 36. An even fan has no shot along the facing
  // itself: the offsets run from -30 to 30 in steps of 20.
  Context c = At(36, 0);
  c.facing = 1.0f;
  const std::vector<Call> fan = CallsOf(Record(c, 128, 0), CallKind::kBullet);
  ASSERT_EQ(fan.size(), 4u);
  const int offsets[] = {-30, -10, 10, 30};
  for (size_t i = 0; i < fan.size(); ++i)
    EXPECT_NEAR(fan[i].angleC, 1.0 + Radians(offsets[i]), kTol);
}

TEST(Scripts101To130, Script130TakesItsSideFromTheMultipleOfTen) {
  for (int t : {10, 15, 20, 25}) {
    const bool plus = t % 10 == 0;
    const std::vector<Call> group = CallsOf(Record(At(t, 1), 130, 0), CallKind::kBullet);
    ASSERT_EQ(group.size(), 6u);
    // Mirrored on odd multiples of 5 so that one range serves both sides: a shot at 55 degrees on
    // t 15 lies -35 from straight down and becomes 35, within 10 to 60.
    const double offset = Turn(group[5].angleC, kHalfPi) * (plus ? 1 : -1);
    EXPECT_GE(offset, Radians(10) - kTol) << t;
    EXPECT_LE(offset, Radians(60) + kTol) << t;
    for (size_t i = 0; i < group.size(); ++i) {
      // Exact equality, because all six bullets must share the one drawn angle; a draw for each
      // bullet would break the group apart.
      EXPECT_EQ(group[i].angleC, group[5].angleC) << t;
      // The turn has the opposite sign to the offset, so the group bends back towards straight
      // down.
      EXPECT_FLOAT_EQ(group[i].turnC, plus ? -0.006f : 0.006f) << t;
    }
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(group[i].bulletKind, 8);
      EXPECT_EQ(group[i].s, 16.0f);
      EXPECT_NEAR(group[i].angleD, Radians(72.0 * i), kTol);
      EXPECT_FLOAT_EQ(group[i].turnD, 0.02f);
    }
    EXPECT_EQ(group[5].bulletKind, 10);
    EXPECT_EQ(group[5].turnD, 0.0f);
  }
}

// Through the enemy pass with the real call-outs: one enemy whose step names `script`, at
// (320, y) with step timer t.
class EnemyPassScripts : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // The pools are globals shared by all tests in the program, so they are emptied before and after
  // each one. Zeroing comes first so that it cannot wipe what the Init calls set up. PlayerState
  // and RunState are not reset here; RunOne sets the fields it needs.
  static void Clear() {
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    std::memset(Enemies, 0, sizeof Enemies);
    std::memset(EnemyBullets, 0, sizeof EnemyBullets);
    InitEnemyKinds();
    InitEffects();
  }
  // Clears first, so a test can call it repeatedly and count only what the latest run left behind.
  static void RunOne(int16_t script, float y, int16_t t) {
    Clear();
    // Step 0 is made longer than the timers used below, 5 and 50.
    EnemyTemplates[1].length[0] = 100;
    EnemyTemplates[1].scriptId[0] = script;
    Enemy& e = Enemies[7];
    e.active = 1;
    e.template_ = 1;
    e.hp = 1;
    e.x = 320;
    e.y = y;
    e.angle = 0;
    e.stepTimer = t;
    PlayerState.state = 1;
    PlayerState.x = 320;
    PlayerState.y = 400;
    RunState.difficulty = 0;
    RunEnemyScripts();
  }
  static int LiveBullets() {
    int n = 0;
    for (const EnemyBullet& b : EnemyBullets) n += b.active != 0;
    return n;
  }
  // Includes the enemy RunOne placed in slot 7, so 1 means nothing was spawned and 2 means one
  // spawn.
  static int LiveEnemies() {
    int n = 0;
    for (const Enemy& e : Enemies) n += e.active != 0;
    return n;
  }
};

TEST_F(EnemyPassScripts, Script122FiresAboveTheFieldWhere121StaysSilent) {
  RunOne(122, -30, 5);
  EXPECT_EQ(LiveBullets(), 20);
  for (const EnemyBullet& b : EnemyBullets)
    if (b.active) {
      // The bullets must carry the slot of the enemy that fired them, the 7 chosen in RunOne.
      EXPECT_EQ(b.owner, 7);
      EXPECT_EQ(b.life, 1);
    }

  // The same script and timer run twice with only y changed, so the silence at -30 comes from the
  // position and not from a frame off the period.
  RunOne(121, -30, 50);
  EXPECT_EQ(LiveEnemies(), 1);
  RunOne(121, 120, 50);
  EXPECT_EQ(LiveEnemies(), 2) << "inside the field 121 spawns on its period";
}

}  // namespace
