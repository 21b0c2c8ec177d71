// The census of enemy scripts 101-130: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, player at (320, 400),
// an enemy in slot 0 at (200, 100)), and what it emits from a death call at t 57. Id 115 has no
// rules at all; 104, 107-114, 116, 117 and 130 have none on d3.
//
// Every variant is one rule but 125's, which has two: the actions after a "then" and the actions
// under an inner condition belong to the rule before them. Inner conditions have no death
// bypass: a death call at t 57 turns no ring of 105, 106, 119 or 129, and 128's long period holds
// for a death call because the rule says so ("or the script runs as a death script").
//
// A variant written "as dK" on the same period ("every 2 +death: as d1") is listed with rules of
// its own here; only "= dK" and "= script M dK" are aliases.
#include <gtest/gtest.h>

#include <vector>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 101;
constexpr int kLastBase = 130;

// 104: the four streams of d0/d1 (two right-hand, two left-hand), and d2's second four.
Emits Script104(int slowKind, float slowSpeed, int sets) {
  return Emits().B(4, 3.6f, kFixed, 2 * sets).B(slowKind, slowSpeed, kFixed, 2 * sets);
}

// 120: the five spawns at y - 10.
Emits Script120Spawns() { return Emits().E(38, 2).E(94).E(93).E(39); }

// 128: the spawn, and on the long period (or a death call) the sound and a fan along the facing.
Emits Script128Spawn() { return Emits().E(47); }
Emits Script128Volley(float speed, int fan) {
  return Emits().E(47).Se(10).B(5, speed, kFacing, fan);
}

