// The registry: which variants of ids 1-21 have rules, that ids outside the four ranges have
// none, and that the variants written as another variant's rules record exactly what it does.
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

TEST(ScriptRegistry, VariantsOfIds1To21WithRules) {
  const std::set<int> noD3 = {11, 13, 14, 17};
  int counts[kScriptDifficulties] = {};
  for (int d = 0; d < kScriptDifficulties; ++d)
    for (int id = 1; id <= 21; ++id) {
      const bool has = VariantHasRules(id + 1000 * d);
      EXPECT_EQ(has, d < 3 || noD3.count(id) == 0) << id + 1000 * d;
      counts[d] += has;
    }
  EXPECT_EQ(counts[0], 21);
  EXPECT_EQ(counts[1], 21);
  EXPECT_EQ(counts[2], 21);
  EXPECT_EQ(counts[3], 17);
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
  const Alias aliases[] = {{3007, 2007}, {1011, 11}, {1013, 13}, {2013, 13},
                           {1018, 18},   {1019, 19}, {1020, 20}, {2020, 20},
                           {3020, 20},   {1021, 21}, {2021, 21}, {3021, 21}};
  for (const Alias& a : aliases) {
    EXPECT_EQ(FindScriptBody(a.variant), FindScriptBody(a.source)) << a.variant;
    for (int mode : {0, 1})
      for (int t = 1; t <= 600; ++t) {
        Context variant;
        variant.t = t;
        variant.difficulty = a.variant / 1000;
        Context source = variant;
        source.difficulty = a.source / 1000;
        const int16_t base = static_cast<int16_t>(a.variant % 1000);
        ASSERT_TRUE(SameRecording(Record(variant, base, mode), Record(source, base, mode)))
            << a.variant << " t " << t << " mode " << mode;
      }
  }
}

}  // namespace
