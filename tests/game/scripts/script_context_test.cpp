// The scripts' vocabulary, term by term, run on a context of known values through a door that
// keeps every call it is asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/core/game_math.h"
#include "game/pools/enemies.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"

namespace {

// Checks ScriptContext against a prepared enemy, player and slot 0, with the global ScriptDoor
// replaced by capturing functions. A term called on a context goes out through the door, and the
// capture files it in one of the vectors below, which the test then reads back in call order. The
// fixture rebuilds the pool and empties the vectors before each test, and restores the real door
// afterwards. A test that wants another t writes the record's stepTimer first and builds its
// context after that.
struct Shot {
  int owner, kind, life;
  float ox, oy, r, s, dr, ds, spin, spinRate, angleC, angleD, turnC, turnD;
  int timer;
};
// Here slot is the slot asked for, not the one returned; -1 means the script left it open.
struct Spawn {
  int kind;
  float x, y, theta, mu;
  int slot;
};
struct Write {
  char what;  // 'n' spawned step, 's' slot step, 'h' slot hp
  int slot, value;
};

// These live at namespace scope because the lambdas in kCapture capture nothing and so cannot
// reach a fixture's members.
std::vector<Shot> shots;
std::vector<Spawn> spawns;
std::vector<Write> writes;
std::vector<int> sounds;
std::vector<int> rules;
std::vector<float> effectXs;
// Counts only draws made through the door; a test that calls GetRandomRange directly leaves it
// alone.
int draws = 0;

// Entries are matched by position. The two step writers have the same signature, so swapping them
// would still compile; only the 'n' and 's' tags would show it.
const ScriptCallOuts kCapture = {
    [](int16_t owner, int16_t kind, int16_t life, float ox, float oy, float r, float s, float dr,
       float ds, float spin, float spinRate, float angleC, float angleD, float turnC, float turnD,
       int16_t timer) {
      shots.push_back({owner, kind, life, ox, oy, r, s, dr, ds, spin, spinRate, angleC, angleD,
                       turnC, turnD, timer});
    },
    [](int32_t kind, float x, float y, float theta, float mu, int32_t slot) {
      spawns.push_back({kind, x, y, theta, mu, slot});
      // An open slot gets the made-up answer 40 and a fixed one is echoed back, so a test can tell
      // that E returns what the door returned.
      return slot < 0 ? 40 : slot;
    },
    [](int32_t, float x, float, float, int32_t) { effectXs.push_back(x); },
    [](int32_t id) { sounds.push_back(id); },
    [](int32_t lo, int32_t hi) {
      // The draw is counted but still comes from the real generator, so a seeded sequence can be
      // compared with direct calls.
      ++draws;
      return GetRandomRange(lo, hi);
    },
    [](int32_t slot, int8_t step) {
      writes.push_back({'n', slot, step});
    },
    [](int32_t slot, int8_t step) {
      writes.push_back({'s', slot, step});
    },
    [](int32_t slot, int32_t hp) {
      writes.push_back({'h', slot, hp});
    },
    [](int32_t rule) { rules.push_back(rule); },
};

// Not 0, so that the script's own enemy and the enemy in slot 0 are different records.
constexpr int kSlot = 12;

class ScriptContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(Enemies, 0, sizeof Enemies);
    Enemy& e = Enemies[kSlot];
    e.active = 1;
    e.x = 300;
    e.y = 100;
    // The two angles differ so that mixing up Facing() and heading fails a test.
    e.angle = 0.25f;
    e.moveAngle = 1.25f;
    e.step = 3;
    e.stepTimer = -7;
    // Slot 0 starts as a copy and is then moved to (200, 140), which gives Aim0 a bearing of its
    // own.
    Enemies[0] = e;
    Enemies[0].x = 200;
    Enemies[0].y = 140;
    PlayerState.state = kShipPlaying;
    PlayerState.x = 340;
    PlayerState.y = 400;
    shots.clear();
    spawns.clear();
    writes.clear();
    sounds.clear();
    rules.clear();
    effectXs.clear();
    draws = 0;
    ScriptDoor = kCapture;
  }
  // The door is global: left on kCapture, it would send the calls of later tests into these
  // vectors instead of the pools.
  void TearDown() override { ScriptDoor = kRealScriptCallOuts; }
};

