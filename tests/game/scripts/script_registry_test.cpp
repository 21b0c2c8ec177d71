// The registry: which variants of ids 1-231 have rules, that ids outside the ranges
// have none, and that the variants written as another variant's rules record exactly what it does.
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
  // Base ids, both ends included, without the thousands that carry the difficulty.
  int first, last;
  std::set<int> without;  // variant ids without rules
  // How many ids of the range have rules, indexed by difficulty 0 to 3.
  int counts[kScriptDifficulties];
};

// Every variant of the listed base ids.
std::set<int> AllVariantsOf(std::initializer_list<std::pair<int, int>> baseRanges) {
  std::set<int> variants;
  // A variant id is the base id plus 1000 times the difficulty, so base 66 yields 66, 1066, 2066
  // and 3066.
  for (const auto& [first, last] : baseRanges)
    for (int id = first; id <= last; ++id)
      for (int d = 0; d < kScriptDifficulties; ++d) variants.insert(id + 1000 * d);
  return variants;
}

std::set<int> Without43To100() {
  // 32 base ids, 66 and the 31 from 70 to 100, are absent on every difficulty. That leaves 26 of
  // the range's 58.
  std::set<int> without = AllVariantsOf({{66, 66}, {70, 100}});
  // 59 and 60 are absent on difficulty 3 alone, which is why the last count of that range is 24
  // and not 26.
  without.insert({3059, 3060});
  return without;
}

// 215, 216, 219, 226 and 227 have rules on d0 only.
std::set<int> Without206To231() {
  std::set<int> without;
  for (int id : {215, 216, 219, 226, 227})
    for (int d = 1; d < kScriptDifficulties; ++d) without.insert(id + 1000 * d);
  return without;
}

TEST(ScriptRegistry, VariantsWithRulesPerRange) {
  // Each row states the same fact twice, as a list of gaps and as counts. In 1-21, four gaps on
  // difficulty 3 leave 21 - 4 = 17. Adding or removing a variant means changing both.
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
      {156, 180, {3170}, {25, 25, 25, 24}},
      {181,
       205,
       {188, 1188, 2188, 3188, 1189, 3189, 1195, 2195, 3195, 3201, 3202},
       {24, 22, 23, 20}},
      {206, 231, Without206To231(), {26, 21, 21, 21}},
  };
  for (const RangeRules& range : ranges) {
    int counts[kScriptDifficulties] = {};
    for (int d = 0; d < kScriptDifficulties; ++d)
      for (int id = range.first; id <= range.last; ++id) {
        const int variant = id + 1000 * d;
        const bool has = VariantHasRules(variant);
        // Checked in both directions: a listed variant that has rules fails just like an unlisted
        // one that has none.
        EXPECT_EQ(has, range.without.count(variant) == 0) << variant;
        counts[d] += has;
      }
    for (int d = 0; d < kScriptDifficulties; ++d)
      EXPECT_EQ(counts[d], range.counts[d]) << range.first << " d" << d;
  }
}

