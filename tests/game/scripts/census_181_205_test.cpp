// The census of enemy scripts 181-205: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, player at (320, 400),
// an enemy in slot 0 at (200, 100)), and what it emits from a death call at t 57. Id 188 has no
// rules at all; 195 has none on d1-d3, 189 none on d1 and d3, 201 and 202 none on d3.
//
// Every variant is one rule but 183's and 205's, which have two. A bare condition after a ";"
// ("(t div 100) mod 2 = 0: every 8: …", "t<30: …", "every 10: …" using the q named before it)
// is an inner condition of the rule before it and has no death bypass; "at 10: …" after a ";"
// starts a rule of its own (205's enemy comes at t 10, which its "every 16" never holds, so the
// same form in 183 is read the same way: its sound is rule 2 after the always-rule).
//
// A variant written "as dK" ("every 12: as d0", "as d0, but …") is listed with rules of its own;
// only "= dK" is an alias.
#include <gtest/gtest.h>

#include <vector>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 181;
constexpr int kLastBase = 205;

// 183: the charging sprite below t 30; from a death call at 57 (odd) kind 136 and the 40 beam
// bullets (loop k = -20..20 is exclusive: k = -20..19).
Emits Script183Death() { return Emits().E(136).B(21, 0.0f, kFixed, 40); }

// 198: `left` spawns that stay in their step, then `right` spawns each put into step 4.
Emits Script198(int left, int right) {
  Emits emits;
  emits.E(159, left + right);
  for (int i = 0; i < right; ++i) emits.SpawnedStep(4);
  return emits;
}

