// The census of enemy scripts 22-42: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, player at (320, 400)),
// and what it emits from a death call at t 57.
//
// Actions written after a ";" without a guard of their own belong to the rule before them.
// Bullets fired from points beside the enemy count as aimed where the point turns with the
// player's bearing (P1, P2 of 36 and 38), and as "other" where it stays put (the circle of 40).
#include <gtest/gtest.h>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 22;
constexpr int kLastBase = 42;

// 38 d2 and d3 (the same actions on another period): per point three rings of 18 and a line of
// ten, each bullet of the line scattered by its own draw.
Emits Script38Volley() {
  Emits emits = Emits().B(3, 2.0f, kAim, 36).B(3, 2.2f, kAim, 36).B(3, 2.4f, kAim, 36).Draws(20);
  for (int k = 0; k < 10; ++k) emits.B(5, 2.5f + 0.1f * static_cast<float>(k), kAim, 2);
  return emits;
}

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 22: kind 58 enemies all round the facing, then rings of four speeds.
    Variant(22, 0, {WithDeath(10, Emits().E(58, 6)
                                     .B(3, 2.0f, kFacing, 10).B(3, 2.2f, kFacing, 10)
                                     .B(3, 2.4f, kFacing, 10).B(3, 2.6f, kFacing, 10))}),
    Variant(22, 1, {WithDeath(10, Emits().E(58, 10)
                                     .B(3, 2.0f, kFacing, 18).B(3, 2.2f, kFacing, 18)
                                     .B(3, 2.4f, kFacing, 18).B(3, 2.6f, kFacing, 18))}),
    Variant(22, 2, {WithDeath(10, Emits().E(58, 15)
                                     .B(3, 2.0f, kFacing, 24).B(3, 2.2f, kFacing, 24)
                                     .B(3, 2.4f, kFacing, 24).B(3, 2.6f, kFacing, 24))}),
    Variant(22, 3, {WithDeath(10, Emits().E(58, 20)
                                     .B(3, 2.4f, kFacing, 30).B(3, 2.6f, kFacing, 30)
                                     .B(3, 2.8f, kFacing, 30).B(3, 3.0f, kFacing, 30))}),
    // 23: one aimed shot.
    Variant(23, 0, {WithDeath(30, Emits().B(2, 3.6f, kAim))}),
    Variant(23, 1, {WithDeath(25, Emits().B(2, 4.0f, kAim))}),
    Variant(23, 2, {WithDeath(20, Emits().B(2, 4.0f, kAim))}),
    Variant(23, 3, {WithDeath(20, Emits().B(2, 4.2f, kAim))}),
    // 24: one kind 59 enemy from a walking column; no death bypass (57 is off every period).
    Variant(24, 0, {NoDeath(10, Emits().E(59))}),
    Variant(24, 1, {NoDeath(8, Emits().E(59))}),
    Variant(24, 2, {NoDeath(5, Emits().E(59))}),
    // 25: aimed lines from two fixed points beside the enemy.
    Variant(25, 0, {WithDeath(60, Emits().B(3, 2.5f, kAim, 4).B(3, 2.8f, kAim, 4)
                                     .B(3, 3.1f, kAim, 4))}),
    Variant(25, 1, {WithDeath(60, Emits().B(3, 2.5f, kAim, 4).B(3, 2.8f, kAim, 4)
                                     .B(3, 3.1f, kAim, 4).B(3, 3.4f, kAim, 4))}),
    Variant(25, 2, {WithDeath(60, Emits().B(3, 2.5f, kAim, 6).B(3, 2.8f, kAim, 6)
                                     .B(3, 3.1f, kAim, 6).B(3, 3.4f, kAim, 6)
                                     .B(3, 3.7f, kAim, 6).B(3, 4.0f, kAim, 6))}),
    // 26: a kind 60 enemy on every call, a death call too.
    Variant(26, 0, {WithDeath(1, Emits().E(60))}),
    Alias(26, 1, 26, 0),
    Alias(26, 2, 26, 0),
    Alias(26, 3, 26, 0),
    // 27: a row of kind 61 enemies above the field; on d2 and d3 one of two rows of five.
    Variant(27, 0, {WithDeath(100, Emits().E(61, 8))}),
    Alias(27, 1, 27, 0),
    Variant(27, 2, {WithDeath(40, Emits().E(61, 5))}),
    Variant(27, 3, {WithDeath(30, Emits().E(61, 5))}),
    // 28: a delayed line straight down and a half ring from angle 0.
    Variant(28, 0, {WithDeath(25, Emits().B(1, 3.5f, kFixed).B(1, 3.8f, kFixed)
                                     .B(1, 4.1f, kFixed).B(2, 2.6f, kFixed, 10))}),
    Alias(28, 1, 28, 0),
    Variant(28, 2, {WithDeath(25, Emits().B(1, 4.4f, kFixed).B(1, 4.7f, kFixed)
                                     .B(1, 5.0f, kFixed).B(4, 4.0f, kFixed, 10))}),
    Alias(28, 3, 28, 2),
    // 29: aimed shots of rising speed; nothing on d0.
    Variant(29, 1, {WithDeath(60, Emits().B(1, 3.0f, kAim))}),
    Variant(29, 2, {WithDeath(60, Emits().B(1, 3.0f, kAim).B(1, 3.2f, kAim)
                                     .B(1, 3.4f, kAim))}),
    Variant(29, 3, {WithDeath(30, Emits().B(1, 3.2f, kAim).B(1, 3.4f, kAim)
                                     .B(1, 3.6f, kAim).B(1, 3.8f, kAim))}),
    // 30: kind 62 enemies along the facing; from d1 on a spread line that a death call at 57
    // (not a multiple of 6) leaves out.
    Variant(30, 0, {WithDeath(3, Emits().E(62))}),
    Variant(30, 1, {WithDeath(2, Emits().E(62)),
                    NoDeath(6, Emits().B(12, 3.2f, kFacing).B(12, 3.0f, kFacing)
                                   .B(12, 2.8f, kFacing))}),
    Variant(30, 2, {WithDeath(2, Emits().E(62)),
                    NoDeath(6, Emits().B(12, 3.2f, kFacing).B(12, 3.0f, kFacing)
                                   .B(12, 2.8f, kFacing).B(12, 2.6f, kFacing))}),
    Variant(30, 3, {WithDeath(2, Emits().E(62, 2)),
                    NoDeath(6, Emits().B(12, 3.6f, kFacing).B(12, 3.4f, kFacing)
                                   .B(12, 3.2f, kFacing).B(12, 3.0f, kFacing)
                                   .B(12, 2.8f, kFacing).B(12, 2.6f, kFacing))}),
    // 31: rings in the first 10 frames of every 100 (first at t 4 and 2, m = t mod 20), kind 20
    // enemies outside them; none of it from a death call at 57.
    Variant(31, 0, {NoDeath(4, Emits().B(3, 2.4f, kAim, 6)),
                    NoDeath(2, Emits().B(5, 2.2f, kAim, 6)),
                    NoDeath(50, Emits().E(20))}),
    Variant(31, 1, {NoDeath(4, Emits().B(3, 2.4f, kAim, 9)),
                    NoDeath(2, Emits().B(5, 2.2f, kAim, 9)),
                    NoDeath(40, Emits().E(20))}),
    Variant(31, 2, {NoDeath(4, Emits().B(3, 2.4f, kAim, 12)),
                    NoDeath(2, Emits().B(5, 2.2f, kAim, 12)),
                    NoDeath(30, Emits().E(20))}),
    Variant(31, 3, {NoDeath(4, Emits().B(3, 2.8f, kAim, 12)),
                    NoDeath(2, Emits().B(5, 2.6f, kAim, 12)),
                    NoDeath(20, Emits().E(20))}),
    // 32: aimed fans of kind 12.
    Variant(32, 0, {WithDeath(50, Emits().B(12, 3.0f, kAim, 3))}),
    Variant(32, 1, {WithDeath(40, Emits().B(12, 3.6f, kAim, 3))}),
    Variant(32, 2, {WithDeath(30, Emits().B(12, 4.0f, kAim, 5))}),
    Variant(32, 3, {WithDeath(30, Emits().B(12, 4.6f, kAim, 7))}),
    // 33: a kind 53 enemy backwards and a ring at the player.
    Variant(33, 0, {WithDeath(140, Emits().E(53).B(3, 2.0f, kAim, 6))}),
    Variant(33, 1, {WithDeath(140, Emits().E(53).B(3, 2.0f, kAim, 10))}),
    Variant(33, 2, {WithDeath(140, Emits().E(53).B(3, 2.0f, kAim, 18))}),
    Variant(33, 3, {WithDeath(80, Emits().E(53).B(3, 3.0f, kAim, 24))}),
    // 34: two shots aimed from the enemy, fired from beside its facing.
    Variant(34, 0, {WithDeath(60, Emits().B(11, 3.6f, kAim, 2))}),
    Variant(34, 1, {WithDeath(50, Emits().B(11, 3.6f, kAim, 2))}),
    Alias(34, 2, 34, 1),
    Variant(34, 3, {WithDeath(30, Emits().B(11, 4.4f, kAim, 2))}),
    // 35: a kind 18 enemy, from d1 on a ring from angle 0.
    Variant(35, 0, {WithDeath(18, Emits().E(18))}),
    Variant(35, 1, {WithDeath(18, Emits().E(18).B(1, 2.0f, kFixed, 6))}),
    Variant(35, 2, {WithDeath(18, Emits().E(18).B(1, 2.0f, kFixed, 12))}),
    Variant(35, 3, {WithDeath(18, Emits().E(18).B(1, 2.4f, kFixed, 18))}),
    // 36: fans aimed from P1 and P2 (two points x three offsets per speed); rings on d2, d3.
    Variant(36, 0, {WithDeath(40, Emits().B(12, 2.5f, kAim, 6).B(12, 2.7f, kAim, 6)
                                     .B(12, 2.9f, kAim, 6))}),
    Variant(36, 1, {WithDeath(40, Emits().B(12, 2.5f, kAim, 6).B(12, 2.7f, kAim, 6)
                                     .B(12, 2.9f, kAim, 6).B(12, 3.1f, kAim, 6)
                                     .B(12, 3.3f, kAim, 6))}),
    Variant(36, 2, {WithDeath(40, Emits().B(12, 2.5f, kAim, 6).B(12, 2.7f, kAim, 6)
                                     .B(12, 2.9f, kAim, 6).B(12, 3.1f, kAim, 6)
                                     .B(12, 3.3f, kAim, 6).B(12, 3.5f, kAim, 6)
                                     .B(12, 3.7f, kAim, 6).B(12, 3.9f, kAim, 6)
                                     .B(4, 3.0f, kFixed, 36))}),
    Variant(36, 3, {WithDeath(40, Emits().B(12, 3.0f, kAim, 6).B(12, 3.2f, kAim, 6)
                                     .B(12, 3.4f, kAim, 6).B(12, 3.6f, kAim, 6)
                                     .B(12, 3.8f, kAim, 6).B(12, 4.0f, kAim, 6)
                                     .B(12, 4.2f, kAim, 6).B(12, 4.4f, kAim, 6)
                                     .B(4, 3.6f, kFixed, 36).B(4, 3.0f, kFixed, 36))}),
    // 37: aimed fans of kind 2.
    Variant(37, 0, {WithDeath(50, Emits().B(2, 3.0f, kAim, 3))}),
    Alias(37, 1, 37, 0),
    Alias(37, 2, 37, 0),
    Variant(37, 3, {WithDeath(40, Emits().B(2, 3.2f, kAim, 5))}),
    // 38: rings aimed from P1 and P2; from d1 on a line per point scattered by one draw a bullet.
    Variant(38, 0, {WithDeath(80, Emits().B(3, 2.5f, kAim, 24))}),
    Variant(38, 1, {WithDeath(80, Emits().B(3, 2.0f, kAim, 24).B(3, 2.2f, kAim, 24)
                                     .B(5, 2.5f, kAim, 2).B(5, 2.6f, kAim, 2)
                                     .B(5, 2.7f, kAim, 2).B(5, 2.8f, kAim, 2)
                                     .B(5, 2.9f, kAim, 2).Draws(10))}),
    Variant(38, 2, {WithDeath(80, Script38Volley())}),
    Variant(38, 3, {WithDeath(60, Script38Volley())}),
    // 39: two rings at the player, the second turned aside.
    Variant(39, 0, {WithDeath(15, Emits().B(2, 2.2f, kAim, 6).B(4, 1.8f, kAim, 6))}),
    Variant(39, 1, {WithDeath(15, Emits().B(2, 2.4f, kAim, 9).B(4, 2.0f, kAim, 9))}),
    Variant(39, 2, {WithDeath(15, Emits().B(4, 2.6f, kAim, 12).B(6, 2.2f, kAim, 12))}),
    Variant(39, 3, {WithDeath(15, Emits().B(4, 2.8f, kAim, 15).B(6, 2.4f, kAim, 15))}),
    // 40: shots aimed from fixed points on a circle round the enemy (their direction follows
    // neither the facing nor the bearing alone); on d3 a ring aimed from the 180 degree point.
    Variant(40, 0, {WithDeath(40, Emits().B(3, 3.0f, kOther, 3))}),
    Variant(40, 1, {WithDeath(30, Emits().B(3, 3.2f, kOther, 4))}),
    Variant(40, 2, {WithDeath(20, Emits().B(3, 3.4f, kOther, 5))}),
    Variant(40, 3, {WithDeath(20, Emits().B(3, 3.6f, kOther, 4).B(1, 3.0f, kOther, 10))}),
    // 41: kind 78 enemies on a circle round the enemy.
    Variant(41, 0, {WithDeath(15, Emits().E(78, 4))}),
    Variant(41, 1, {WithDeath(15, Emits().E(78, 6))}),
    Variant(41, 2, {WithDeath(15, Emits().E(78, 9))}),
    Variant(41, 3, {WithDeath(15, Emits().E(78, 12))}),
    // 42: a ring of three along the heading.
    Variant(42, 0, {WithDeath(12, Emits().B(2, 2.4f, kHeading, 3))}),
    Alias(42, 1, 42, 0),
    Variant(42, 2, {WithDeath(12, Emits().B(12, 3.0f, kHeading, 3))}),
    Alias(42, 3, 42, 2),
  };
  return census;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census022To042 = RangeTest<kFirstBase, kLastBase>;

TEST(Census022To042Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {20, 21, 21, 19});
}

TEST_F(Census022To042, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census022To042, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

TEST_F(Census022To042, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

TEST_F(Census022To042, VariantsWithoutRulesRecordNothing) {
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
