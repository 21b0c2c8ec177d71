// The runner: which variant a stored id runs on each difficulty, when nothing runs, the owner of
// a death script's bullets, and the worked examples of the rule model, recorded call by call.
#include <gtest/gtest.h>

#include <vector>

#include "game/data/angle.h"
#include "game/harness/script_recorder.h"

namespace {

using script_test::Call;
using script_test::CallKind;
using script_test::Context;
using script_test::Record;
using script_test::Recording;

// Runs scripts through a recorder and compares the calls they ask for, in order, with worked
// examples. A test builds a Context with At, changes fields where it needs to, and passes it to
// Record with a stored id and a mode; the Recording that comes back holds each call's arguments
// and the number of random draws. In the default context the enemy is at (320, 120) and the player
// on the same x at a larger y, so a shot aimed at the player has the angle kHalfPi.
constexpr float kHalfPi = 1.5707964f;
// The two modes of Record. A behaviour call gives bullets the slot as owner; a death call gives
// them -1 and also passes the guards marked for death.
constexpr int kBehaviour = 0;
constexpr int kDeath = 1;

// Everything else keeps the Context defaults, such as slot 20, which appears below as the owner of
// script 1's bullet.
Context At(int t, int difficulty = 0) {
  Context c;
  c.t = t;
  c.difficulty = difficulty;
  return c;
}

std::vector<CallKind> Kinds(const Recording& r) {
  std::vector<CallKind> kinds;
  for (const Call& c : r.calls) kinds.push_back(c.kind);
  return kinds;
}

// Two recordings ask for the same calls with the same arguments.
void ExpectSameCalls(const Recording& a, const Recording& b) {
  // The loop indexes both lists by the same i, so unequal sizes have to stop here. In a helper
  // ASSERT leaves only the helper, and the calling test goes on.
  ASSERT_EQ(a.calls.size(), b.calls.size());
  ASSERT_EQ(a.draws, b.draws);
  for (size_t i = 0; i < a.calls.size(); ++i) {
    const Call& x = a.calls[i];
    const Call& y = b.calls[i];
    EXPECT_EQ(x.kind, y.kind) << i;
    EXPECT_EQ(x.bulletKind, y.bulletKind) << i;
    EXPECT_EQ(x.owner, y.owner) << i;
    // Floats are compared exactly: both recordings are expected to come from the same rules with
    // the same inputs, so there is no rounding to allow for.
    EXPECT_EQ(x.dr, y.dr) << i;
    EXPECT_EQ(x.angleC, y.angleC) << i;
    EXPECT_EQ(x.spin, y.spin) << i;
    EXPECT_EQ(x.enemyKind, y.enemyKind) << i;
    EXPECT_EQ(x.theta, y.theta) << i;
    EXPECT_EQ(x.mu, y.mu) << i;
  }
}

TEST(ScriptRunner, Script1FiresAtThePlayerOnItsPeriodAndAsADeathScript) {
  const Recording at40 = Record(At(40), 1, kBehaviour);
  ASSERT_EQ(at40.calls.size(), 1u);
  const Call& b = at40.calls[0];
  EXPECT_EQ(b.kind, CallKind::kBullet);
  EXPECT_EQ(b.rule, 1);
  EXPECT_EQ(b.owner, 20);
  EXPECT_EQ(b.bulletKind, 1);
  EXPECT_EQ(b.life, 400);
  EXPECT_FLOAT_EQ(b.ox, 320);
  EXPECT_FLOAT_EQ(b.oy, 120);
  EXPECT_FLOAT_EQ(b.dr, 2.9f);
  EXPECT_NEAR(b.angleC, kHalfPi, 1e-6);
  EXPECT_EQ(b.timer, 0);

  // None of these is a multiple of 40. 57 returns below as a death call, where the shot comes in
  // spite of the period.
  for (int t : {1, 39, 41, 57}) EXPECT_TRUE(Record(At(t), 1, kBehaviour).calls.empty()) << t;
  EXPECT_EQ(Record(At(80), 1, kBehaviour).calls.size(), 1u);

  const Recording death = Record(At(57), 1, kDeath);
  ASSERT_EQ(death.calls.size(), 1u);
  EXPECT_EQ(death.calls[0].owner, -1);
  EXPECT_FLOAT_EQ(death.calls[0].dr, 2.9f);

  // d1: three bullets, at the player and 20 degrees to either side.
  const Recording d1 = Record(At(80, 1), 1, kBehaviour);
  ASSERT_EQ(d1.calls.size(), 3u);
  // In firing order: the middle bullet first, then -20, then +20.
  const float offsets[] = {0, DegToRad(-20), DegToRad(20)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(d1.calls[i].dr, 3.1f);
    EXPECT_NEAR(d1.calls[i].angleC, kHalfPi + offsets[i], 1e-6) << i;
  }
}

TEST(ScriptRunner, Script16RingsComeOnlyWhereTheirOwnGuardsHold) {
  // d0: the escort every 40 (and on death), the delayed ring every 120 (never on death alone).
  EXPECT_EQ(Kinds(Record(At(40), 16, kBehaviour)), std::vector<CallKind>{CallKind::kEnemy});
  const Recording at120 = Record(At(120), 16, kBehaviour);
  // The escort first, then a ring of six; 120 is a multiple of both 40 and 120.
  ASSERT_EQ(at120.calls.size(), 7u);
  EXPECT_EQ(at120.calls[0].kind, CallKind::kEnemy);
  EXPECT_EQ(at120.calls[0].enemyKind, 19);
  EXPECT_FLOAT_EQ(at120.calls[0].theta, kHalfPi);
  EXPECT_FLOAT_EQ(at120.calls[0].mu, kHalfPi);
  for (int i = 1; i < 7; ++i) {
    const Call& b = at120.calls[i];
    EXPECT_EQ(b.rule, 2);
    EXPECT_EQ(b.life, 500);
    EXPECT_EQ(b.timer, -2);
    // Six bullets stand 360 / 6 = 60 degrees apart, and i - 1 skips the escort at index 0.
    EXPECT_NEAR(b.angleC, kHalfPi + DegToRad(60 * (i - 1)), 1e-5) << i;
  }
  EXPECT_EQ(Record(At(57), 16, kDeath).calls.size(), 1u);
  // 240 is a multiple of 120, so even a dying enemy gets the ring: 1 + 6 calls.
  EXPECT_EQ(Record(At(240), 16, kDeath).calls.size(), 7u);

  // d1: alive, the ring needs a multiple of both 25 and 90; dying, of 90 alone.
  EXPECT_TRUE(Record(At(90, 1), 16, kBehaviour).calls.empty());
  // 450 is the least common multiple of 25 and 90 (18 x 25, 5 x 90), the first t above 0 at which
  // both guards hold.
  EXPECT_EQ(Record(At(450, 1), 16, kBehaviour).calls.size(), 10u);
  EXPECT_EQ(Record(At(90, 1), 16, kDeath).calls.size(), 10u);
  // 91 is a multiple of neither, so the one call left is the one that death lets through.
  EXPECT_EQ(Record(At(91, 1), 16, kDeath).calls.size(), 1u);
}

TEST(ScriptRunner, Script7ChoosesItsKindsByTheSlotsParity) {
  struct Case {
    int slot, difficulty, lineKind, sideKind;
    size_t count;
  };
  // An even slot fires line kind 2 and an odd one kind 1. A sideKind of 0 means no side bullets,
  // so 3 calls are the line alone and 7 are a line of five plus two sides.
  const Case cases[] = {{12, 0, 2, 0, 3}, {13, 0, 1, 0, 3}, {12, 2, 2, 4, 7}, {13, 3, 1, 3, 7}};
  for (const Case& k : cases) {
    Context c = At(6, k.difficulty);
    c.slot = k.slot;
    // Set apart from the aim of kHalfPi, so the angles below show that the script fires where the
    // enemy faces and not at the player.
    c.facing = 0.3f;
    const Recording r = Record(c, 7, kBehaviour);
    ASSERT_EQ(r.calls.size(), k.count) << k.slot;
    const int line = k.count == 3 ? 3 : 5;
    // The speed of the first bullet; each later one is 0.1 slower, so the line of five runs 2.8,
    // 2.7, 2.6, 2.5, 2.4.
    const float first = k.difficulty == 0 ? 2.0f : 2.8f;
    for (int i = 0; i < line; ++i) {
      EXPECT_EQ(r.calls[i].bulletKind, k.lineKind);
      EXPECT_FLOAT_EQ(r.calls[i].dr, first - 0.1f * static_cast<float>(i));
      EXPECT_FLOAT_EQ(r.calls[i].angleC, 0.3f);
      EXPECT_EQ(r.calls[i].owner, k.slot);
    }
    // With three calls there is no index 5 or 6 to read.
    if (k.sideKind == 0) continue;
    EXPECT_EQ(r.calls[5].bulletKind, k.sideKind);
    EXPECT_FLOAT_EQ(r.calls[5].angleC, 0.3f - 0.05f);
    EXPECT_EQ(r.calls[6].bulletKind, k.sideKind);
    EXPECT_FLOAT_EQ(r.calls[6].angleC, 0.3f + 0.05f);
  }
}

TEST(ScriptRunner, Script13SpawnsFiveOnEveryCallEvenAsADeathScript) {
  for (int mode : {kBehaviour, kDeath})
    for (int t : {1, 57, 0}) {
      const Recording r = Record(At(t), 13, mode);
      ASSERT_EQ(r.calls.size(), 5u) << t;
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.calls[i].enemyKind, 14);
        // Five spawns 72 degrees apart make a full turn, and facing and movement angle are the
        // same.
        EXPECT_EQ(r.calls[i].theta, DegToRad(72 * i));
        EXPECT_EQ(r.calls[i].mu, DegToRad(72 * i));
        EXPECT_EQ(r.calls[i].slotArg, -1);
        // The recorder answers open spawns with slots counted up from 10.
        EXPECT_EQ(r.calls[i].returnedSlot, 10 + i);
      }
    }
}