// 201: the five fixed-slot spawns, the step and hit-point writes, and the sound.
Emits Script201() {
  return Emits()
      .E(128, 5)
      .SlotStep(2, 5)
      .SlotStep(3, 10)
      .SlotHp(3, 100)
      .SlotStep(4, 10)
      .SlotHp(4, 100)
      .SlotStep(5, 10)
      .SlotHp(5, 100)
      .Se(11);
}

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 181, 182: a spawn along the heading on every period; the first period (and t 57) is on
    // neither ring multiple.
    Variant(181, 0, {WithDeath(4, Emits().E(132))}),
    Variant(181, 1, {WithDeath(4, Emits().E(132))}),
    Variant(181, 2, {WithDeath(3, Emits().E(132))}),
    Variant(181, 3, {WithDeath(2, Emits().E(132))}),
    Variant(182, 0, {WithDeath(4, Emits().E(132))}),
    Variant(182, 1, {WithDeath(4, Emits().E(133))}),
    Variant(182, 2, {WithDeath(3, Emits().E(133))}),
    Variant(182, 3, {WithDeath(2, Emits().E(133))}),
    // 183: the sprite on every call (charging below 30), the beam from 30; the sound at 10.
    Variant(183, 0, {Rule(1, Emits().E(134), Script183Death()), NoDeath(10, Emits().Se(14))}),
    Alias(183, 1, 183, 0),
    Alias(183, 2, 183, 0),
    Alias(183, 3, 183, 0),
    // 184: two fixed spawns and their effects at 90.
    Variant(184, 0, {NoDeath(90, Emits().E(137, 2).Fx(4, 2))}),
    Alias(184, 1, 184, 0),
    Alias(184, 2, 184, 0),
    Alias(184, 3, 184, 0),
    // 185: a spread of kind 138 (exclusive upper bounds: 5, 7, 9, 9 spawns) and two effects.
    Variant(185, 0, {NoDeath(5, Emits().E(138, 5).Fx(4, 2))}),
    Variant(185, 1, {NoDeath(5, Emits().E(138, 7).Fx(4, 2))}),
    Variant(185, 2, {NoDeath(5, Emits().E(138, 9).Fx(4, 2))}),
    Variant(185, 3, {NoDeath(5, Emits().E(138, 9).Fx(4, 2))}),
    // 186: one spawn on an ellipse and a sound.
    Variant(186, 0, {WithDeath(20, Emits().E(143).Se(12))}),
    Variant(186, 1, {WithDeath(20, Emits().E(143).Se(12))}),
    Alias(186, 2, 186, 1),
    Variant(186, 3, {WithDeath(15, Emits().E(143).Se(12))}),
    // 187: one long-lived ring at 38, from 0 degrees.
    Variant(187, 0, {NoDeath(38, Emits().B(12, 2.0f, kFixed, 4))}),
    Variant(187, 1, {NoDeath(38, Emits().B(12, 2.0f, kFixed, 6))}),
    Variant(187, 2, {NoDeath(38, Emits().B(12, 2.4f, kFixed, 9))}),
    Variant(187, 3, {NoDeath(38, Emits().B(12, 2.4f, kFixed, 12))}),
    // 189: a spawn and an effect on a circle round the field's centre.
    Variant(189, 0, {NoDeath(10, Emits().E(140).Fx(12))}),
    Variant(189, 2, {NoDeath(6, Emits().E(140).Fx(12))}),
    // 190: the circling spawn; the first period (and t 57) is on no ring multiple.
    Variant(190, 0, {WithDeath(5, Emits().E(142))}),
    Variant(190, 1, {WithDeath(5, Emits().E(142))}),
    Variant(190, 2, {WithDeath(4, Emits().E(142))}),
    Variant(190, 3, {WithDeath(3, Emits().E(142))}),
    // 191: a spawn and an effect on the circle round the enemy.
    Variant(191, 0, {NoDeath(15, Emits().E(141).Fx(12))}),
    Variant(191, 1, {NoDeath(12, Emits().E(141).Fx(12))}),
    Variant(191, 2, {NoDeath(10, Emits().E(141).Fx(12))}),
    Variant(191, 3, {NoDeath(8, Emits().E(141).Fx(12))}),
    // 192: one spawn on either side and a sound.
    Variant(192, 0, {WithDeath(30, Emits().E(152).Se(12))}),
    Variant(192, 1, {WithDeath(25, Emits().E(152).Se(12))}),
    Variant(192, 2, {WithDeath(20, Emits().E(152).Se(12))}),
    Variant(192, 3, {WithDeath(15, Emits().E(152).Se(12))}),
    // 193: two spawns, one draw each.
    Variant(193, 0, {WithDeath(40, Emits().E(153, 2).Draws(2))}),
    Variant(193, 1, {WithDeath(30, Emits().E(153, 2).Draws(2))}),
    Variant(193, 2, {WithDeath(20, Emits().E(153, 2).Draws(2))}),
    Alias(193, 3, 193, 1),
    // 194: aimed rings with gaps: 18, 20, 48 and 54 bullets.
    Variant(194, 0, {WithDeath(50, Emits().B(2, 2.4f, kAim, 18))}),
    Variant(194, 1, {WithDeath(40, Emits().B(2, 2.4f, kAim, 20))}),
    Variant(194, 2, {WithDeath(30, Emits().B(2, 2.4f, kAim, 48))}),
    Variant(194, 3, {WithDeath(30, Emits().B(4, 2.4f, kAim, 54))}),
    // 195: no guard; two turning streams from beside the enemy.
    Variant(195, 0, {WithDeath(1, Emits().B(12, 4.0f, kFixed, 2))}),
    // 196: fixed offsets at 10.
    Variant(196, 0, {NoDeath(10, Emits().E(157, 2))}),
    Alias(196, 1, 196, 0),
    Variant(196, 2, {NoDeath(10, Emits().E(157, 3))}),
    Alias(196, 3, 196, 2),
    // 197: kind 158 at the player and spread about the aim.
    Variant(197, 0, {WithDeath(70, Emits().E(158))}),
    Variant(197, 1, {WithDeath(60, Emits().E(158, 3))}),
    Variant(197, 2, {WithDeath(50, Emits().E(158, 3))}),
    Variant(197, 3, {WithDeath(40, Emits().E(158, 5))}),
    // 198: two fans at 10; the right-hand one goes into step 4 at once.
    Variant(198, 0, {NoDeath(10, Script198(3, 3))}),
    Variant(198, 1, {NoDeath(10, Script198(5, 5))}),
    Variant(198, 2, {NoDeath(10, Script198(6, 6))}),
    Variant(198, 3, {NoDeath(10, Script198(8, 8))}),
    // 199: backwards along the facing.
    Variant(199, 0, {NoDeath(15, Emits().B(12, 3.0f, kFacing, 2))}),
    Alias(199, 1, 199, 0),
    Alias(199, 2, 199, 0),
    Variant(199, 3, {NoDeath(12, Emits().B(12, 3.0f, kFacing, 4))}),
    // 200: a sound only.
    Variant(200, 0, {WithDeath(8, Emits().Se(11))}),
    Alias(200, 1, 200, 0),
    Alias(200, 2, 200, 0),
    Alias(200, 3, 200, 0),
    // 201: the formation in slots 1-5.
    Variant(201, 0, {WithDeath(8, Script201())}),
    Alias(201, 1, 201, 0),
    Alias(201, 2, 201, 0),
    // 202: from slot 20 (not 1) off the 16 (10) multiple: kind 5 along the heading; slot 1
    // fires kind 4 on the multiple and kind 6 off it.
    Variant(202, 0, {WithDeath(8, Emits().B(5, 4.0f, kHeading, 12))},
            {{1, 16, 1, Emits().B(4, 3.4f, kHeading, 12)},
             {1, 8, 1, Emits().B(6, 4.0f, kHeading, 12)},
             {7, 16, 1, Emits().B(3, 3.4f, kHeading, 12)}}),
    Variant(202, 1, {WithDeath(5, Emits().B(5, 4.2f, kHeading, 15))},
            {{1, 10, 1, Emits().B(4, 3.6f, kHeading, 15)},
             {1, 5, 1, Emits().B(6, 4.2f, kHeading, 15)},
             {7, 10, 1, Emits().B(3, 3.6f, kHeading, 15)}}),
    Variant(202, 2, {WithDeath(5, Emits().B(5, 4.6f, kHeading, 20))},
            {{1, 10, 1, Emits().B(4, 4.0f, kHeading, 20)},
             {1, 5, 1, Emits().B(6, 4.6f, kHeading, 20)},
             {7, 10, 1, Emits().B(3, 4.0f, kHeading, 20)}}),
    // 203: one kind 148 beside the aim.
    Variant(203, 0, {NoDeath(40, Emits().E(148))}),
    Alias(203, 1, 203, 0),
    Alias(203, 2, 203, 0),
    Alias(203, 3, 203, 0),
    // 204: an effect and a spawn along the heading.
    Variant(204, 0, {NoDeath(12, Emits().Fx(25).E(149))}),
    Variant(204, 1, {NoDeath(10, Emits().Fx(25).E(149))}),
    Variant(204, 2, {NoDeath(8, Emits().Fx(25).E(149))}),
    Alias(204, 3, 204, 2),
    // 205: the effect every 16, the drawn spawn at 10.
    Variant(205, 0, {NoDeath(16, Emits().Fx(24)), NoDeath(10, Emits().E(161).Draws(2))}),
    Alias(205, 1, 205, 0),
    Alias(205, 2, 205, 0),
    Alias(205, 3, 205, 0),
  };
  return census;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census181To205 = RangeTest<kFirstBase, kLastBase>;

TEST(Census181To205Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {24, 22, 23, 20});
}

TEST_F(Census181To205, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census181To205, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

// The "= dK" variants of 183, 184, 186, 193, 196, 199-201 and 203-205.
TEST_F(Census181To205, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

// 188 on every difficulty, 195 on d1-d3, 189 on d1 and d3, 201 and 202 on d3.
TEST_F(Census181To205, VariantsWithoutRulesRecordNothing) {
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    EXPECT_EQ(Find(CensusEntries(), VariantId(188, difficulty)), nullptr);
    CheckSilent(188, difficulty);
  }
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
