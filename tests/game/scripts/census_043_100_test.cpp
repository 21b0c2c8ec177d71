// The census of enemy scripts 43-100: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, player at (320, 400)),
// and what it emits from a death call at t 57. Ids 66 and 70-100 have no rules at all, nor have
// 59 and 60 on d3.
//
// Every variant here is one rule: actions written after a ";" without a guard of their own, and
// the actions under an inner condition (a bare "cond:" or "m = 0:"), belong to the rule before
// them. Inner conditions have no death bypass, so a death call at t 57 ((t div 17) mod 4 = 3,
// (t div 17) mod 8 = 3) leaves 50 and 52 silent.
#include <gtest/gtest.h>

#include <vector>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 43;
constexpr int kLastBase = 100;

// 45: pairs at aim -+ 20k (15k on d3) degrees, 3.4 - 0.25k, for k below `passes`.
Emits Script45Volley(int passes) {
  Emits emits;
  for (int k = 0; k < passes; ++k) emits.B(11, 3.4f - 0.25f * static_cast<float>(k), kAim, 2);
  return emits;
}

// 65: one draw per bullet; each loop's speeds fall by 0.08 a pass.
Emits Script65Volley(const std::vector<int>& passes) {
  const int kinds[] = {1, 4, 8};
  const float speeds[] = {2.8f, 3.0f, 3.2f};
  Emits emits;
  int draws = 0;
  for (size_t loop = 0; loop < passes.size(); ++loop) {
    for (int k = 0; k < passes[loop]; ++k) {
      emits.B(kinds[loop], speeds[loop] - 0.08f * static_cast<float>(k), kAim);
      ++draws;
    }
  }
  return emits.Draws(draws);
}

