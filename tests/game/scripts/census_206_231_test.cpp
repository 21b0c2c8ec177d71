// The census of enemy scripts 206-231: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, player at (320, 400),
// an enemy in slot 0 at (200, 100)), and what it emits from a death call at t 57. Every id has
// rules on d0; 215, 216, 219, 226 and 227 have none on d1-d3.
//
// A rule is a guard and what follows it up to the next guard. "every 16: FX 26 @(x, y); every
// 24: ..." is two rules; the conditions inside an always-rule (209's t < 70 and t >= 70, which
// share the point c the rule names first), 217's clamps of X and 228's step test are inner
// conditions of their rule and have no death bypass.
//
// No rule of the range is marked +death: only the guardless ones (209, 221, 222) emit from the
// death call at t 57, and 57 is a multiple of none of the periods.
//
// A variant written "as dK, but ..." is listed with rules of its own; only "= dK" is an alias.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 206;
constexpr int kLastBase = 231;

// 206/207: the escorts and one bullet per (kind, speed) of the listed tuples, along the facing.
Emits Spray(int escorts, std::vector<std::pair<int, float>> bullets) {
  Emits emits = Emits().E(162, escorts);
  for (auto [kind, speed] : bullets) emits.B(kind, speed, kFacing);
  return emits;
}

// 213: a spawn off the 16 (12, 10, 8) multiple is kind 170; four bullets on the angle 5t degrees,
// which no turn moves.
Emits Spiral(float kind1Speed, float otherSpeed) {
  return Emits()
      .E(170)
      .B(1, kind1Speed, kFixed, 2)
      .B(3, otherSpeed, kFixed)
      .B(5, otherSpeed, kFixed);
}

// 224 at t 20: thirty pairs, the second of each put into step 10.
Emits Burst224() {
  Emits emits = Emits().E(178, 60);
  for (int pair = 0; pair < 30; ++pair) emits.SpawnedStep(10);
  return emits;
}

// 227 at t 40: six drawn around the player's bearing, a ring at it and three escorts.
Emits Volley227() {
  return Emits()
      .B(4, 2.0f, kAim)
      .B(4, 2.1f, kAim)
      .B(4, 2.2f, kAim)
      .B(4, 2.3f, kAim)
      .B(6, 2.4f, kAim)
      .B(6, 2.5f, kAim)
      .B(2, 1.6f, kAim, 30)
      .E(182, 3)
      .Draws(6);
}

