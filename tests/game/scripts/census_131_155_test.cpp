// The census of enemy scripts 131-155: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, player at (320, 400),
// an enemy in slot 0 at (200, 100)), and what it emits from a death call at t 57. Id 138 has no
// rules at all; 135 has none on d0 and d1, 136 none on d0, and 132, 133, 147 and 149 none on d3
// (134, which runs 133's d0 rules, has them on d3 too).
//
// Every variant is one rule but the two beams', 137 and 148: the sound on the frame the beam
// starts ("at 100", d2/d3 of 137 "at 60") is a rule of its own after the always-rule. Inner
// conditions belong to the rule before them and have no death bypass: 132's and 133's edge
// tests, the beams' t < 100, and 155's spawn and fan tests.
//
// A variant written "as dK" ("every 3: as d0", "d3: as d2") is listed with rules of its own;
// only "= dK" and "= script M dK" are aliases.
#include <gtest/gtest.h>

#include <vector>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 131;
constexpr int kLastBase = 155;

// 140: one bullet per speed first + 0.1k, k from 0 below `count`, `lines` times each.
Emits Script140(float first, int count, int lines, Emits emits = {}) {
  for (int k = 0; k < count; ++k) emits.B(11, first + 0.1f * static_cast<float>(k), kFixed, lines);
  return emits;
}

// 153: the centre bullet along the facing and, from d1 on, a slower pair beside it.
Emits Script153(float centre, float side) {
  return Emits().B(4, centre, kFacing).B(2, side, kFacing, 2);
}

// 154: a pair either side of the facing and one aimed from the point ahead of the enemy (that
// origin turns with the facing, so the aimed bullet follows no single turn).
Emits Script154(float pair, float aimed) {
  return Emits().B(4, pair, kFacing, 2).B(6, aimed, kOther);
}