float Bearing(double dy, double dx) { return static_cast<float>(std::atan2(dy, dx)); }

TEST_F(ScriptContextTest, ValuesComeFromTheEnemyThePlayerAndSlotZero) {
  const ScriptContext c(kSlot, false);
  EXPECT_EQ(c.t, -7);
  EXPECT_EQ(c.slot, kSlot);
  EXPECT_FALSE(c.death);
  EXPECT_FLOAT_EQ(c.x, 300);
  EXPECT_FLOAT_EQ(c.y, 100);
  EXPECT_FLOAT_EQ(c.heading, 1.25f);
  EXPECT_FLOAT_EQ(c.Facing(), 0.25f);
  EXPECT_EQ(c.Step(), 3);
  EXPECT_TRUE(c.StepIs(3));
  EXPECT_FALSE(c.StepIs(0));
  // From the enemy at (300, 100) to the player at (340, 400): dy 300, dx 40.
  EXPECT_FLOAT_EQ(c.aim, Bearing(300, 40));
  // The same player seen from slot 0 at (200, 140): dy 260, dx 140.
  EXPECT_FLOAT_EQ(c.Aim0(), Bearing(260, 140));
  EXPECT_FLOAT_EQ(c.AimFrom({340, 500}), Bearing(-100, 0));

  // Polar offset from the enemy: 90 degrees points toward larger y, so radius 10 turns (300, 100)
  // into (300, 110). Ppt does the same around the player.
  const ScriptPoint pt = c.Pt(10, ScriptContext::Deg(90));
  EXPECT_NEAR(pt.x, 300, 1e-4);
  EXPECT_NEAR(pt.y, 110, 1e-4);
  const ScriptPoint ppt = c.Ppt(20, ScriptContext::Deg(180));
  EXPECT_NEAR(ppt.x, 320, 1e-4);
  EXPECT_NEAR(ppt.y, 400, 1e-4);

  // aim is taken once: moving the player after the call began leaves it.
  PlayerState.x = 0;
  EXPECT_FLOAT_EQ(c.aim, Bearing(300, 40));
  // Px, unlike aim, follows the player's present position.
  EXPECT_FLOAT_EQ(c.Px(), 0);
}

// The remainder keeps the sign of t, so negative timers behave differently from positive ones. At
// -40 the remainder is 0 and Every(40) holds, but at -37 it is -37, not 3, so EveryAt(40, 3) does
// not.
TEST_F(ScriptContextTest, GuardsOnTTruncateTowardZero) {
  struct Case {
    int t;
    bool every40, every40at3, at57, burst, periods;
  };
  // burst 20/5=1: (t mod 20) div 5 = 1; periods: (t div 10) mod 3 = 2.
  const Case cases[] = {
      {0, true, false, false, false, false},    {40, true, false, false, false, false},
      {43, false, true, false, false, false},   {57, false, false, true, false, true},
      {26, false, false, false, true, true},    {-40, true, false, false, false, false},
      {-37, false, false, false, false, false}, {-26, false, false, false, false, false},
      {29, false, false, false, true, true},
  };
  for (const Case& k : cases) {
    // Must come before the context is built, since the guards work on the t it took from the
    // record.
    Enemies[kSlot].stepTimer = static_cast<int16_t>(k.t);
    const ScriptContext c(kSlot, false);
    EXPECT_EQ(c.Every(40), k.every40) << k.t;
    EXPECT_EQ(c.EveryAt(40, 3), k.every40at3) << k.t;
    EXPECT_EQ(c.At(57), k.at57) << k.t;
    EXPECT_EQ(c.Burst(20, 5, 1), k.burst) << k.t;
    EXPECT_EQ(c.Periods(10, 3, 2), k.periods) << k.t;
  }
  // -26: -26 mod 20 = -6, div 5 = -1; -26 div 10 = -2, mod 3 = -2.
  Enemies[kSlot].stepTimer = -26;
  const ScriptContext c(kSlot, false);
  EXPECT_TRUE(c.Burst(20, 5, -1));
  EXPECT_TRUE(c.Periods(10, 3, -2));
}

