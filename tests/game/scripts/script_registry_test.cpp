// The registry: which variants of ids 1-155 have rules, that ids outside the ranges have none,
// and that the variants written as another variant's rules record exactly what it does.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>

#include "census_kit.h"
#include "game/harness/script_recorder.h"
#include "game/scripts/script_context.h"

namespace {

using script_census::SameRecording;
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

// Every variant of the listed base ids.
std::set<int> AllVariantsOf(std::initializer_list<std::pair<int, int>> baseRanges) {
  std::set<int> variants;
  for (const auto& [first, last] : baseRanges)
    for (int id = first; id <= last; ++id)
      for (int d = 0; d < kScriptDifficulties; ++d) variants.insert(id + 1000 * d);
  return variants;
}

std::set<int> Without43To100() {
  std::set<int> without = AllVariantsOf({{66, 66}, {70, 100}});
  without.insert({3059, 3060});
  return without;
}

TEST(ScriptRegistry, VariantsWithRulesPerRange) {
  const RangeRules ranges[] = {
      {1, 21, {3011, 3013, 3014, 3017}, {21, 21, 21, 17}},
      {22, 42, {29, 3024, 3025}, {20, 21, 21, 19}},
      {43, 100, Without43To100(), {26, 26, 26, 24}},
      {101,
       130,
       {115, 1115, 2115, 3104, 3107, 3108, 3109, 3110, 3111, 3112, 3113, 3114, 3115, 3116, 3117,
        3130},
       {29, 29, 29, 17}},
      {131, 155, {138, 1138, 2138, 3138, 135, 1135, 136, 3132, 3133, 3147, 3149}, {22, 23, 24, 20}},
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

// Ids 22-100 as a whole: 183 variants with rules.
TEST(ScriptRegistry, Ids22To100Hold183Variants) {
  const int expected[kScriptDifficulties] = {46, 47, 47, 43};
  int total = 0;
  for (int d = 0; d < kScriptDifficulties; ++d) {
    int count = 0;
    for (int id = 22; id <= 100; ++id) count += VariantHasRules(id + 1000 * d);
    EXPECT_EQ(count, expected[d]) << "d" << d;
    total += count;
  }
  EXPECT_EQ(total, 183);
}

// 66 and 70-100 (and 59, 60 on d3) record nothing on any difficulty, at any t or as a death
// call, through the runner as a stage calls it.
TEST(ScriptRegistry, IdsWithoutRulesRecordNothing) {
  for (int variant : Without43To100())
    for (int mode : {0, 1})
      for (int t : {0, 1, 15, 17, 40, 57, 60, 120, 600}) {
        Context c;
        c.t = t;
        c.difficulty = variant / 1000;
        const Recording r = Record(c, static_cast<int16_t>(variant % 1000), mode);
        EXPECT_TRUE(r.calls.empty() && r.draws == 0) << variant << " t " << t << " mode " << mode;
      }
}

TEST(ScriptRegistry, IdsOutsideTheFourRangesHaveNoRules) {
  for (int id : {0, -1, -1001, 232, 999, 1000, 1232, 2000, 2232, 3000, 3232, 4001, 32767, -32768})
    EXPECT_FALSE(VariantHasRules(id)) << id;
}

TEST(ScriptRegistry, AliasesRecordWhatTheirSourcesRecord) {
  struct Alias {
    int variant, source;
  };
  const Alias aliases[] = {
      {3007, 2007}, {1011, 11},   {1013, 13},   {2013, 13},   {1018, 18},   {1019, 19},
      {1020, 20},   {2020, 20},   {3020, 20},   {1021, 21},   {2021, 21},   {3021, 21},
      {1026, 26},   {2026, 26},   {3026, 26},   {1027, 27},   {1028, 28},   {3028, 2028},
      {2034, 1034}, {1037, 37},   {2037, 37},   {1042, 42},   {3042, 2042},

      {3046, 2046}, {2047, 1047}, {1048, 48},   {3048, 2048}, {1050, 50},   {2050, 50},
      {3050, 50},   {1051, 51},   {3051, 2051}, {1052, 52},   {2052, 52},   {3052, 52},
      {1053, 53},   {3053, 2053}, {1058, 58},   {3058, 2058}, {1059, 59},   {1060, 60},
      {1061, 61},   {2061, 61},   {3061, 61},   {1064, 64},   {3064, 2064}, {1067, 67},
      {1068, 68},   {3068, 2068},

      {2101, 1101}, {3101, 1101}, {1103, 103},  {2103, 103},  {3103, 103},  {2108, 1108},
      {1112, 112},  {2112, 112},  {1113, 113},  {2113, 113},  {114, 1109},  {1114, 2109},
      {3118, 2118}, {3121, 2121}, {1122, 122},  {1123, 123},  {2123, 123},  {3123, 123},
      {1127, 127},  {2127, 127},  {3127, 127},  {1130, 130},  {2130, 130},

      {1131, 131},  {3131, 2131}, {1132, 132},  {2132, 132},  {1133, 133},  {2133, 133},
      {134, 133},   {1134, 133},  {2134, 133},  {3134, 133},  {2136, 1136}, {1137, 137},
      {3137, 2137}, {1139, 139},  {1141, 141},  {3141, 2141}, {1142, 142},  {2142, 142},
      {1143, 143},  {2143, 143},  {1144, 144},  {2144, 144},  {3144, 144},  {1145, 145},
      {2145, 145},  {1146, 146},  {2146, 146},  {1147, 147},  {2147, 147},  {1148, 148},
      {2148, 148},  {3148, 148},  {1149, 149},  {2149, 149},  {3150, 2150}};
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

TEST(ScriptRegistry, Scripts115And138RecordNothingOnAnyDifficulty) {
  for (int16_t id : {115, 138})
    for (int difficulty = 0; difficulty < kScriptDifficulties; ++difficulty)
      for (int mode : {0, 1})
        for (int t = 0; t <= 600; ++t) {
          Context c;
          c.t = t;
          c.difficulty = difficulty;
          const Recording r = Record(c, id, mode);
          ASSERT_TRUE(r.calls.empty() && r.draws == 0) << id << " d" << difficulty << " t " << t;
        }
}

}  // namespace
