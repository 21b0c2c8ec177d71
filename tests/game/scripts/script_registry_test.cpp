// The registry: which variants of ids 1-42 and 101-130 have rules, that ids outside the four
// ranges have none, and that the variants written as another variant's rules record exactly
// what it does.
#include <gtest/gtest.h>

#include <set>

#include "game/harness/script_recorder.h"
#include "game/scripts/script_context.h"

namespace {

using script_test::Call;
using script_test::Context;
using script_test::Record;
using script_test::Recording;
using script_test::VariantHasRules;

// Which variants of a range of base ids have rules: all but the listed ones.
struct RangeRules {
  int first, last;
  std::set<int> without;  // variant ids without rules
  int counts[kScriptDifficulties];
};

TEST(ScriptRegistry, VariantsWithRulesPerRange) {
  const RangeRules ranges[] = {
      {1, 21, {3011, 3013, 3014, 3017}, {21, 21, 21, 17}},
      {22, 42, {29, 3024, 3025}, {20, 21, 21, 19}},
      {101,
       130,
       {115, 1115, 2115, 3104, 3107, 3108, 3109, 3110, 3111, 3112, 3113, 3114, 3115, 3116, 3117,
        3130},
       {29, 29, 29, 17}},
  };
  for (const RangeRules& range : ranges) {
    int counts[kScriptDifficulties] = {};
    for (int d = 0; d < kScriptDifficulties; ++d)
      for (int id = range.first; id <= range.last; ++id) {
        const int variant = id + 1000 * d;
        const bool has = VariantHasRules(variant);
        EXPECT_EQ(has, range.without.count(variant) == 0) << variant;
        counts[d] += has;
      }
    for (int d = 0; d < kScriptDifficulties; ++d)
      EXPECT_EQ(counts[d], range.counts[d]) << range.first << " d" << d;
  }
}

TEST(ScriptRegistry, IdsOutsideTheFourRangesHaveNoRules) {
  for (int id : {0, -1, -1001, 232, 999, 1000, 1232, 2000, 2232, 3000, 3232, 4001, 32767, -32768})
    EXPECT_FALSE(VariantHasRules(id)) << id;
}

bool SameCall(const Call& a, const Call& b) {
  return a.kind == b.kind && a.rule == b.rule && a.drawsBefore == b.drawsBefore &&
         a.owner == b.owner && a.bulletKind == b.bulletKind && a.life == b.life && a.ox == b.ox &&
         a.oy == b.oy && a.dr == b.dr && a.angleC == b.angleC && a.spin == b.spin &&
         a.timer == b.timer && a.enemyKind == b.enemyKind && a.ex == b.ex && a.ey == b.ey &&
         a.theta == b.theta && a.mu == b.mu && a.returnedSlot == b.returnedSlot &&
         a.effectKind == b.effectKind && a.fx == b.fx && a.se == b.se;
}

bool SameRecording(const Recording& a, const Recording& b) {
  if (a.draws != b.draws || a.calls.size() != b.calls.size()) return false;
  for (size_t i = 0; i < a.calls.size(); ++i)
    if (!SameCall(a.calls[i], b.calls[i])) return false;
  return true;
}

TEST(ScriptRegistry, AliasesRecordWhatTheirSourcesRecord) {
  struct Alias {
    int variant, source;
  };
  const Alias aliases[] = {
      {3007, 2007}, {1011, 11},  {1013, 13},  {2013, 13},  {1018, 18},   {1019, 19},
      {1020, 20},   {2020, 20},  {3020, 20},  {1021, 21},  {2021, 21},   {3021, 21},
      {1026, 26},   {2026, 26},  {3026, 26},  {1027, 27},  {1028, 28},   {3028, 2028},
      {2034, 1034}, {1037, 37},  {2037, 37},  {1042, 42},  {3042, 2042}, {2101, 1101},
      {3101, 1101}, {1103, 103}, {2103, 103}, {3103, 103}, {2108, 1108}, {1112, 112},
      {2112, 112},  {1113, 113}, {2113, 113}, {114, 1109}, {1114, 2109}, {3118, 2118},
      {3121, 2121}, {1122, 122}, {1123, 123}, {2123, 123}, {3123, 123},  {1127, 127},
      {2127, 127},  {3127, 127}, {1130, 130}, {2130, 130}};
  for (const Alias& a : aliases) {
    EXPECT_EQ(FindScriptBody(a.variant), FindScriptBody(a.source)) << a.variant;
    for (int mode : {0, 1})
      for (int t = 1; t <= 600; ++t) {
        Context variant;
        variant.t = t;
        variant.difficulty = a.variant / 1000;
        Context source = variant;
        source.difficulty = a.source / 1000;
        // An alias may name another base id's variant (= script M dK).
        const int16_t base = static_cast<int16_t>(a.variant % 1000);
        const int16_t sourceBase = static_cast<int16_t>(a.source % 1000);
        ASSERT_TRUE(SameRecording(Record(variant, base, mode), Record(source, sourceBase, mode)))
            << a.variant << " t " << t << " mode " << mode;
      }
  }
}

TEST(ScriptRegistry, Script115RecordsNothingOnAnyDifficulty) {
  for (int difficulty = 0; difficulty < kScriptDifficulties; ++difficulty)
    for (int mode : {0, 1})
      for (int t = 0; t <= 600; ++t) {
        Context c;
        c.t = t;
        c.difficulty = difficulty;
        const Recording r = Record(c, 115, mode);
        ASSERT_TRUE(r.calls.empty() && r.draws == 0) << "d" << difficulty << " t " << t;
      }
}

}  // namespace