TEST_F(ScriptContextTest, DeathBypassesOnlyTheGuardItMarks) {
  Enemies[kSlot].stepTimer = 57;
  const ScriptContext alive(kSlot, false);
  const ScriptContext dying(kSlot, true);
  // 57 mod 40 is 17, so the guard fails by itself and only the death flag can let OrDeath through.
  EXPECT_FALSE(alive.OrDeath(alive.Every(40)));
  EXPECT_TRUE(dying.OrDeath(dying.Every(40)));
  EXPECT_FALSE(dying.Every(40));
  // (every 40 +death), every 90: the second item still holds death to its t.
  EXPECT_FALSE(dying.OrDeath(dying.Every(40)) && dying.Every(90));
}

TEST_F(ScriptContextTest, RulesAreOpenedInOrderWithTheirGuards) {
  const ScriptContext c(kSlot, false);
  EXPECT_TRUE(c.Rule(1, true));
  // Rule hands back its guard, but reports its number to the door even when the guard is false;
  // that is why 2 is in the list below.
  EXPECT_FALSE(c.Rule(2, false));
  EXPECT_EQ(rules, (std::vector<int>{1, 2}));
}

TEST_F(ScriptContextTest, BulletDefaultsAndOwner) {
  const ScriptContext alive(kSlot, false);
  alive.B({.kind = 3, .v = 2.5f, .at = 1.0f});
  const ScriptContext dying(kSlot, true);
  dying.B({.kind = 3, .v = 2.5f, .at = 1.0f});
  ASSERT_EQ(shots.size(), 2u);
  const Shot& b = shots[0];
  EXPECT_EQ(b.owner, kSlot);
  EXPECT_EQ(b.kind, 3);
  // An option left out takes its default: life 400, the enemy's own position as origin, and zero
  // for the rest.
  EXPECT_EQ(b.life, 400);
  EXPECT_FLOAT_EQ(b.ox, 300);
  EXPECT_FLOAT_EQ(b.oy, 100);
  EXPECT_FLOAT_EQ(b.dr, 2.5f);
  EXPECT_FLOAT_EQ(b.angleC, 1.0f);
  for (float zero : {b.r, b.s, b.ds, b.spin, b.spinRate, b.angleD, b.turnC, b.turnD})
    EXPECT_EQ(zero, 0.0f);
  EXPECT_EQ(b.timer, 0);
  // Bullets of a death call carry -1 instead of the slot.
  EXPECT_EQ(shots[1].owner, -1);
}

TEST_F(ScriptContextTest, BulletNamedOptionsReachTheirArguments) {
  const ScriptContext c(kSlot, false);
  // Each number is different, so two arguments swapped on the way to the door cannot pass
  // unnoticed.
  c.B({.kind = 9,
       .v = 1.5f,
       .at = 0.5f,
       .life = 500,
       .o = c.Ppt(10, 0),
       .r = 4,
       .s = 0.1f,
       .ds = 0.02f,
       .spin = 0.3f,
       .spinRate = 0.01f,
       .d = 0.7f,
       .turnC = 0.05f,
       .turnD = -0.05f,
       .timer = -3});
  // No spin is given here; spinAtAngle makes it follow at, so 0.5 is expected.
  c.B({.kind = 9, .v = 1.5f, .at = 0.5f, .spinAtAngle = true});
  ASSERT_EQ(shots.size(), 2u);
  const Shot& b = shots[0];
  EXPECT_EQ(b.life, 500);
  // The origin given replaces the enemy's position: the player's x 340 plus 10 at angle 0.
  EXPECT_NEAR(b.ox, 350, 1e-4);
  EXPECT_NEAR(b.oy, 400, 1e-4);
  EXPECT_FLOAT_EQ(b.r, 4);
  EXPECT_FLOAT_EQ(b.s, 0.1f);
  EXPECT_FLOAT_EQ(b.dr, 1.5f);
  EXPECT_FLOAT_EQ(b.ds, 0.02f);
  EXPECT_FLOAT_EQ(b.spin, 0.3f);
  EXPECT_FLOAT_EQ(b.spinRate, 0.01f);
  EXPECT_FLOAT_EQ(b.angleC, 0.5f);
  EXPECT_FLOAT_EQ(b.angleD, 0.7f);
  EXPECT_FLOAT_EQ(b.turnC, 0.05f);
  EXPECT_FLOAT_EQ(b.turnD, -0.05f);
  EXPECT_EQ(b.timer, -3);
  EXPECT_FLOAT_EQ(shots[1].spin, 0.5f);
}