// 102 in slot 20 and, besides, in slots 10, 12 and 15: on d0 slots that are multiples of 5 fire,
// on d1 multiples of 4, on d2 and d3 every slot (with one draw).
std::vector<SlotCheck> Script102Slots(int t, const std::vector<int>& firing, Emits emits) {
  std::vector<SlotCheck> checks;
  for (int slot : {10, 12, 15}) {
    bool fires = false;
    for (int f : firing) fires = fires || f == slot;
    checks.push_back({slot, t, 1, fires ? emits : Nothing()});
  }
  return checks;
}

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 101: kind 1 scattered round the enemy, two draws (x first).
    Variant(101, 0, {WithDeath(3, Emits().E(1).Draws(2))}),
    Variant(101, 1, {WithDeath(2, Emits().E(1).Draws(2))}),
    Variant(101, 2, {WithDeath(2, Emits().E(1).Draws(2))}),
    Variant(101, 3, {WithDeath(2, Emits().E(1).Draws(2))}),
    // 102: from the firer, along the line from the slot-0 enemy to the player (neither the
    // facing, the heading nor the firer's own bearing).
    Variant(102, 0, {WithDeath(20, Emits().B(2, 2.8f, kOther))},
            Script102Slots(20, {10, 15}, Emits().B(2, 2.8f, kOther))),
    Variant(102, 1, {WithDeath(20, Emits().B(2, 3.2f, kOther))},
            Script102Slots(20, {12}, Emits().B(2, 3.2f, kOther))),
    Variant(102, 2, {WithDeath(20, Emits().B(2, 3.2f, kOther).Draws(1))},
            Script102Slots(20, {10, 12, 15}, Emits().B(2, 3.2f, kOther).Draws(1))),
    Variant(102, 3, {WithDeath(15, Emits().B(4, 3.6f, kOther).Draws(1))},
            Script102Slots(15, {10, 12, 15}, Emits().B(4, 3.6f, kOther).Draws(1))),
    // 103: kind 9 below the enemy.
    Variant(103, 0, {WithDeath(8, Emits().E(9))}),
    Alias(103, 1, 103, 0),
    Alias(103, 2, 103, 0),
    Alias(103, 3, 103, 0),
    // 104: streams at angles fixed by t alone.
    Variant(104, 0, {WithDeath(2, Emits().B(4, 3.6f, kFixed, 2).B(4, 3.4f, kFixed, 2))}),
    Variant(104, 1, {WithDeath(2, Script104(2, 3.2f, 1))}),
    Variant(104, 2, {WithDeath(2, Script104(2, 3.2f, 2))}),
    // 105, 106: a ring at the player, turned only on the second number's multiples.
    Variant(105, 0, {WithDeath(20, Emits().B(1, 1.6f, kAim, 9))}),
    Variant(105, 1, {WithDeath(16, Emits().B(1, 1.6f, kAim, 9))}),
    Variant(105, 2, {WithDeath(14, Emits().B(1, 1.6f, kAim, 12))}),
    Variant(105, 3, {WithDeath(10, Emits().B(1, 1.6f, kAim, 12))}),
    Variant(106, 0, {WithDeath(20, Emits().B(2, 1.6f, kAim, 9))}),
    Variant(106, 1, {WithDeath(16, Emits().B(2, 1.6f, kAim, 9))}),
    Variant(106, 2, {WithDeath(14, Emits().B(2, 1.6f, kAim, 12))}),
    Variant(106, 3, {WithDeath(10, Emits().B(2, 1.6f, kAim, 12))}),
    // 107: kind 23 beside the player's bearing, then a ring from angle 0.
    Variant(107, 0, {WithDeath(40, Emits().E(23, 2).B(4, 1.2f, kFixed, 24))}),
    Variant(107, 1, {WithDeath(40, Emits().E(23, 2).B(4, 1.2f, kFixed, 24))}),
    Variant(107, 2, {WithDeath(40, Emits().E(23, 3).B(4, 1.2f, kFixed, 36))}),
    // 108: kind 25 at the player and an effect.
    Variant(108, 0, {WithDeath(22, Emits().E(25).Fx(12))}),
    Variant(108, 1, {WithDeath(15, Emits().E(25).Fx(12))}),
    Alias(108, 2, 108, 1),
    // 109: kind 24 at (10t) degrees.
    Variant(109, 0, {WithDeath(16, Emits().E(24))}),
    Variant(109, 1, {WithDeath(12, Emits().E(24))}),
    Variant(109, 2, {WithDeath(8, Emits().E(24))}),
    // 110, 111: a ring every third frame (111 d2 round the heading).
    Variant(110, 0, {WithDeath(3, Emits().B(3, 1.8f, kAim, 12))}),
    Variant(110, 1, {WithDeath(3, Emits().B(3, 1.6f, kAim, 15))}),
    Variant(110, 2, {WithDeath(3, Emits().B(3, 1.6f, kAim, 20))}),
    Variant(111, 0, {WithDeath(3, Emits().B(1, 2.4f, kAim, 12))}),
    Variant(111, 1, {WithDeath(3, Emits().B(1, 2.6f, kAim, 15))}),
    Variant(111, 2, {WithDeath(3, Emits().B(1, 2.8f, kHeading, 18))}),
    // 112, 113: a pair from opposite corners of the field.
    Variant(112, 0, {WithDeath(20, Emits().E(39, 2))}),
    Alias(112, 1, 112, 0),
    Alias(112, 2, 112, 0),
    Variant(113, 0, {WithDeath(20, Emits().E(29, 2))}),
    Alias(113, 1, 113, 0),
    Alias(113, 2, 113, 0),
    // 114: two of 109's bodies, and a faster one of its own.
    Alias(114, 0, 109, 1),
    Alias(114, 1, 109, 2),
    Variant(114, 2, {WithDeath(5, Emits().E(24))}),
    // 116: a line along the heading.
    Variant(116, 0, {WithDeath(6, Emits().B(1, 4.0f, kHeading).B(3, 4.3f, kHeading)
                                     .B(5, 4.6f, kHeading))}),
    Variant(116, 1, {WithDeath(4, Emits().B(1, 3.8f, kHeading).B(1, 4.0f, kHeading)
                                     .B(3, 4.3f, kHeading).B(5, 4.6f, kHeading))}),
    Variant(116, 2, {WithDeath(3, Emits().B(1, 3.6f, kHeading).B(1, 3.8f, kHeading)
                                     .B(3, 4.0f, kHeading).B(3, 4.3f, kHeading)
                                     .B(5, 4.6f, kHeading))}),
    // 117: kind 34 straight down.
    Variant(117, 0, {WithDeath(50, Emits().E(34))}),
    Variant(117, 1, {WithDeath(40, Emits().E(34))}),
    Variant(117, 2, {WithDeath(30, Emits().E(34))}),
    // 118: a slow ring, round the heading from d2 on.
    Variant(118, 0, {WithDeath(10, Emits().B(3, 1.4f, kAim, 10))}),
    Variant(118, 1, {WithDeath(10, Emits().B(3, 1.4f, kAim, 12))}),
    Variant(118, 2, {WithDeath(10, Emits().B(3, 1.4f, kHeading, 12))}),
    Variant(118, 3, {WithDeath(10, Emits().B(3, 1.4f, kHeading, 12))}),
    // 119: the kind cycles with the period count: t 15 is count 1 (146), 57 on d0 is count 3
    // (36); on d1-d3 t 10 and 57 are both count 1 (146). Neither t is on the rings' multiple.
    Variant(119, 0, {Rule(15, Emits().E(146), Emits().E(36))}),
    Variant(119, 1, {WithDeath(10, Emits().E(146))}),
    Variant(119, 2, {WithDeath(10, Emits().E(146))}),
    Variant(119, 3, {WithDeath(10, Emits().E(146))}),
    // 120: five spawns round the reverse of the player's bearing; aimed fans from d2 on.
    Variant(120, 0, {WithDeath(60, Script120Spawns())}),
    Variant(120, 1, {WithDeath(40, Script120Spawns())}),
    Variant(120, 2, {WithDeath(30, Script120Spawns().B(11, 2.4f, kAim, 12))}),
    Variant(120, 3, {WithDeath(25, Script120Spawns().B(11, 2.8f, kAim, 8)
                                     .B(11, 3.2f, kAim, 8))}),
    // 121: kind 41 at the player, turned by one draw.
    Variant(121, 0, {WithDeath(50, Emits().E(41).Draws(1))}),
    Variant(121, 1, {WithDeath(40, Emits().E(41).Draws(1))}),
    Variant(121, 2, {WithDeath(30, Emits().E(41).Draws(1))}),
    Alias(121, 3, 121, 2),
    // 122: no guard; four arms of five still bullets pointing along the facing.
    Variant(122, 0, {WithDeath(1, Emits().B(4, 0.0f, kFacing, 20))}),
    Alias(122, 1, 122, 0),
    Variant(122, 2, {WithDeath(1, Emits().B(4, 0.0f, kFacing, 20))}),
    Variant(122, 3, {WithDeath(1, Emits().B(4, 0.0f, kFacing, 20))}),
    // 123: two passes, each a draw, a pair of kind 43 and a sound.
    Variant(123, 0, {WithDeath(10, Emits().E(43, 4).Se(10, 2).Draws(2))}),
    Alias(123, 1, 123, 0),
    Alias(123, 2, 123, 0),
    Alias(123, 3, 123, 0),
    // 124: kind 43 from one side edge at a drawn height.
    Variant(124, 0, {WithDeath(10, Emits().E(43).Draws(1))}),
    Variant(124, 1, {WithDeath(8, Emits().E(43).Draws(1))}),
    Variant(124, 2, {WithDeath(4, Emits().E(43).Draws(1))}),
    Variant(124, 3, {WithDeath(3, Emits().E(43).Draws(1))}),
    // 125: two rules without a death bypass; the second rings from a point ahead of the enemy.
    Variant(125, 0, {NoDeath(14, Emits().E(43).Draws(1)),
                     NoDeath(120, Emits().E(95).B(3, 1.8f, kFixed, 12).Se(12))}),
    Variant(125, 1, {NoDeath(10, Emits().E(43).Draws(1)),
                     NoDeath(80, Emits().E(95).B(3, 1.8f, kFixed, 15).Se(12))}),
    Variant(125, 2, {NoDeath(7, Emits().E(43).Draws(1)),
                     NoDeath(60, Emits().E(95).B(3, 1.8f, kFixed, 18).Se(12))}),
    Variant(125, 3, {NoDeath(6, Emits().E(43).Draws(1)),
                     NoDeath(40, Emits().E(95).B(5, 1.8f, kFixed, 24).Se(12))}),
    // 126: a pair at one drawn point and a sound.
    Variant(126, 0, {WithDeath(12, Emits().E(44).E(45).Se(11).Draws(2))}),
    Variant(126, 1, {WithDeath(8, Emits().E(44).E(45).Se(11).Draws(2))}),
    Variant(126, 2, {WithDeath(6, Emits().E(44).E(45).Se(11).Draws(2))}),
    Variant(126, 3, {WithDeath(4, Emits().E(44).E(45).Se(11).Draws(2))}),
    // 127: a ring at the player.
    Variant(127, 0, {WithDeath(20, Emits().B(3, 1.8f, kAim, 12))}),
    Alias(127, 1, 127, 0),
    Alias(127, 2, 127, 0),
    Alias(127, 3, 127, 0),
    // 128: the spawn on its first period; sound and fan on the long period or a death call
    // (at t 57, off the longest multiple: the smaller fan).
    Variant(128, 0, {Rule(12, Script128Spawn(), Script128Volley(3.4f, 4))}),
    Variant(128, 1, {Rule(8, Script128Spawn(), Script128Volley(3.4f, 4))}),
    Variant(128, 2, {Rule(8, Script128Spawn(), Script128Volley(3.4f, 4))}),
    Variant(128, 3, {Rule(8, Script128Spawn(), Script128Volley(3.8f, 6))}),
    // 129: a ring of five at the player.
    Variant(129, 0, {WithDeath(60, Emits().B(7, 2.8f, kAim, 5))}),
    Variant(129, 1, {WithDeath(30, Emits().B(7, 2.8f, kAim, 5))}),
    Variant(129, 2, {WithDeath(25, Emits().B(7, 2.8f, kAim, 5))}),
    Variant(129, 3, {WithDeath(25, Emits().B(7, 3.6f, kAim, 5))}),
    // 130: five circling bullets and their centre, off the bearing by one draw; no death bypass
    // (57 is no multiple of 5).
    Variant(130, 0, {NoDeath(5, Emits().B(8, 4.4f, kAim, 5).B(10, 4.4f, kAim).Draws(1))}),
    Alias(130, 1, 130, 0),
    Alias(130, 2, 130, 0),
  };
  return census;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census101To130 = RangeTest<kFirstBase, kLastBase>;

TEST(Census101To130Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {29, 29, 29, 17});
}

TEST_F(Census101To130, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census101To130, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

// 103, 112, 113, 123, 127 and 130 on later difficulties, 108 d2, 121 d3, 122 d1, and 114 d0 and
// d1 as 109 d1 and d2.
TEST_F(Census101To130, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

// 115 on every difficulty; 104, 107-114, 116, 117 and 130 on d3.
TEST_F(Census101To130, VariantsWithoutRulesRecordNothing) {
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