// Ids 22-100 as a whole: 183 variants with rules.
TEST(ScriptRegistry, Ids22To100Hold183Variants) {
  // The sums of the rows 22-42 and 43-100 above: 20 + 26, 21 + 26, 21 + 26 and 19 + 24.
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

// 66 and 70-100 (and 59, 60 on d3, and the upper difficulties of 215, 216, 219, 226, 227)
// record nothing on any difficulty, at any t or as a death call, through the runner as a stage
// calls it.
TEST(ScriptRegistry, IdsWithoutRulesRecordNothing) {
  std::set<int> without = Without43To100();
  // The two sets share no id, so the union holds 130 + 15 = 145 variants.
  without.merge(Without206To231());
  for (int variant : without)
    for (int mode : {0, 1})
      for (int t : {0, 1, 15, 17, 40, 57, 60, 120, 600}) {
        Context c;
        c.t = t;
        // Splits the variant into what a stage stores and the difficulty it runs on: 3059 becomes
        // id 59 on difficulty 3, and the runner puts them together again.
        c.difficulty = variant / 1000;
        const Recording r = Record(c, static_cast<int16_t>(variant % 1000), mode);
        // Draws are checked too, because a rule that drew a number and fired nothing would leave
        // no call yet still move the generator on.
        EXPECT_TRUE(r.calls.empty() && r.draws == 0) << variant << " t " << t << " mode " << mode;
      }
}

TEST(ScriptRegistry, IdsOutsideTheFourRangesHaveNoRules) {
  // Covers a base part of 0 (1000, 2000), a base part past 231 (232, 1232), a thousands part past
  // 3 (4001), negative ids, and both ends of the 16-bit range.
  for (int id : {0, -1, -1001, 232, 999, 1000, 1232, 2000, 2232, 3000, 3232, 4001, 32767, -32768})
    EXPECT_FALSE(VariantHasRules(id)) << id;
}

// Proves each pair twice: the lookup must return the same body for both ids, and the recordings
// must agree for t 1 to 600, alive and dying. The second check goes through the difficulty step,
// which the lookup alone does not touch.
TEST(ScriptRegistry, AliasesRecordWhatTheirSourcesRecord) {
  struct Alias {
    // Both are full variant ids, with the difficulty in the thousands.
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
      {2148, 148},  {3148, 148},  {1149, 149},  {2149, 149},  {3150, 2150},

      {1156, 156},  {1157, 157},  {2157, 157},  {3157, 157},  {1159, 159},  {1161, 161},
      {2161, 161},  {3161, 161},  {1162, 162},  {2162, 162},  {3162, 162},  {1166, 166},
      {2166, 166},  {3166, 166},  {1167, 167},  {2167, 167},  {3167, 167},  {1168, 168},
      {2168, 168},  {3168, 168},  {1169, 169},  {2169, 169},  {3169, 169},  {1170, 170},
      {2170, 170},  {1172, 172},  {2172, 172},  {3172, 172},  {3174, 2174}, {1175, 175},
      {2175, 175},  {3175, 175},  {1177, 177},  {2177, 177},  {1178, 178},  {2178, 178},
      {3178, 178},  {1180, 180},

      {1183, 183},  {2183, 183},  {3183, 183},  {1184, 184},  {2184, 184},  {3184, 184},
      {2186, 1186}, {3193, 1193}, {1196, 196},  {3196, 2196}, {1199, 199},  {2199, 199},
      {1200, 200},  {2200, 200},  {3200, 200},  {1201, 201},  {2201, 201},  {1203, 203},
      {2203, 203},  {3203, 203},  {3204, 2204}, {1205, 205},  {2205, 205},  {3205, 205},

      {1209, 209},  {2209, 209},  {3209, 209},  {1211, 211},  {2211, 211},  {3211, 211},
      {1212, 212},  {2212, 212},  {3212, 212},  {2214, 1214}, {3214, 1214}, {1217, 217},
      {1218, 218},  {2218, 218},  {3218, 218},  {1221, 221},  {2221, 221},  {3221, 221},
      {2222, 1222}, {1223, 223},  {2223, 223},  {3223, 223},  {1224, 224},  {2224, 224},
      {3224, 224},  {3225, 2225}, {1229, 229},  {2229, 229},  {3229, 229},  {1231, 231},
      {3231, 2231}};
  for (const Alias& a : aliases) {
    // Equality alone would also hold if neither id had a body, so an alias relies on the per-range
    // test above to show that its variants exist.
    EXPECT_EQ(FindScriptBody(a.variant), FindScriptBody(a.source)) << a.variant;
    for (int mode : {0, 1})
      for (int t = 1; t <= 600; ++t) {
        Context variant;
        variant.t = t;
        variant.difficulty = a.variant / 1000;
        // Copied from the first context so that the two runs differ in nothing but difficulty and
        // base id.
        Context source = variant;
        source.difficulty = a.source / 1000;
        // An alias may name another base id's variant (= script M dK).
        const int16_t base = static_cast<int16_t>(a.variant % 1000);
        // For the pair 114 and 1109 this compares id 114 on difficulty 0 with id 109 on difficulty
        // 1.
        const int16_t sourceBase = static_cast<int16_t>(a.source % 1000);
        // ASSERT ends the whole test at the first difference, so one broken alias does not print
        // up to 1200 failures.
        ASSERT_TRUE(SameRecording(Record(variant, base, mode), Record(source, sourceBase, mode)))
            << a.variant << " t " << t << " mode " << mode;
      }
  }
}

// These three are gaps on all four difficulties in the range table, but are not part of the sets
// used by IdsWithoutRulesRecordNothing. Here they are run at every t from 0 to 600, so a rule with
// a rare period would show up.
TEST(ScriptRegistry, Scripts115And138And188RecordNothingOnAnyDifficulty) {
  for (int16_t id : {115, 138, 188})
    for (int difficulty = 0; difficulty < kScriptDifficulties; ++difficulty)
      for (int mode : {0, 1})
        for (int t = 0; t <= 600; ++t) {
          Context c;
          c.t = t;
          c.difficulty = difficulty;
          const Recording r = Record(c, id, mode);
          // Stops at the first call or draw; the message names the id, difficulty and t, but not
          // the mode.
          ASSERT_TRUE(r.calls.empty() && r.draws == 0) << id << " d" << difficulty << " t " << t;
        }
}

}  // namespace
