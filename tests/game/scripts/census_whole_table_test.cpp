// The whole script table: 733 variants with rules (193, 188, 190, 162 by difficulty), exactly the
// union of the censuses of all id ranges, and the 35 base ids without rules silent on every
// difficulty. Skips while the scripts of any range are not in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "census_book.h"
#include "census_kit.h"
#include "game/harness/script_recorder.h"

namespace {

using namespace script_census;

// Base ids must stay below 1000, because a variant id is the base id plus 1000 per difficulty:
// base id 231 on difficulty 3 is 3231.
constexpr int kLastBaseId = 231;
constexpr std::array<int, 4> kWithRules = {193, 188, 190, 162};

// The id ranges the tables are written in.
constexpr std::array<std::pair<int, int>, 8> kRanges = {
    {{1, 21}, {22, 42}, {43, 100}, {101, 130}, {131, 155}, {156, 180}, {181, 205}, {206, 231}}};

// 66, the 31 ids 70 to 100, and three single ids: 1 + 31 + 3 = 35, which leaves 231 - 35 = 196
// base ids with rules.
std::vector<int> EmptyBaseIds() {
  std::vector<int> ids = {66};
  for (int id = 70; id <= 100; ++id) ids.push_back(id);
  for (int id : {115, 138, 188}) ids.push_back(id);
  return ids;
}

class WholeScriptTable : public ::testing::Test {
 protected:
  // The totals hold only for the full table, so one range without rules skips the whole test.
  // GTEST_SKIP returns from SetUp and the test body is then not run.
  void SetUp() override {
    for (auto [first, last] : kRanges) {
      if (!RangeHasRules(first, last)) {
        GTEST_SKIP() << "scripts " << first << "-" << last << " are not in yet";
      }
    }
  }
};

// Checks only the constants above, so it uses plain TEST under its own suite name and runs even
// while the fixture skips.
TEST(WholeScriptTableForm, EmptyBaseIdsLeave196WithRules) {
  const std::vector<int> empty = EmptyBaseIds();
  EXPECT_EQ(empty.size(), 35u);
  // A set drops repeats, so equal sizes prove that no id is listed twice.
  EXPECT_EQ(std::set<int>(empty.begin(), empty.end()).size(), empty.size());
  EXPECT_EQ(kLastBaseId - static_cast<int>(empty.size()), 196);
  EXPECT_EQ(kWithRules[0] + kWithRules[1] + kWithRules[2] + kWithRules[3], 733);
}

TEST_F(WholeScriptTable, CountsVariantsWithRulesPerDifficulty) {
  int total = 0;
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    int count = 0;
    for (int baseId = 1; baseId <= kLastBaseId; ++baseId) {
      count += script_test::VariantHasRules(VariantId(baseId, difficulty)) ? 1 : 0;
    }
    EXPECT_EQ(count, kWithRules[difficulty]) << "d" << difficulty;
    total += count;
  }
  EXPECT_EQ(total, 733);
}

// Every base id lies in exactly one booked census, and the variants with rules are exactly the
// union of the censuses' variants.
TEST_F(WholeScriptTable, RegistryIsTheUnionOfTheCensuses) {
  // Indexed directly by base id, hence one element more than the last id; element 0 stays
  // unchecked.
  std::vector<int> bookedTimes(kLastBaseId + 1, 0);
  std::set<int> censusIds;
  for (const BookedCensus& booked : CensusBook()) {
    for (int baseId = booked.firstBase; baseId <= booked.lastBase; ++baseId) ++bookedTimes[baseId];
    for (const VariantEntry& entry : booked.entries()) {
      EXPECT_TRUE(entry.baseId >= booked.firstBase && entry.baseId <= booked.lastBase)
          << "variant " << entry.id() << " in the census of " << booked.firstBase << "-"
          << booked.lastBase;
      EXPECT_TRUE(censusIds.insert(entry.id()).second) << "variant " << entry.id() << " twice";
    }
  }
  for (int baseId = 1; baseId <= kLastBaseId; ++baseId) {
    // Fatal, unlike the checks around it: with a range unbooked or booked twice, the comparison
    // below would only repeat that error for variant after variant.
    ASSERT_EQ(bookedTimes[baseId], 1) << "base id " << baseId << " is in " << bookedTimes[baseId]
                                      << " booked censuses (a census file not booked?)";
  }
  std::array<int, 4> perDifficulty{};
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (int baseId = 1; baseId <= kLastBaseId; ++baseId) {
      const int id = VariantId(baseId, difficulty);
      const bool listed = censusIds.count(id) != 0;
      // Fails both ways: for rules that no census lists, and for a listed variant that has no
      // rules.
      EXPECT_EQ(script_test::VariantHasRules(id), listed) << "variant " << id;
      perDifficulty[difficulty] += listed ? 1 : 0;
    }
  }
  // Counted from the census entries, aliases included, not from the registry.
  EXPECT_EQ(perDifficulty, kWithRules);
}

TEST_F(WholeScriptTable, EmptyBaseIdsAreSilentOnEveryDifficulty) {
  const std::vector<int> empty = EmptyBaseIds();
  for (int baseId = 1; baseId <= kLastBaseId; ++baseId) {
    bool anyRules = false;
    for (int difficulty = 0; difficulty <= 3; ++difficulty) {
      anyRules = anyRules || script_test::VariantHasRules(VariantId(baseId, difficulty));
    }
    const bool listedEmpty = std::find(empty.begin(), empty.end(), baseId) != empty.end();
    // Exactly one of the two must hold. Rules on a single difficulty are enough to keep a base id
    // off the empty list.
    EXPECT_NE(anyRules, listedEmpty) << "base id " << baseId;
  }
  for (int baseId : empty) {
    // A fatal failure inside CheckSilent leaves only that call, so the remaining variants are
    // still checked.
    for (int difficulty = 0; difficulty <= 3; ++difficulty) CheckSilent(baseId, difficulty);
  }
}

}  // namespace