const Emits kFx26 = Emits().Fx(26);

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 206: two escorts and a fixed spray of 7 (d1-d3: 10) bullets.
    Variant(206, 0, {NoDeath(17, Spray(2, {{6, 2.0f}, {4, 2.8f}, {4, 2.8f}, {2, 3.2f}, {2, 3.3f},
                                            {2, 3.4f}, {2, 3.6f}}))}),
    Variant(206, 1, {NoDeath(15, Spray(2, {{6, 2.0f}, {6, 2.4f}, {4, 2.8f}, {4, 3.0f}, {4, 2.8f},
                                            {2, 3.2f}, {2, 3.3f}, {2, 3.4f}, {2, 3.5f},
                                            {2, 3.6f}}))}),
    Variant(206, 2, {NoDeath(12, Spray(2, {{6, 2.0f}, {6, 2.4f}, {4, 2.8f}, {4, 3.0f}, {4, 2.8f},
                                            {2, 3.2f}, {2, 3.3f}, {2, 3.4f}, {2, 3.5f},
                                            {2, 3.6f}}))}),
    Variant(206, 3, {NoDeath(10, Spray(2, {{6, 2.0f}, {6, 2.4f}, {4, 2.8f}, {4, 3.0f}, {4, 2.8f},
                                            {2, 3.2f}, {2, 3.3f}, {2, 3.4f}, {2, 3.5f},
                                            {2, 3.6f}}))}),
    // 207: three escorts and 7 (d1-d3: 10) bullets.
    Variant(207, 0, {NoDeath(9, Spray(3, {{6, 2.4f}, {6, 2.8f}, {4, 3.2f}, {4, 3.2f}, {2, 3.6f},
                                           {2, 3.8f}, {2, 4.0f}}))}),
    Variant(207, 1, {NoDeath(8, Spray(3, {{6, 2.4f}, {6, 2.8f}, {4, 3.2f}, {4, 3.4f}, {4, 3.2f},
                                           {2, 3.6f}, {2, 3.7f}, {2, 3.8f}, {2, 3.9f},
                                           {2, 4.0f}}))}),
    Variant(207, 2, {NoDeath(6, Spray(3, {{6, 2.4f}, {6, 2.8f}, {4, 3.2f}, {4, 3.4f}, {4, 3.2f},
                                           {2, 3.6f}, {2, 3.7f}, {2, 3.8f}, {2, 3.9f},
                                           {2, 4.0f}}))}),
    Variant(207, 3, {NoDeath(5, Spray(3, {{6, 2.4f}, {6, 2.8f}, {4, 3.2f}, {4, 3.4f}, {4, 3.2f},
                                           {2, 3.6f}, {2, 3.7f}, {2, 3.8f}, {2, 3.9f},
                                           {2, 4.0f}}))}),
    // 208: the effect every 16, and a drawn spawn 40 out every 24 (18, 12, 8).
    Variant(208, 0, {NoDeath(16, kFx26), NoDeath(24, Emits().E(164).Draws(1))}),
    Variant(208, 1, {NoDeath(16, kFx26), NoDeath(18, Emits().E(164).Draws(1))}),
    Variant(208, 2, {NoDeath(16, kFx26), NoDeath(12, Emits().E(164).Draws(1))}),
    Variant(208, 3, {NoDeath(16, kFx26), NoDeath(8, Emits().E(164).Draws(1))}),
    // 209: the charging sprite on every call below 70 (the death call at 57 too); the row comes
    // from t 70 on and is left to the traces.
    Variant(209, 0, {WithDeath(1, Emits().E(165))}),
    Alias(209, 1, 209, 0),
    Alias(209, 2, 209, 0),
    Alias(209, 3, 209, 0),
    // 210: one fixed downward spread at t 15.
    Variant(210, 0, {NoDeath(15, Emits().B(4, 1.6f, kFixed).B(3, 1.2f, kFixed, 5))}),
    Variant(210, 1, {NoDeath(15, Emits().B(3, 1.8f, kFixed, 3).B(4, 1.4f, kFixed, 5))}),
    Variant(210, 2, {NoDeath(15, Emits().B(3, 2.0f, kFixed, 3).B(4, 2.0f, kFixed, 2)
                                     .B(4, 1.6f, kFixed, 3))}),
    Variant(210, 3, {NoDeath(15, Emits().B(3, 2.4f, kFixed, 3).B(4, 1.8f, kFixed, 5)
                                     .B(5, 2.4f, kFixed, 2))}),
    // 211, 212: kind 148 at the player's bearing, or a pair at fixed points.
    Variant(211, 0, {NoDeath(24, Emits().E(148))}),
    Alias(211, 1, 211, 0),
    Alias(211, 2, 211, 0),
    Alias(211, 3, 211, 0),
    Variant(212, 0, {NoDeath(20, Emits().E(148, 2))}),
    Alias(212, 1, 212, 0),
    Alias(212, 2, 212, 0),
    Alias(212, 3, 212, 0),
    // 213: the effect every 16, the spiral every 8 (6, 5, 4); its first t is on no multiple of
    // the kind test.
    Variant(213, 0, {NoDeath(16, kFx26), NoDeath(8, Spiral(2.0f, 2.6f))}),
    Variant(213, 1, {NoDeath(16, kFx26), NoDeath(6, Spiral(2.4f, 3.0f))}),
    Variant(213, 2, {NoDeath(16, kFx26), NoDeath(5, Spiral(2.4f, 3.0f))}),
    Variant(213, 3, {NoDeath(16, kFx26), NoDeath(4, Spiral(2.4f, 3.0f))}),
    // 214: one aimed; from d1 on a pair square to the facing as well.
    Variant(214, 0, {NoDeath(20, Emits().B(11, 2.0f, kAim))}),
    Variant(214, 1, {NoDeath(20, Emits().B(11, 2.0f, kFacing, 2).B(11, 2.0f, kAim))}),
    Alias(214, 2, 214, 1),
    Alias(214, 3, 214, 1),
    // 215, 216: d0 only.
    Variant(215, 0, {NoDeath(10, Emits().E(172).Fx(25).Draws(1))}),
    Variant(216, 0, {NoDeath(60, Emits().B(12, 2.5f, kAim, 3).B(12, 2.7f, kAim, 3)
                                     .B(12, 2.9f, kAim, 3))}),
    // 217: the effect every 16, a drop at a drawn column every 12 (d2 10, d3 8).
    Variant(217, 0, {NoDeath(16, kFx26), NoDeath(12, Emits().E(164).Fx(25).Draws(2))}),
    Alias(217, 1, 217, 0),
    Variant(217, 2, {NoDeath(16, kFx26), NoDeath(10, Emits().E(164).Fx(25).Draws(2))}),
    Variant(217, 3, {NoDeath(16, kFx26), NoDeath(8, Emits().E(164).Fx(25).Draws(2))}),
    // 218: a ring at the player.
    Variant(218, 0, {NoDeath(20, Emits().B(2, 2.4f, kAim, 6))}),
    Alias(218, 1, 218, 0),
    Alias(218, 2, 218, 0),
    Alias(218, 3, 218, 0),
    // 219: four at points around the enemy, d0 only.
    Variant(219, 0, {NoDeath(20, Emits().E(173, 4))}),
    // 220: a fan of kind 174 at the player, from d1 on with a ring offset from the bearing.
    Variant(220, 0, {NoDeath(40, Emits().E(174, 3))}),
    Variant(220, 1, {NoDeath(40, Emits().E(174, 3).B(11, 2.0f, kAim, 6))}),
    Variant(220, 2, {NoDeath(30, Emits().E(174, 3).B(11, 2.4f, kAim, 12))}),
    Variant(220, 3, {NoDeath(30, Emits().E(174, 5).B(11, 2.4f, kAim, 18))}),
    // 221: no guard; a bar of seven (k = -3..3) on every call.
    Variant(221, 0, {WithDeath(1, Emits().B(22, 0.0f, kFixed, 7))}),
    Alias(221, 1, 221, 0),
    Alias(221, 2, 221, 0),
    Alias(221, 3, 221, 0),
    // 222: no guard; 3, 4 or 6 around the player's bearing on every call.
    Variant(222, 0, {WithDeath(1, Emits().E(176, 3))}),
    Variant(222, 1, {WithDeath(1, Emits().E(176, 4))}),
    Alias(222, 2, 222, 1),
    Variant(222, 3, {WithDeath(1, Emits().E(176, 6))}),
    // 223: an effect.
    Variant(223, 0, {NoDeath(16, Emits().Fx(24))}),
    Alias(223, 1, 223, 0),
    Alias(223, 2, 223, 0),
    Alias(223, 3, 223, 0),
    // 224: the effect every 16, the burst of 30 pairs at t 20.
    Variant(224, 0, {NoDeath(16, kFx26), NoDeath(20, Burst224())}),
    Alias(224, 1, 224, 0),
    Alias(224, 2, 224, 0),
    Alias(224, 3, 224, 0),
    // 225: one along the facing every 30 (20, 15).
    Variant(225, 0, {NoDeath(30, Emits().B(12, 3.0f, kFacing))}),
    Variant(225, 1, {NoDeath(20, Emits().B(12, 3.0f, kFacing))}),
    Variant(225, 2, {NoDeath(15, Emits().B(12, 3.0f, kFacing))}),
    Alias(225, 3, 225, 2),
    // 226, 227: d0 only.
    Variant(226, 0, {NoDeath(40, Emits().E(181))}),
    Variant(227, 0, {NoDeath(40, Volley227())}),
    // 228: a drawn spawn; the first t is on no multiple of the step test.
    Variant(228, 0, {NoDeath(8, Emits().E(178).Draws(1))}),
    Variant(228, 1, {NoDeath(6, Emits().E(178).Draws(1))}),
    Variant(228, 2, {NoDeath(5, Emits().E(178).Draws(1))}),
    Variant(228, 3, {NoDeath(4, Emits().E(178).Draws(1))}),
    // 229: four square to each other from the facing.
    Variant(229, 0, {NoDeath(15, Emits().E(184, 4))}),
    Alias(229, 1, 229, 0),
    Alias(229, 2, 229, 0),
    Alias(229, 3, 229, 0),
    // 230: the effect every 16, a spawn at a drawn offset and drawn angles every 24 (18, 14, 8).
    Variant(230, 0, {NoDeath(16, kFx26), NoDeath(24, Emits().E(183).Draws(4))}),
    Variant(230, 1, {NoDeath(16, kFx26), NoDeath(18, Emits().E(183).Draws(4))}),
    Variant(230, 2, {NoDeath(16, kFx26), NoDeath(14, Emits().E(183).Draws(4))}),
    Variant(230, 3, {NoDeath(16, kFx26), NoDeath(8, Emits().E(183).Draws(4))}),
    // 231: a ring of four at the player.
    Variant(231, 0, {NoDeath(20, Emits().B(6, 2.0f, kAim, 4))}),
    Alias(231, 1, 231, 0),
    Variant(231, 2, {NoDeath(20, Emits().B(6, 2.4f, kAim, 4))}),
    Alias(231, 3, 231, 2),
  };
  return census;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census206To231 = RangeTest<kFirstBase, kLastBase>;

TEST(Census206To231Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {26, 21, 21, 21});
}

TEST_F(Census206To231, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census206To231, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

// The "= dK" variants: 209, 211, 212, 218, 221, 223, 224, 229 on d1-d3 and 217, 231 on d1 as
// their d0; 214 on d2 and d3 and 222 on d2 as their d1; 225 and 231 on d3 as their d2.
TEST_F(Census206To231, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

// 215, 216, 219, 226 and 227 on d1-d3.
TEST_F(Census206To231, VariantsWithoutRulesRecordNothing) {
  for (int baseId : {215, 216, 219, 226, 227}) {
    for (int difficulty = 1; difficulty <= 3; ++difficulty) {
      EXPECT_EQ(Find(CensusEntries(), VariantId(baseId, difficulty)), nullptr);
    }
  }
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
