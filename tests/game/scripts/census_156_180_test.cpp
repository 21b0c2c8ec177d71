// The census of enemy scripts 156-180: every rule of every variant, what it emits first in the
// fixed context (enemy in slot 20 at (320, 120) facing and heading down, step 0, player at
// (320, 400), an enemy in slot 0 at (200, 100)), and what it emits from a death call at t 57.
// Every id has rules on d0, d1 and d2; 170 has none on d3.
//
// Rules: a guard written after a ";" starts a rule of its own (158's slow aimed shot, 164's and
// 165's d3 bullet, the beams' sound "at 50" / "at 60", 175's side spawns, 176's kind 129 pair);
// a bare condition inside a rule ("t<50:", "t mod 48 = 0:") is an inner condition of that rule.
// 175's two beams share the one "always" guard, so 175 has three rules: the beams, the sound and
// the side spawns.
//
// A bullet of 158's "@aimo" starts at the point ahead of the enemy, which turns with the facing,
// so its direction follows no single turn.
//
// A variant written "as dK, but ..." is listed with rules of its own; only "= dK" is an alias.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "census_book.h"
#include "census_kit.h"

namespace {

using namespace script_census;

constexpr int kFirstBase = 156;
constexpr int kLastBase = 180;

// The beam's hit area: still kind 21 bullets with no direction.
Emits Row21(int count, Emits emits = {}) { return emits.B(21, 0.0f, kFixed, count); }

// 163 in step 0: one draw and the centre ring of `ring` kind 116 enemies, each with its effect.
Emits Centre163(int ring) { return Emits().E(116, ring).Fx(12, ring).Draws(1); }

// 179: the first fan stays in step 0, every enemy of the second is put into step 4.
Emits Fans179(int first, int second) {
  Emits emits = Emits().E(49, first + second);
  for (int i = 0; i < second; ++i) emits.SpawnedStep(4);
  return emits;
}

// Two effects and the pair of kinds spawned beside the enemy (161, 166-169).
Emits Pair(int left, int right) { return Emits().Fx(12, 2).E(left).E(right); }

// clang-format off
const Census& CensusEntries() {
  static const Census census = {
    // 156: no death bypass; 57 is no multiple of 18.
    Variant(156, 0, {NoDeath(18, Emits().E(89))}),
    Alias(156, 1, 156, 0),
    Variant(156, 2, {NoDeath(18, Emits().E(89).B(3, 2.0f, kAim, 15))}),
    Variant(156, 3, {NoDeath(18, Emits().E(89).B(3, 2.0f, kHeading, 20))}),
    // 157: the charging sprite below 50; from 50 the row of 48 (t 57 odd: kind 91). The sound is
    // a rule of its own.
    Variant(157, 0, {Rule(1, Emits().E(90), Row21(48, Emits().E(91))),
                     NoDeath(50, Emits().Se(14))}),
    Alias(157, 1, 157, 0),
    Alias(157, 2, 157, 0),
    Alias(157, 3, 157, 0),
    // 158: the forward stream (+death) and the aimed shot from 26 ahead (no death bypass).
    Variant(158, 0, {WithDeath(5, Emits().B(8, 1.6f, kFacing)),
                     NoDeath(20, Emits().B(10, 1.2f, kOther))}),
    Variant(158, 1, {WithDeath(4, Emits().B(8, 1.6f, kFacing, 3)),
                     NoDeath(16, Emits().B(10, 1.2f, kOther))}),
    Variant(158, 2, {WithDeath(3, Emits().B(8, 1.6f, kFacing, 3)),
                     NoDeath(15, Emits().B(10, 1.2f, kOther))}),
    Variant(158, 3, {WithDeath(2, Emits().B(8, 2.4f, kFacing, 3)),
                     NoDeath(12, Emits().B(10, 1.8f, kOther))}),
    // 159.
    Variant(159, 0, {WithDeath(40, Emits().E(95))}),
    Alias(159, 1, 159, 0),
    Variant(159, 2, {WithDeath(35, Emits().E(95))}),
    Variant(159, 3, {WithDeath(30, Emits().E(95))}),
    // 160: an effect and a kind 100 round the player per pass; 360 is excluded.
    Variant(160, 0, {WithDeath(15, Emits().Fx(12, 8).E(100, 8))}),
    Variant(160, 1, {WithDeath(15, Emits().Fx(12, 10).E(100, 10))}),
    Variant(160, 2, {WithDeath(15, Emits().Fx(12, 15).E(100, 15))}),
    Variant(160, 3, {WithDeath(15, Emits().Fx(12, 20).E(100, 20))}),
    // 161.
    Variant(161, 0, {WithDeath(15, Pair(102, 103))}),
    Alias(161, 1, 161, 0),
    Alias(161, 2, 161, 0),
    Alias(161, 3, 161, 0),
    // 162: k from -8 to 9, no sprite.
    Variant(162, 0, {WithDeath(1, Emits().B(22, 0.0f, kFixed, 18))}),
    Alias(162, 1, 162, 0),
    Alias(162, 2, 162, 0),
    Alias(162, 3, 162, 0),
    // 163 in step 0: only the centre ring (the other steps are checked below).
    Variant(163, 0, {WithDeath(70, Centre163(3))}),
    Variant(163, 1, {WithDeath(70, Centre163(4))}),
    Variant(163, 2, {WithDeath(70, Centre163(4))}),
    Variant(163, 3, {WithDeath(70, Centre163(5))}),
    // 164, 165: on d3 the spawn has no death bypass (t 57 is odd), the bullet comes every call.
    Variant(164, 0, {WithDeath(4, Emits().E(106).B(1, 2.4f, kFacing))}),
    Variant(164, 1, {WithDeath(3, Emits().E(106).B(3, 2.4f, kFacing))}),
    Variant(164, 2, {WithDeath(2, Emits().E(106).B(3, 2.4f, kFacing))}),
    Variant(164, 3, {NoDeath(2, Emits().E(106)), WithDeath(1, Emits().B(5, 2.4f, kFacing))}),
    Variant(165, 0, {WithDeath(4, Emits().E(107).B(1, 2.4f, kFacing))}),
    Variant(165, 1, {WithDeath(3, Emits().E(107).B(3, 2.4f, kFacing))}),
    Variant(165, 2, {WithDeath(2, Emits().E(107).B(3, 2.4f, kFacing))}),
    Variant(165, 3, {NoDeath(2, Emits().E(107)), WithDeath(1, Emits().B(5, 2.4f, kFacing))}),
    // 166-169: the same two effects, kinds 108 and 109 in four arrangements.
    Variant(166, 0, {WithDeath(15, Pair(108, 109))}),
    Alias(166, 1, 166, 0),
    Alias(166, 2, 166, 0),
    Alias(166, 3, 166, 0),
    Variant(167, 0, {WithDeath(15, Pair(109, 108))}),
    Alias(167, 1, 167, 0),
    Alias(167, 2, 167, 0),
    Alias(167, 3, 167, 0),
    Variant(168, 0, {WithDeath(15, Pair(108, 108))}),
    Alias(168, 1, 168, 0),
    Alias(168, 2, 168, 0),
    Alias(168, 3, 168, 0),
    Variant(169, 0, {WithDeath(15, Pair(109, 109))}),
    Alias(169, 1, 169, 0),
    Alias(169, 2, 169, 0),
    Alias(169, 3, 169, 0),
    // 170: -30 to 210 inclusive, step 20.
    Variant(170, 0, {WithDeath(30, Emits().E(110, 13))}),
    Alias(170, 1, 170, 0),
    Alias(170, 2, 170, 0),
    // 171.
    Variant(171, 0, {WithDeath(70, Emits().E(111))}),
    Variant(171, 1, {WithDeath(70, Emits().E(111, 2))}),
    Variant(171, 2, {WithDeath(70, Emits().E(111, 3))}),
    Variant(171, 3, {WithDeath(70, Emits().E(111, 4))}),
    // 172.
    Variant(172, 0, {WithDeath(4, Emits().E(112))}),
    Alias(172, 1, 172, 0),
    Alias(172, 2, 172, 0),
    Alias(172, 3, 172, 0),
    // 173: either side gives one spawn, the sound and a ring at 0 degrees.
    Variant(173, 0, {WithDeath(24, Emits().E(114).Se(12).B(4, 2.0f, kFixed, 10))}),
    Variant(173, 1, {WithDeath(20, Emits().E(114).Se(12).B(4, 2.0f, kFixed, 12))}),
    Variant(173, 2, {WithDeath(18, Emits().E(114).Se(12).B(4, 2.0f, kFixed, 15))}),
    Variant(173, 3, {WithDeath(15, Emits().E(114).Se(12).B(6, 2.4f, kFixed, 20))}),
    // 174: one draw shared by the pair.
    Variant(174, 0, {WithDeath(3, Emits().E(115, 2).Se(10).Draws(1))}),
    Variant(174, 1, {WithDeath(3, Emits().E(115, 2).Se(10).Draws(1))}),
    Variant(174, 2, {WithDeath(2, Emits().E(115, 2).Se(10).Draws(1))}),
    Alias(174, 3, 174, 2),
    // 175: both beams charging below 60 (t 57 too), the sound at 60, 174's pair every 3.
    Variant(175, 0, {WithDeath(1, Emits().E(63, 2)),
                     NoDeath(60, Emits().Se(14)),
                     WithDeath(3, Emits().E(115, 2).Se(10).Draws(1))}),
    Alias(175, 1, 175, 0),
    Alias(175, 2, 175, 0),
    Alias(175, 3, 175, 0),
    // 176: both beams on every call (t 1 and 57 odd: kind 65), the drawn pair without bypass.
    Variant(176, 0, {WithDeath(1, Row21(120, Emits().E(65, 2))),
                     NoDeath(50, Emits().E(129, 2).Draws(2))}),
    Variant(176, 1, {WithDeath(1, Row21(120, Emits().E(65, 2))),
                     NoDeath(40, Emits().E(129, 2).Draws(2))}),
    Variant(176, 2, {WithDeath(1, Row21(120, Emits().E(65, 2))),
                     NoDeath(30, Emits().E(129, 2).Draws(2))}),
    Variant(176, 3, {WithDeath(1, Row21(120, Emits().E(65, 2))),
                     NoDeath(20, Emits().E(129, 2).Draws(2))}),
    // 177: no guard; six spawns and the effect (d3 a ring of 12 between them, 368 excluded).
    Variant(177, 0, {WithDeath(1, Emits().E(117, 6).Fx(18))}),
    Alias(177, 1, 177, 0),
    Alias(177, 2, 177, 0),
    Variant(177, 3, {WithDeath(1, Emits().E(117, 6).B(11, 2.0f, kFixed, 12).Fx(18))}),
    // 178.
    Variant(178, 0, {WithDeath(3, Emits().Fx(20, 2))}),
    Alias(178, 1, 178, 0),
    Alias(178, 2, 178, 0),
    Alias(178, 3, 178, 0),
    // 179: only at 40, no death bypass.
    Variant(179, 0, {NoDeath(40, Fans179(3, 3))}),
    Variant(179, 1, {NoDeath(40, Fans179(4, 4))}),
    Variant(179, 2, {NoDeath(40, Fans179(6, 6))}),
    Variant(179, 3, {NoDeath(40, Fans179(8, 8))}),
    // 180.
    Variant(180, 0, {WithDeath(40, Emits().B(11, 3.6f, kAim))}),
    Alias(180, 1, 180, 0),
    Variant(180, 2, {WithDeath(40, Emits().B(11, 3.6f, kAim, 3))}),
    Variant(180, 3, {WithDeath(40, Emits().B(11, 3.8f, kAim, 5))}),
  };
  return census;
}

// 163 in the steps it reads, at its first t (70): the upper-left group in steps 3, 9 and 12, the
// upper-right one in 3, 6 and 12, both lower ones in 15; the centre ring and the draw always.
struct StepCheck {
  int difficulty = 0;
  int step = 0;
  Emits emits;
};

Emits Groups163(int groups, int members, int ring) {
  return Centre163(ring).E(104, groups * members);
}

const std::vector<StepCheck>& StepChecks163() {
  static const std::vector<StepCheck> checks = {
    {0, 3, Groups163(2, 3, 3)}, {0, 6, Groups163(1, 3, 3)}, {0, 9, Groups163(1, 3, 3)},
    {0, 12, Groups163(2, 3, 3)}, {0, 15, Groups163(2, 3, 3)}, {0, 4, Centre163(3)},
    {1, 3, Groups163(2, 5, 4)}, {1, 6, Groups163(1, 5, 4)}, {1, 9, Groups163(1, 5, 4)},
    {1, 12, Groups163(2, 5, 4)}, {1, 15, Groups163(2, 5, 4)}, {1, 1, Centre163(4)},
    {2, 3, Groups163(2, 7, 4)}, {2, 6, Groups163(1, 7, 4)}, {2, 9, Groups163(1, 7, 4)},
    {2, 12, Groups163(2, 7, 4)}, {2, 15, Groups163(2, 7, 4)}, {2, 14, Centre163(4)},
    {3, 3, Groups163(2, 7, 5)}, {3, 6, Groups163(1, 7, 5)}, {3, 9, Groups163(1, 7, 5)},
    {3, 12, Groups163(2, 7, 5)}, {3, 15, Groups163(2, 7, 5)}, {3, 19, Centre163(5)},
  };
  return checks;
}
// clang-format on

const CensusBookEntry kBooked(kFirstBase, kLastBase, CensusEntries);

using Census156To180 = RangeTest<kFirstBase, kLastBase>;

TEST(Census156To180Form, CountsVariantsPerDifficulty) {
  ExpectCensusForm(CensusEntries(), {25, 25, 25, 24});
}

TEST_F(Census156To180, RegistryHoldsExactlyTheCensusVariants) {
  CheckRegistry(CensusEntries(), kFirstBase, kLastBase);
}

TEST_F(Census156To180, EveryRuleEmitsAsListed) {
  const Census& census = CensusEntries();
  for (const VariantEntry& entry : census) {
    SCOPED_TRACE("variant " + std::to_string(entry.id()));
    CheckVariant(census, entry);
  }
}

// 163's one rule in the steps it reads, behaviour calls and death calls alike (+death).
TEST_F(Census156To180, Script163SendsTheGroupsItsStepNames) {
  for (const StepCheck& check : StepChecks163()) {
    for (int mode = 0; mode <= 1; ++mode) {
      Context context = FixedContext(check.difficulty);
      context.step = check.step;
      const int t = mode == 0 ? 70 : kDeathT;
      const Emits actual = EmitsOf(context, 163, t, mode, 1);
      EXPECT_EQ(actual.Describe(), check.emits.Describe())
          << "variant " << VariantId(163, check.difficulty) << " in step " << check.step << " mode "
          << mode << " at t " << t;
    }
  }
}

// The "= dK" variants of 156, 157, 159, 161, 162, 166-170, 172, 174 (d3 as d2), 175, 177, 178
// and 180.
TEST_F(Census156To180, AliasesRecordWhatTheirSourceRecords) {
  for (const VariantEntry& entry : CensusEntries()) {
    if (entry.alias()) CheckAliasMatchesSource(entry);
  }
}

// 170 on d3.
TEST_F(Census156To180, VariantsWithoutRulesRecordNothing) {
  EXPECT_EQ(Find(CensusEntries(), VariantId(170, 3)), nullptr);
  CheckUnlistedSilent(CensusEntries(), kFirstBase, kLastBase);
}

}  // namespace