TEST_F(ScriptContextTest, SpawnsEffectsSoundsAndWrites) {
  const ScriptContext c(kSlot, false);
  EXPECT_EQ(c.E({.kind = 14, .at = c.Here()}), 40);
  // The door echoes slot 3, and that value then names the target of SetSpawnedStep.
  const int fixed = c.E({.kind = 7, .at = {1, 2}, .theta = 0.5f, .mu = 0.25f, .slot = 3});
  c.SetSpawnedStep(fixed, 4);
  c.SetSlotStep(5, 2);
  c.SetSlotHp(1, 300);
  c.FX(13, c.Here());
  c.SE(19);
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(spawns[0].kind, 14);
  EXPECT_FLOAT_EQ(spawns[0].x, 300);
  EXPECT_FLOAT_EQ(spawns[0].y, 100);
  EXPECT_EQ(spawns[0].theta, 0.0f);
  EXPECT_EQ(spawns[0].mu, 0.0f);
  EXPECT_EQ(spawns[0].slot, -1);
  EXPECT_EQ(spawns[1].slot, 3);
  EXPECT_FLOAT_EQ(spawns[1].mu, 0.25f);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].what, 'n');
  EXPECT_EQ(writes[0].slot, 3);
  EXPECT_EQ(writes[0].value, 4);
  EXPECT_EQ(writes[1].what, 's');
  EXPECT_EQ(writes[2].what, 'h');
  EXPECT_EQ(writes[2].value, 300);
  EXPECT_EQ(effectXs, (std::vector<float>{300}));
  EXPECT_EQ(sounds, (std::vector<int>{19}));
}

TEST_F(ScriptContextTest, RealWritesReachTheRecordAndIgnoreSlotsOutsideThePool) {
  ScriptDoor = kRealScriptCallOuts;
  const ScriptContext c(kSlot, false);
  c.SetSlotStep(5, 2);
  c.SetSlotHp(5, 77);
  // 300 and -1 lie beyond either end of the pool, and the real writers have to drop them rather
  // than index with them.
  c.SetSlotStep(300, 2);
  c.SetSlotHp(-1, 77);
  EXPECT_EQ(Enemies[5].step, 2);
  EXPECT_EQ(Enemies[5].hp, 77);
}

TEST_F(ScriptContextTest, EachDrawIsItsOwnAndInDegreesWhenAsked) {
  const ScriptContext c(kSlot, false);
  SeedRandom(99);
  const int first = GetRandomRange(-15, 15);
  const int second = GetRandomRange(0, 360);
  // Seeding again replays the two draws above, so the context must ask for the same ranges in the
  // same order to match.
  SeedRandom(99);
  draws = 0;
  // The draw is a whole number of degrees, converted to radians afterwards.
  EXPECT_FLOAT_EQ(c.RndDeg(-15, 15), DegToRad(first));
  EXPECT_EQ(c.Rnd(0, 360), second);
  EXPECT_EQ(draws, 2);
}

TEST_F(ScriptContextTest, RingsAndFansStepInWholeDegrees) {
  EXPECT_FLOAT_EQ(ScriptContext::Ring(0.5f, 24, 0), 0.5f);
  // 24 bullets stand 360 / 24 = 15 degrees apart, so index 5 is at 75.
  EXPECT_FLOAT_EQ(ScriptContext::Ring(0.5f, 24, 5), 0.5f + DegToRad(75));
  // fan 4 x 20: -30, -10, 10, 30, lowest first; fan 3 x 5: -5, 0, 5.
  const int four[] = {-30, -10, 10, 30};
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(ScriptContext::Fan(1.0f, 4, 20, i), 1.0f + DegToRad(four[i])) << i;
  EXPECT_FLOAT_EQ(ScriptContext::Fan(1.0f, 3, 5, 0), 1.0f + DegToRad(-5));
  EXPECT_FLOAT_EQ(ScriptContext::Fan(1.0f, 3, 5, 1), 1.0f);
}

}  // namespace
