// The census of enemy scripts 1-21: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, player at (320, 400)),
// and what it emits from a death call at t 57.
#include <gtest/gtest.h>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 1;
constexpr int kLastBase = 21;

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 1: aimed shots, a wider spread on each difficulty.
    Variant(1, 0, {WithDeath(40, Emits().B(1, 2.9f, kAim))}),
    Variant(1, 1, {WithDeath(40, Emits().B(1, 3.1f, kAim, 3))}),
    Variant(1, 2, {WithDeath(40, Emits().B(1, 3.1f, kAim, 5))}),
    Variant(1, 3, {WithDeath(35, Emits().B(1, 3.4f, kAim, 7))}),
    // 2: two (three) kind 12 escorts and aimed shots.
    Variant(2, 0, {WithDeath(40, Emits().E(12, 2).B(3, 3.2f, kAim))}),
    Variant(2, 1, {WithDeath(40, Emits().E(12, 2).B(1, 3.0f, kAim, 2).B(3, 3.4f, kAim))}),
    Variant(2, 2, {WithDeath(40, Emits().E(12, 3).B(1, 3.4f, kAim, 2).B(3, 3.8f, kAim))}),
    Variant(2, 3, {WithDeath(35, Emits().E(12, 3).B(1, 3.4f, kAim, 4).B(3, 3.8f, kAim))}),
    // 3: a scatter along the facing, one draw per bullet, and a ring at the player.
    Variant(3, 0, {WithDeath(40, Emits().B(4, 2.8f, kFacing).B(4, 2.7f, kFacing)
                                     .B(6, 3.9f, kFacing).B(6, 3.0f, kFacing)
                                     .B(11, 2.4f, kAim, 10).Draws(4))}),
    Variant(3, 1, {WithDeath(40, Emits().B(4, 2.8f, kFacing).B(4, 2.7f, kFacing)
                                     .B(4, 2.6f, kFacing).B(6, 3.9f, kFacing)
                                     .B(6, 3.0f, kFacing).B(6, 3.1f, kFacing)
                                     .B(11, 2.4f, kAim, 18).Draws(6))}),
    Variant(3, 2, {WithDeath(35, Emits().B(4, 2.8f, kFacing).B(4, 2.9f, kFacing)
                                     .B(4, 3.0f, kFacing).B(4, 3.2f, kFacing)
                                     .B(6, 3.9f, kFacing).B(6, 3.4f, kFacing)
                                     .B(6, 3.5f, kFacing).B(6, 3.6f, kFacing)
                                     .B(11, 2.6f, kAim, 24).Draws(8))}),
    Variant(3, 3, {WithDeath(35, Emits().B(4, 2.8f, kFacing).B(4, 2.9f, kFacing)
                                     .B(4, 3.0f, kFacing).B(4, 3.2f, kFacing)
                                     .B(4, 3.9f, kFacing).B(6, 3.4f, kFacing)
                                     .B(6, 3.5f, kFacing).B(6, 3.6f, kFacing)
                                     .B(6, 3.7f, kFacing).B(6, 3.8f, kFacing)
                                     .B(6, 3.9f, kFacing).B(6, 4.0f, kFacing)
                                     .B(11, 3.0f, kAim, 36).Draws(12))}),
    // 4: two rings at the player, the second turned half a step.
    Variant(4, 0, {WithDeath(50, Emits().B(2, 2.2f, kAim, 4).B(4, 1.8f, kAim, 4))}),
    Variant(4, 1, {WithDeath(50, Emits().B(2, 2.2f, kAim, 6).B(4, 1.8f, kAim, 6))}),
    Variant(4, 2, {WithDeath(40, Emits().B(2, 2.4f, kAim, 9).B(4, 2.0f, kAim, 9))}),
    Variant(4, 3, {WithDeath(35, Emits().B(2, 2.4f, kAim, 12).B(4, 2.0f, kAim, 12))}),
    // 5: rings from angle 0; on d2 and d3 24 (30) arms of four bullets each.
    Variant(5, 0, {WithDeath(30, Emits().B(11, 2.8f, kFixed, 18))}),
    Variant(5, 1, {WithDeath(30, Emits().B(11, 3.2f, kFixed, 24))}),
    Variant(5, 2, {WithDeath(30, Emits().B(11, 4.0f, kFixed, 24).B(11, 3.85f, kFixed, 24)
                                     .B(11, 3.7f, kFixed, 24).B(11, 3.55f, kFixed, 24))}),
    Variant(5, 3, {WithDeath(20, Emits().B(11, 4.4f, kFixed, 30).B(11, 4.25f, kFixed, 30)
                                     .B(11, 4.1f, kFixed, 30).B(11, 3.95f, kFixed, 30))}),
    // 6: fans at the player and one fast shot.
    Variant(6, 0, {WithDeath(50, Emits().B(1, 2.2f, kAim, 3).B(5, 4.2f, kAim))}),
    Variant(6, 1, {WithDeath(50, Emits().B(1, 2.2f, kAim, 5).B(5, 4.2f, kAim))}),
    Variant(6, 2, {WithDeath(50, Emits().B(3, 2.8f, kAim, 3).B(1, 2.2f, kAim, 5)
                                     .B(5, 4.2f, kAim))}),
    Variant(6, 3, {WithDeath(50, Emits().B(3, 3.2f, kAim, 5).B(1, 2.4f, kAim, 7)
                                     .B(5, 4.2f, kAim))}),
    // 7: a line of bullets along the facing; the kind comes from the slot's parity.
    Variant(7, 0, {WithDeath(6, Emits().B(2, 2.0f, kFacing).B(2, 1.9f, kFacing)
                                    .B(2, 1.8f, kFacing))},
            {{12, 6, 1, Emits().B(2, 2.0f, kFacing).B(2, 1.9f, kFacing).B(2, 1.8f, kFacing)},
             {13, 6, 1, Emits().B(1, 2.0f, kFacing).B(1, 1.9f, kFacing).B(1, 1.8f, kFacing)}}),
    Variant(7, 1, {WithDeath(6, Emits().B(2, 2.4f, kFacing).B(2, 2.3f, kFacing)
                                    .B(2, 2.2f, kFacing).B(2, 2.1f, kFacing)
                                    .B(2, 2.0f, kFacing))},
            {{13, 6, 1, Emits().B(1, 2.4f, kFacing).B(1, 2.3f, kFacing).B(1, 2.2f, kFacing)
                               .B(1, 2.1f, kFacing).B(1, 2.0f, kFacing)}}),
    Variant(7, 2, {WithDeath(6, Emits().B(2, 2.8f, kFacing).B(2, 2.7f, kFacing)
                                    .B(2, 2.6f, kFacing).B(2, 2.5f, kFacing)
                                    .B(2, 2.4f, kFacing).B(4, 2.6f, kFacing, 2))},
            {{12, 6, 1, Emits().B(2, 2.8f, kFacing).B(2, 2.7f, kFacing).B(2, 2.6f, kFacing)
                               .B(2, 2.5f, kFacing).B(2, 2.4f, kFacing).B(4, 2.6f, kFacing, 2)},
             {13, 6, 1, Emits().B(1, 2.8f, kFacing).B(1, 2.7f, kFacing).B(1, 2.6f, kFacing)
                               .B(1, 2.5f, kFacing).B(1, 2.4f, kFacing).B(3, 2.6f, kFacing, 2)}}),
    Alias(7, 3, 7, 2),
    // 8: aimed fans, every 10 frames from d2 on.
    Variant(8, 0, {WithDeath(80, Emits().B(3, 3.8f, kAim).B(1, 3.6f, kAim, 2))}),
    Variant(8, 1, {WithDeath(60, Emits().B(3, 3.8f, kAim).B(1, 3.6f, kAim, 2))}),
    Variant(8, 2, {WithDeath(10, Emits().B(3, 3.2f, kAim).B(1, 3.0f, kAim, 2)
                                     .B(1, 2.8f, kAim, 2))}),
    Variant(8, 3, {WithDeath(10, Emits().B(3, 3.6f, kAim).B(3, 3.4f, kAim, 2)
                                     .B(1, 3.0f, kAim, 2).B(1, 2.8f, kAim, 2))}),
    // 9: a kind 11 enemy at the player, aimed fans from d1 on.
    Variant(9, 0, {WithDeath(30, Emits().E(11))}),
    Variant(9, 1, {WithDeath(30, Emits().E(11).B(1, 2.6f, kAim, 3))}),
    Variant(9, 2, {WithDeath(30, Emits().E(11).B(1, 2.6f, kAim, 5))}),
    Variant(9, 3, {WithDeath(30, Emits().E(11, 3).B(1, 2.6f, kAim, 7))}),
    // 10: kind 12 escorts beside the enemy, aimed pairs from d1 on.
    Variant(10, 0, {WithDeath(40, Emits().E(12, 2))}),
    Variant(10, 1, {WithDeath(40, Emits().E(12, 2).B(4, 3.0f, kAim, 2))}),
    Variant(10, 2, {WithDeath(40, Emits().E(12, 2).B(4, 3.0f, kAim, 2).B(2, 2.9f, kAim, 2))}),
    Variant(10, 3, {WithDeath(40, Emits().E(12, 4).B(4, 3.0f, kAim, 2).B(2, 2.9f, kAim, 4))}),
    // 11: two kind 13 enemies backwards and a sound.
    Variant(11, 0, {WithDeath(80, Emits().E(13, 2).Se(10))}),
    Alias(11, 1, 11, 0),
    Variant(11, 2, {WithDeath(50, Emits().E(13, 2).Se(10))}),
    // 12: a kind 53 enemy backwards, rings at the player from d1 on.
    Variant(12, 0, {WithDeath(30, Emits().E(53))}),
    Variant(12, 1, {WithDeath(30, Emits().E(53).B(3, 2.0f, kAim, 6))}),
    Variant(12, 2, {WithDeath(30, Emits().E(53).B(3, 2.0f, kAim, 10))}),
    Variant(12, 3, {WithDeath(30, Emits().E(53).B(3, 3.0f, kAim, 15))}),
    // 13: five kind 14 enemies on every call.
    Variant(13, 0, {WithDeath(1, Emits().E(14, 5))}),
    Alias(13, 1, 13, 0),
    Alias(13, 2, 13, 0),
    // 14: no rule fires from a death call at t 57.
    Variant(14, 0, {NoDeath(160, Emits().E(54, 6)),
                    NoDeath(80, Emits().B(1, 2.0f, kAim, 72)),
                    NoDeath(240, Emits().B(2, 4.4f, kAim, 2).B(2, 3.8f, kAim, 2)
                                     .B(2, 3.2f, kAim, 2).B(4, 5.0f, kAim, 2)
                                     .B(4, 4.6f, kAim, 2).B(4, 4.2f, kAim, 2)
                                     .B(6, 5.0f, kAim).B(6, 4.4f, kAim).B(6, 3.8f, kAim)),
                    NoDeath(80, Emits().B(3, 2.4f, kAim, 72))}),
    Variant(14, 1, {NoDeath(240, Emits().B(2, 4.4f, kAim, 2).B(2, 3.8f, kAim, 2)
                                     .B(2, 3.2f, kAim, 2).B(4, 5.0f, kAim, 2)
                                     .B(4, 4.6f, kAim, 2).B(4, 4.2f, kAim, 2)
                                     .B(6, 5.0f, kAim).B(6, 4.4f, kAim).B(6, 3.8f, kAim)),
                    NoDeath(160, Emits().E(54, 6)),
                    NoDeath(80, Emits().B(3, 2.4f, kAim, 72))}),
    Variant(14, 2, {NoDeath(180, Emits().B(2, 4.0f, kAim, 2).B(2, 3.4f, kAim, 2)
                                     .B(2, 2.8f, kAim, 2).B(4, 4.8f, kAim, 2)
                                     .B(4, 4.4f, kAim, 2).B(6, 5.2f, kAim).B(6, 4.6f, kAim)
                                     .B(6, 4.0f, kAim)),
                    NoDeath(120, Emits().E(54, 8)),
                    NoDeath(60, Emits().B(5, 2.6f, kAim, 72))}),
    // 15: a kind 15 enemy, more often on each difficulty.
    Variant(15, 0, {WithDeath(40, Emits().E(15))}),
    Variant(15, 1, {WithDeath(25, Emits().E(15))}),
    Variant(15, 2, {WithDeath(20, Emits().E(15))}),
    Variant(15, 3, {WithDeath(15, Emits().E(15))}),
    // 16: kind 19 enemies and a delayed ring; the ring never comes from a death call at t 57.
    Variant(16, 0, {WithDeath(40, Emits().E(19)), NoDeath(120, Emits().B(1, 2.0f, kAim, 6))}),
    Variant(16, 1, {WithDeath(25, Emits().E(19)), NoDeath(450, Emits().B(1, 2.0f, kAim, 9))}),
    Variant(16, 2, {WithDeath(10, Emits().E(19)), NoDeath(100, Emits().B(1, 2.0f, kAim, 12))}),
    Variant(16, 3, {WithDeath(8, Emits().E(19)), NoDeath(64, Emits().B(3, 2.6f, kAim, 18))}),
    // 17: a kind 16 enemy.
    Variant(17, 0, {WithDeath(40, Emits().E(16))}),
    Variant(17, 1, {WithDeath(25, Emits().E(16))}),
    Variant(17, 2, {WithDeath(20, Emits().E(16))}),
    // 18: one bullet along the facing, scattered by a draw on d2 and d3.
    Variant(18, 0, {WithDeath(30, Emits().B(4, 1.8f, kFacing))}),
    Alias(18, 1, 18, 0),
    Variant(18, 2, {WithDeath(25, Emits().B(4, 2.2f, kFacing).Draws(1))}),
    Variant(18, 3, {WithDeath(25, Emits().B(4, 2.2f, kFacing).Draws(1))}),
    // 19: a ring from angle 0, then five aimed arms with slower side bullets.
    Variant(19, 0, {WithDeath(60, Emits().B(7, 2.5f, kFixed, 18).B(5, 3.0f, kAim, 5)
                                      .B(8, 2.2f, kAim, 10).B(8, 1.6f, kAim, 10))}),
    Alias(19, 1, 19, 0),
    Variant(19, 2, {WithDeath(60, Emits().B(7, 2.5f, kFixed, 24).B(5, 3.0f, kAim, 5)
                                      .B(8, 2.4f, kAim, 10).B(8, 2.0f, kAim, 10)
                                      .B(8, 1.6f, kAim, 10))}),
    Variant(19, 3, {WithDeath(50, Emits().B(7, 2.5f, kFixed, 24).B(5, 3.0f, kAim, 5)
                                      .B(8, 2.4f, kAim, 10).B(8, 2.0f, kAim, 10)
                                      .B(8, 1.6f, kAim, 10))}),
    // 20: an effect every 6 frames, never from a death call at other t.
    Variant(20, 0, {NoDeath(6, Emits().Fx(13))}),
    Alias(20, 1, 20, 0),
    Alias(20, 2, 20, 0),
    Alias(20, 3, 20, 0),
    // 21: a kind 55 enemy on every call.
    Variant(21, 0, {WithDeath(1, Emits().E(55))}),
    Alias(21, 1, 21, 0),
    Alias(21, 2, 21, 0),
    Alias(21, 3, 21, 0),
  };
  return census;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census001To021 = RangeTest<kFirstBase, kLastBase>;

TEST(Census001To021Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {21, 21, 21, 17});
}

TEST_F(Census001To021, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census001To021, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

TEST_F(Census001To021, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

TEST_F(Census001To021, VariantsWithoutRulesRecordNothing) {
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