// 155 off the spawn and fan multiples: the one drawn kind 10 bullet from the bottom edge.
Emits Script155Edge() { return Emits().B(10, 3.0f, kFixed).Draws(1); }

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 131: a pair square to the heading, one each way.
    Variant(131, 0, {NoDeath(15, Emits().B(1, 1.5f, kHeading, 2))}),
    Alias(131, 1, 131, 0),
    Variant(131, 2, {NoDeath(15, Emits().B(3, 1.8f, kHeading, 2))}),
    Alias(131, 3, 131, 2),
    // 132: t 30 is on no earlier multiple: the right edge.
    Variant(132, 0, {NoDeath(30, Emits().E(49).Fx(12))}),
    Alias(132, 1, 132, 0),
    Alias(132, 2, 132, 0),
    // 133: every case spawns one 175 and one 176 and places one effect; t 50 is the last case.
    Variant(133, 0, {NoDeath(50, Emits().E(175).E(176).Fx(12))}),
    Alias(133, 1, 133, 0),
    Alias(133, 2, 133, 0),
    // 134: 133's d0 on every difficulty.
    Alias(134, 0, 133, 0),
    Alias(134, 1, 133, 0),
    Alias(134, 2, 133, 0),
    Alias(134, 3, 133, 0),
    // 135: three five-way loops along the heading (the exclusive bounds drop 364, 360, 356).
    Variant(135, 2, {NoDeath(100, Emits().B(4, 1.2f, kHeading, 10).B(6, 1.2f, kHeading, 5))}),
    Variant(135, 3, {NoDeath(100, Emits().B(4, 1.5f, kHeading, 10).B(6, 1.5f, kHeading, 5))}),
    // 136: at t 50, 40 and 57 (no multiple of 30) the centre is aim itself.
    Variant(136, 1, {WithDeath(50, Emits().B(1, 1.2f, kAim).B(2, 1.2f, kAim, 5))}),
    Alias(136, 2, 136, 1),
    Variant(136, 3, {WithDeath(40, Emits().B(3, 1.2f, kAim).B(2, 1.2f, kAim, 8))}),
    // 137: the warning sprite on every call below 100 (d2: 60), and the sound at the switch.
    Variant(137, 0, {WithDeath(1, Emits().E(63)), NoDeath(100, Emits().Se(14))}),
    Alias(137, 1, 137, 0),
    Variant(137, 2, {WithDeath(1, Emits().E(63)), NoDeath(60, Emits().Se(14))}),
    Alias(137, 3, 137, 2),
    // 139: kind 10 fanned over the upper half, both ends included.
    Variant(139, 0, {WithDeath(2, Emits().E(10, 7))}),
    Alias(139, 1, 139, 0),
    Variant(139, 2, {WithDeath(2, Emits().E(10, 13))}),
    Variant(139, 3, {WithDeath(2, Emits().E(10, 19))}),
    // 140: speed lines straight down and up (d3 also at 110 and 70 degrees); loop k = 0..n makes
    // n passes.
    Variant(140, 0, {WithDeath(30, Script140(2.8f, 2, 2))}),
    Variant(140, 1, {WithDeath(20, Script140(2.8f, 3, 2))}),
    Variant(140, 2, {WithDeath(15, Script140(2.8f, 5, 2))}),
    Variant(140, 3, {WithDeath(10, Script140(3.4f, 6, 1, Script140(2.8f, 4, 3)))}),
    // 141: three draws and a drift spawn; t 10 (d2: 8) is off the 20 (16) multiple: kind 67.
    Variant(141, 0, {NoDeath(10, Emits().E(67).Draws(3))}),
    Alias(141, 1, 141, 0),
    Variant(141, 2, {NoDeath(8, Emits().E(67).Draws(3))}),
    Alias(141, 3, 141, 2),
    // 142, 143: four fixed directions.
    Variant(142, 0, {WithDeath(60, Emits().B(12, 3.0f, kFixed, 4))}),
    Alias(142, 1, 142, 0),
    Alias(142, 2, 142, 0),
    Variant(142, 3, {WithDeath(50, Emits().B(12, 3.6f, kFixed, 4))}),
    Variant(143, 0, {WithDeath(60, Emits().B(11, 3.0f, kFixed, 4))}),
    Alias(143, 1, 143, 0),
    Alias(143, 2, 143, 0),
    Variant(143, 3, {WithDeath(50, Emits().B(11, 3.6f, kFixed, 4))}),
    // 144: no guard; odd t (1 and 57) gives kind 69.
    Variant(144, 0, {WithDeath(1, Emits().E(69).Draws(3))}),
    Alias(144, 1, 144, 0),
    Alias(144, 2, 144, 0),
    Alias(144, 3, 144, 0),
    // 145: one draw and a spawn behind the enemy; 57 is a multiple of 3, so d3's death call at
    // t 57 passes the guard itself.
    Variant(145, 0, {NoDeath(5, Emits().E(70).Draws(1))}),
    Alias(145, 1, 145, 0),
    Alias(145, 2, 145, 0),
    Variant(145, 3, {WithDeath(3, Emits().E(70).Draws(1))}),
    // 146: no guard; seven spawns behind the enemy and a sound (d3 a ring between them).
    Variant(146, 0, {WithDeath(1, Emits().E(71, 7).Se(19))}),
    Alias(146, 1, 146, 0),
    Alias(146, 2, 146, 0),
    Variant(146, 3, {WithDeath(1, Emits().E(71, 7).B(12, 3.0f, kFixed, 20).Se(19))}),
    // 147: three spawns moving up.
    Variant(147, 0, {NoDeath(80, Emits().E(72, 3))}),
    Alias(147, 1, 147, 0),
    Alias(147, 2, 147, 0),
    // 148: two warning sprites below 100, and the sound at 100.
    Variant(148, 0, {WithDeath(1, Emits().E(73, 2)), NoDeath(100, Emits().Se(14))}),
    Alias(148, 1, 148, 0),
    Alias(148, 2, 148, 0),
    Alias(148, 3, 148, 0),
    // 149: no guard; a pair on every call.
    Variant(149, 0, {WithDeath(1, Emits().E(76).E(77))}),
    Alias(149, 1, 149, 0),
    Alias(149, 2, 149, 0),
    // 150: one below, then a spread of kind 124 (exclusive upper bounds).
    Variant(150, 0, {NoDeath(8, Emits().E(84).E(124, 3))}),
    Variant(150, 1, {NoDeath(8, Emits().E(84).E(124, 5))}),
    Variant(150, 2, {NoDeath(8, Emits().E(84).E(124, 7))}),
    Variant(150, 3, {NoDeath(8, Emits().E(84).E(124, 7))}),
    // 151: kind 85 facing the player.
    Variant(151, 0, {NoDeath(20, Emits().E(85))}),
    Variant(151, 1, {NoDeath(15, Emits().E(85))}),
    Variant(151, 2, {NoDeath(10, Emits().E(85))}),
    Variant(151, 3, {NoDeath(8, Emits().E(85))}),
    // 152: kind 86 at a drawn angle.
    Variant(152, 0, {NoDeath(15, Emits().E(86).Draws(1))}),
    Variant(152, 1, {NoDeath(12, Emits().E(86).Draws(1))}),
    Variant(152, 2, {NoDeath(9, Emits().E(86).Draws(1))}),
    Variant(152, 3, {NoDeath(6, Emits().E(86).Draws(1))}),
    // 153: from the point 26 ahead, along the facing.
    Variant(153, 0, {WithDeath(8, Emits().B(4, 1.8f, kFacing))}),
    Variant(153, 1, {WithDeath(8, Script153(2.0f, 1.8f))}),
    Variant(153, 2, {WithDeath(8, Script153(2.0f, 1.8f))}),
    Variant(153, 3, {WithDeath(8, Script153(2.6f, 2.4f))}),
    // 154.
    Variant(154, 0, {WithDeath(12, Script154(2.2f, 3.0f))}),
    Variant(154, 1, {WithDeath(10, Script154(2.2f, 3.0f))}),
    Variant(154, 2, {WithDeath(8, Script154(2.2f, 3.6f))}),
    Variant(154, 3, {WithDeath(6, Script154(2.8f, 4.0f))}),
    // 155: the first call on the period and the death call at t 57 are off every spawn and fan
    // multiple; their bullet's direction follows only the draw.
    Variant(155, 0, {WithDeath(5, Script155Edge())}),
    Variant(155, 1, {WithDeath(2, Script155Edge())}),
    Variant(155, 2, {WithDeath(2, Script155Edge())}),
    Variant(155, 3, {WithDeath(2, Script155Edge())}),
  };
  return census;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census131To155 = RangeTest<kFirstBase, kLastBase>;

TEST(Census131To155Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {22, 23, 24, 20});
}

TEST_F(Census131To155, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census131To155, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

// The "= dK" variants of 131-133, 136, 137, 139, 141-149, and 134 on all four difficulties as
// 133 d0 (on d3 too, where 133 itself has no rules).
TEST_F(Census131To155, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

// 138 on every difficulty, 135 on d0 and d1, 136 on d0, 132, 133, 147 and 149 on d3.
TEST_F(Census131To155, VariantsWithoutRulesRecordNothing) {
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    EXPECT_EQ(Find(CensusEntries(), VariantId(138, difficulty)), nullptr);
  }
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