// 68: a line of five at the player, 0.1 slower each.
Emits Script68Line(float first) {
  Emits emits;
  for (int k = 0; k < 5; ++k) emits.B(8, first - 0.1f * static_cast<float>(k), kAim);
  return emits;
}

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 43: a ring of kind 79 round the enemy and an effect on every call, a death call too.
    Variant(43, 0, {WithDeath(1, Emits().E(79, 3).Fx(22))}),
    Variant(43, 1, {WithDeath(1, Emits().E(79, 6).Fx(22))}),
    Variant(43, 2, {WithDeath(1, Emits().E(79, 10).Fx(22))}),
    Variant(43, 3, {WithDeath(1, Emits().E(79, 15).Fx(22))}),
    // 44: kind 82 enemies all round the facing.
    Variant(44, 0, {WithDeath(20, Emits().E(82, 3))}),
    Variant(44, 1, {WithDeath(15, Emits().E(82, 3))}),
    Variant(44, 2, {WithDeath(15, Emits().E(82, 5))}),
    Variant(44, 3, {WithDeath(12, Emits().E(82, 6))}),
    // 45: pairs spreading from the player's bearing; "as d0" on another period is its own body.
    Variant(45, 0, {WithDeath(30, Script45Volley(8))}),
    Variant(45, 1, {WithDeath(25, Script45Volley(8))}),
    Variant(45, 2, {WithDeath(18, Script45Volley(8))}),
    Variant(45, 3, {WithDeath(15, Script45Volley(10))}),
    // 46: one aimed shot.
    Variant(46, 0, {WithDeath(40, Emits().B(1, 2.0f, kAim))}),
    Variant(46, 1, {WithDeath(20, Emits().B(3, 2.0f, kAim))}),
    Variant(46, 2, {WithDeath(20, Emits().B(3, 2.4f, kAim))}),
    Alias(46, 3, 46, 2),
    // 47: kind 83 enemies on an arc below the enemy (the upper bound is exclusive).
    Variant(47, 0, {WithDeath(20, Emits().E(83, 5))}),
    Variant(47, 1, {WithDeath(20, Emits().E(83, 9))}),
    Alias(47, 2, 47, 1),
    Variant(47, 3, {WithDeath(20, Emits().E(83, 11))}),
    // 48: fast aimed shots.
    Variant(48, 0, {WithDeath(5, Emits().B(12, 6.0f, kAim))}),
    Alias(48, 1, 48, 0),
    Variant(48, 2, {WithDeath(4, Emits().B(12, 7.0f, kAim))}),
    Alias(48, 3, 48, 2),
    // 49: two rings from points beside the enemy at angles fixed by t, then a ring from 0.
    Variant(49, 0, {WithDeath(20, Emits().B(4, 3.0f, kFixed, 12).B(4, 2.0f, kFixed, 6))}),
    Variant(49, 1, {WithDeath(20, Emits().B(4, 3.0f, kFixed, 20).B(4, 2.0f, kFixed, 10))}),
    Variant(49, 2, {WithDeath(20, Emits().B(4, 3.2f, kFixed, 30).B(4, 2.2f, kFixed, 15))}),
    Variant(49, 3, {WithDeath(20, Emits().B(6, 2.8f, kFixed, 30).B(6, 2.0f, kFixed, 18))}),
    // 50: kind 121 above the field on counts 0 and 2 of four (first on count 2, t 34).
    Variant(50, 0, {Rule(34, Emits().E(121), Nothing())}),
    Alias(50, 1, 50, 0),
    Alias(50, 2, 50, 0),
    Alias(50, 3, 50, 0),
    // 51: kind 121 at the centre column from count 4 (d2: 3) of twelve on; 57 is count 6.
    Variant(51, 0, {WithDeath(36, Emits().E(121))}),
    Alias(51, 1, 51, 0),
    Variant(51, 2, {WithDeath(27, Emits().E(121))}),
    Alias(51, 3, 51, 2),
    // 52: four kind 121 on counts 0 and 4 of eight (first on count 4, t 68).
    Variant(52, 0, {Rule(68, Emits().E(121, 4), Nothing())}),
    Alias(52, 1, 52, 0),
    Alias(52, 2, 52, 0),
    Alias(52, 3, 52, 0),
    // 53: two sweeping columns of kind 121 on every period.
    Variant(53, 0, {WithDeath(9, Emits().E(121, 2))}),
    Alias(53, 1, 53, 0),
    Variant(53, 2, {WithDeath(9, Emits().E(121, 2))}),
    Alias(53, 3, 53, 2),
    // 54: two kind 12 escorts beside the player's bearing, then aimed pairs.
    Variant(54, 0, {WithDeath(40, Emits().E(12, 2).B(4, 3.0f, kAim, 2))}),
    Variant(54, 1, {WithDeath(35, Emits().E(12, 2).B(4, 3.2f, kAim, 2).B(2, 2.7f, kAim, 2))}),
    Variant(54, 2, {WithDeath(30, Emits().E(12, 2).B(4, 3.6f, kAim, 2).B(2, 3.2f, kAim, 2)
                                     .B(2, 2.9f, kAim, 2))}),
    Variant(54, 3, {WithDeath(20, Emits().E(12, 2).B(4, 3.6f, kAim, 2).B(2, 3.2f, kAim, 4))}),
    // 55: an aimed fan and an effect.
    Variant(55, 0, {WithDeath(40, Emits().B(1, 2.4f, kAim, 3).Fx(21))}),
    Variant(55, 1, {WithDeath(35, Emits().B(1, 2.6f, kAim, 3).Fx(21))}),
    Variant(55, 2, {WithDeath(30, Emits().B(1, 2.8f, kAim, 5).Fx(21))}),
    Variant(55, 3, {WithDeath(25, Emits().B(3, 3.2f, kAim, 7).Fx(21))}),
    // 56: a slow ring at the player and an effect.
    Variant(56, 0, {WithDeath(60, Emits().B(1, 1.2f, kAim, 6).Fx(21))}),
    Variant(56, 1, {WithDeath(50, Emits().B(1, 1.4f, kAim, 10).Fx(21))}),
    Variant(56, 2, {WithDeath(40, Emits().B(1, 1.5f, kAim, 15).Fx(21))}),
    Variant(56, 3, {WithDeath(30, Emits().B(3, 2.0f, kAim, 20).Fx(21))}),
    // 57: a line along the facing from below the enemy, on d3 a fan as well, and an effect.
    Variant(57, 0, {WithDeath(70, Emits().B(4, 4.0f, kFacing).Fx(18))}),
    Variant(57, 1, {WithDeath(50, Emits().B(4, 4.4f, kFacing).B(4, 4.3f, kFacing)
                                     .B(4, 4.2f, kFacing).Fx(18))}),
    Variant(57, 2, {WithDeath(40, Emits().B(4, 4.8f, kFacing).B(4, 4.7f, kFacing)
                                     .B(4, 4.6f, kFacing).B(4, 4.5f, kFacing)
                                     .B(4, 4.4f, kFacing).Fx(18))}),
    Variant(57, 3, {WithDeath(35, Emits().B(4, 4.8f, kFacing).B(4, 4.7f, kFacing)
                                     .B(4, 4.6f, kFacing).B(4, 4.5f, kFacing)
                                     .B(4, 4.4f, kFacing).B(1, 3.2f, kFacing, 5).Fx(18))}),
    // 58: kind 122 on count 0 of five (d2: three), kind 123 otherwise; t 17 is count 1, and
    // 57 is count 3, which on d2 is 0 modulo three.
    Variant(58, 0, {WithDeath(17, Emits().E(123))}),
    Alias(58, 1, 58, 0),
    Variant(58, 2, {Rule(17, Emits().E(123), Emits().E(122))}),
    Alias(58, 3, 58, 2),
    // 59, 60: bars of still bullets on every call, to the left and to the right; none on d3.
    Variant(59, 0, {WithDeath(1, Emits().B(4, 0.0f, kFixed, 7))}),
    Alias(59, 1, 59, 0),
    Variant(59, 2, {WithDeath(1, Emits().B(4, 0.0f, kFixed, 9))}),
    Variant(60, 0, {WithDeath(1, Emits().B(4, 0.0f, kFixed, 7))}),
    Alias(60, 1, 60, 0),
    Variant(60, 2, {WithDeath(1, Emits().B(4, 0.0f, kFixed, 9))}),
    // 61: kind 125 along the facing.
    Variant(61, 0, {WithDeath(15, Emits().E(125))}),
    Alias(61, 1, 61, 0),
    Alias(61, 2, 61, 0),
    Alias(61, 3, 61, 0),
    // 62: one aimed shot.
    Variant(62, 0, {WithDeath(60, Emits().B(2, 1.6f, kAim))}),
    Variant(62, 1, {WithDeath(50, Emits().B(2, 1.8f, kAim))}),
    Variant(62, 2, {WithDeath(40, Emits().B(2, 2.0f, kAim))}),
    Variant(62, 3, {WithDeath(30, Emits().B(4, 2.4f, kAim))}),
    // 63: a kind 12 escort at the player, from d1 on an aimed spread.
    Variant(63, 0, {WithDeath(30, Emits().E(12))}),
    Variant(63, 1, {WithDeath(30, Emits().E(12).B(1, 2.6f, kAim, 3))}),
    Variant(63, 2, {WithDeath(30, Emits().E(12).B(1, 2.6f, kAim, 5))}),
    Variant(63, 3, {WithDeath(25, Emits().E(12).B(1, 2.6f, kAim, 7))}),
    // 64: a third of a turn apart from the heading, two of kind 2 and one of kind 4.
    Variant(64, 0, {WithDeath(12, Emits().B(2, 2.0f, kHeading, 2).B(4, 2.0f, kHeading))}),
    Alias(64, 1, 64, 0),
    Variant(64, 2, {WithDeath(8, Emits().B(2, 2.0f, kHeading, 2).B(4, 2.0f, kHeading))}),
    Alias(64, 3, 64, 2),
    // 65: scattered round the player's bearing, one draw per bullet (the same draws in the
    // turned repetitions, so the scatter still follows the bearing).
    Variant(65, 0, {WithDeath(50, Script65Volley({3, 2, 1}))}),
    Variant(65, 1, {WithDeath(50, Script65Volley({4, 3, 2}))}),
    Variant(65, 2, {WithDeath(40, Script65Volley({5, 3, 2}))}),
    Variant(65, 3, {WithDeath(30, Script65Volley({5, 4, 3}))}),
    // 67: kind 144 enemies moving out round the player's bearing.
    Variant(67, 0, {WithDeath(50, Emits().E(144, 3))}),
    Alias(67, 1, 67, 0),
    Variant(67, 2, {WithDeath(50, Emits().E(144, 5))}),
    Variant(67, 3, {WithDeath(50, Emits().E(144, 7))}),
    // 68: a line of five at the player.
    Variant(68, 0, {WithDeath(40, Script68Line(3.0f))}),
    Alias(68, 1, 68, 0),
    Variant(68, 2, {WithDeath(40, Script68Line(3.6f))}),
    Alias(68, 3, 68, 2),
    // 69: a ring at the player.
    Variant(69, 0, {WithDeath(40, Emits().B(8, 2.4f, kAim, 12))}),
    Variant(69, 1, {WithDeath(35, Emits().B(8, 2.4f, kAim, 18))}),
    Variant(69, 2, {WithDeath(30, Emits().B(8, 2.6f, kAim, 24))}),
    Variant(69, 3, {WithDeath(30, Emits().B(8, 2.8f, kAim, 36))}),
  };
  return census;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census043To100 = RangeTest<kFirstBase, kLastBase>;

TEST(Census043To100Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {26, 26, 26, 24});
}

TEST_F(Census043To100, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census043To100, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

TEST_F(Census043To100, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

// 59 and 60 on d3, 66 and 70-100 on every difficulty.
TEST_F(Census043To100, VariantsWithoutRulesRecordNothing) {
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