TEST(ScriptRunner, DifficultyPicksTheVariantByTheResultingIdAlone) {
  // Id 0 stays 0 on every difficulty.
  for (int d : {0, 1, 2, 3, 7}) EXPECT_TRUE(Record(At(0, d), 0, kDeath).calls.empty()) << d;
  // A stored 1005 runs variant 1005 on difficulty 0 and 2005 on difficulty 1.
  ExpectSameCalls(Record(At(60, 1), 1005, kBehaviour), Record(At(60, 2), 5, kBehaviour));
  ExpectSameCalls(Record(At(60, 0), 1005, kBehaviour), Record(At(60, 1), 5, kBehaviour));
  // Difficulty 7 adds nothing.
  ExpectSameCalls(Record(At(80, 7), 1, kBehaviour), Record(At(80, 0), 1, kBehaviour));
  // On difficulty 7 the stored 1005 stays 1005, and this count shows that it does run there.
  EXPECT_EQ(Record(At(60, 7), 1005, kBehaviour).calls.size(), 24u);
  // Beyond the table: 3005 on difficulty 1 is 4005; 1011 on difficulty 2 is 3011, which has no
  // rules.
  EXPECT_TRUE(Record(At(60, 1), 3005, kBehaviour).calls.empty());
  EXPECT_TRUE(Record(At(80, 2), 1011, kBehaviour).calls.empty());
  // 1011 on difficulty 1 becomes 2011, which has rules, so the silence above belongs to 3011 and
  // not to the stored id.
  EXPECT_FALSE(Record(At(100, 1), 1011, kBehaviour).calls.empty());
}

TEST(ScriptRunner, Script29IsSilentOnDifficulty0AndRunsItsVariantsAbove) {
  for (int mode : {kBehaviour, kDeath}) EXPECT_TRUE(Record(At(60, 0), 29, mode).calls.empty());
  struct Case {
    int difficulty, t;
    std::vector<float> speeds;
  };
  // Speeds rise by 0.2 within a volley; difficulty 3 starts at 3.2 instead of 3 and is tried at t
  // 30.
  const Case cases[] = {{1, 60, {3}}, {2, 60, {3, 3.2f, 3.4f}}, {3, 30, {3.2f, 3.4f, 3.6f, 3.8f}}};
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), 29, kBehaviour);
    ASSERT_EQ(r.calls.size(), k.speeds.size()) << k.difficulty;
    for (size_t i = 0; i < r.calls.size(); ++i) {
      EXPECT_EQ(r.calls[i].bulletKind, 1);
      EXPECT_FLOAT_EQ(r.calls[i].dr, k.speeds[i]);
      EXPECT_FLOAT_EQ(r.calls[i].angleC, kHalfPi);
      // Exact on purpose: the spin is expected to be the firing angle itself, not a second
      // calculation of it.
      EXPECT_EQ(r.calls[i].spin, r.calls[i].angleC);
    }
  }
  // A stored 1029 is 1029 on difficulty 0 too.
  ExpectSameCalls(Record(At(60, 0), 1029, kBehaviour), Record(At(60, 1), 29, kBehaviour));
}

TEST(ScriptRunner, NothingRunsUnlessThePlayerIsPlaying) {
  Context c = At(40);
  c.playerState = 2;
  // Script 1 at t 40 as a death call would fire on both counts, so only the player's state can
  // hold it back.
  EXPECT_TRUE(Record(c, 1, kDeath).calls.empty());
  // Script 13 spawns on every call whatever t is, which makes it a good probe for the state check.
  EXPECT_TRUE(Record(c, 13, kBehaviour).calls.empty());
  c.playerState = 0;
  EXPECT_TRUE(Record(c, 1, kBehaviour).calls.empty());
}

TEST(ScriptRunner, DrawsAreCountedInTheOrderOfTheRule) {
  // Script 3 d0: four scattered bullets, each drawn just before it is fired, then the ring.
  const Recording r = Record(At(40), 3, kBehaviour);
  ASSERT_EQ(r.calls.size(), 14u);
  EXPECT_EQ(r.draws, 4);
  // drawsBefore is the running count when the call was made. Drawing all four numbers ahead of the
  // bullets would give 4 for each instead of 1, 2, 3, 4, and would break this order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.calls[i].drawsBefore, i + 1);
  // The ten ring bullets draw nothing, so the count stays at 4.
  for (size_t i = 4; i < r.calls.size(); ++i) {
    EXPECT_EQ(r.calls[i].drawsBefore, 4);
    EXPECT_EQ(r.calls[i].spin, r.calls[i].angleC);
  }
}

}  // namespace
