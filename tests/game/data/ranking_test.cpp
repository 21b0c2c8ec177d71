// The ranking tables: the file they are saved to and read from, what start-up does with a file
// it cannot use, and the sort that orders a table after a run is entered.
#include "game/data/ranking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_dir_fixture.h"

namespace {

// Tests how rankings are saved, loaded and ordered, all through the global RankingData, which the
// save, load, default and sort calls share; each test therefore fills it before judging anything.
// ZsdFile and Scrambled build a file image on their own: magic, low-byte-first length word, then
// the scrambled record, 8 + 680 = 688 bytes. The file tests compare such an image with what a save
// wrote, or load altered images and expect the defaults in memory. The sort test plants tables
// with FillTable, sorts, and reads the resulting order back with Markers.
std::string ZsdFile(const std::string& magic, uint32_t length, const std::string& payload) {
  std::string file = magic;
  for (int b = 0; b < 4; ++b) file += static_cast<char>(length >> (8 * b));
  return file + payload;
}

// The payload as the ZSD rule stores it: byte i of n as the nibble swap of (b XOR (n + i)).
std::string Scrambled(const RankingRecord& r) {
  const auto* plain = reinterpret_cast<const uint8_t*>(&r);
  std::string stored;
  for (uint32_t i = 0; i < kRankingSize; ++i) {
    // The key starts at 0xA8, the low byte of 680, and rises by one per byte, wrapping to 0 after
    // 0xFF.
    const auto b = static_cast<uint8_t>(plain[i] ^ ((kRankingSize + i) & 0xFF));
    // The shift works on an int, so the cast must drop the bits above the low eight: 0xA8 gives
    // 0xA80 | 0x0A, stored as 0x8A.
    stored += static_cast<char>((b << 4) | (b >> 4));
  }
  return stored;
}

// The built-in tables, leaving RankingData as it is.
RankingRecord Defaults() {
  // SetDefaultRanking writes straight into the global, so the caller's tables are held here and
  // put back before returning; otherwise IsDefaults would overwrite the very data it is judging.
  const RankingRecord held = RankingData;
  SetDefaultRanking();
  const RankingRecord defaults = RankingData;
  RankingData = held;
  return defaults;
}

bool IsDefaults() {
  const RankingRecord defaults = Defaults();
  return std::memcmp(&RankingData, &defaults, sizeof(RankingRecord)) == 0;
}

TEST(RankingFile, TheDefaultsAreSavedAsTheZsdRuleGives) {
  DataDir dir;
  SetDefaultRanking();
  const RankingRecord defaults = RankingData;
  ASSERT_EQ(SaveRankingFile(dir.File("ranking.dat").c_str()), 1u);
  const std::string file = dir.Read("ranking.dat");
  ASSERT_EQ(file.size(), 688u);
  // Fixed bytes guard against a mistake shared by Scrambled and the game. After the magic comes
  // 680 as a8 02 00 00; then 0x8a is the swap of key 0xA8, so the first plain byte is 0. The
  // seventh, 0xfa, swaps to 0xAF, and 0xAF ^ 0xAE gives 1.
  const uint8_t head[16] = {0x5a, 0x53, 0x44, 0x00, 0xa8, 0x02, 0x00, 0x00,
                            0x8a, 0x9a, 0xaa, 0xba, 0xca, 0xda, 0xfa, 0xea};
  EXPECT_EQ(file.substr(0, 16), std::string(reinterpret_cast<const char*>(head), 16));
  EXPECT_EQ(file, ZsdFile(std::string("ZSD\0", 4), 680, Scrambled(defaults)));
}

TEST(RankingFile, ASavedTableLoadsBackWhole) {
  DataDir dir;
  const std::string path = dir.File("ranking.dat");
  SetDefaultRanking();
  // The changed entries are spread over the record, including the last max chain, index 39, and a
  // score with its top bit set, so a shortened or narrowed copy would show.
  RankingData.score[17] = 0xFFFFFFF0u;
  RankingData.maxChain[39] = 123456;
  RankingData.name[3][2] = 39;
  RankingData.formation[22][1] = 29;
  const RankingRecord saved = RankingData;
  ASSERT_EQ(SaveRankingFile(path.c_str()), 1u);
  // Without this wipe the saved values would still be in memory and a load that did nothing would
  // pass.
  std::memset(&RankingData, 0, sizeof RankingData);
  ::testing::internal::CaptureStderr();
  LoadRankingFile(path.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::memcmp(&RankingData, &saved, kRankingSize), 0);
  EXPECT_FALSE(dir.Exists("ranking.dat.bad"));
}

// A file that is there but cannot be used gives the defaults, as a missing one does, but it is
// named on stderr and kept aside before the next save replaces it.
TEST(RankingFile, AnUnusableFileIsNamedAndKeptAsideBeforeTheDefaultsReplaceIt) {
  SetDefaultRanking();
  // Makes the payload differ from the built-in tables, so a loader that accepted the damaged bytes
  // would fail the IsDefaults check.
  RankingData.score[0] = 777777;
  const std::string good = ZsdFile(std::string("ZSD\0", 4), 680, Scrambled(RankingData));
  // Each case spoils one thing: good.substr(8) keeps the payload while the magic or length is
  // replaced, and the shorter prefixes end before the record does.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"length word 679", ZsdFile(std::string("ZSD\0", 4), 679, good.substr(8)),
       "its length word is 679, not 680"},
      {"magic followed by 1", ZsdFile(std::string("ZSD\1", 4), 680, good.substr(8)),
       "it does not begin with the magic \"ZSD\""},
      {"100 bytes", good.substr(0, 100), "it ends before its 680-byte record does"},
      {"3 bytes", "ZSD", "it ends before its 680-byte record does"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataDir dir;
    const std::string path = dir.File("ranking.dat");
    // An earlier kept copy is already in place, so keeping the damaged file must replace it rather
    // than give up because the name is taken.
    dir.Write("ranking.dat.bad", "an older copy");
    dir.Write("ranking.dat", c.bytes);
    // The filler is neither the defaults nor the file's content, so the defaults can only be there
    // if the load put them there.
    std::memset(&RankingData, 0x5C, sizeof RankingData);
    ::testing::internal::CaptureStderr();
    LoadRankingFile(path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "data: " + path + " is damaged (" +
                                                            c.reason + "); kept it as " + path +
                                                            ".bad; using the built-in defaults\n");
    EXPECT_TRUE(IsDefaults());
    EXPECT_EQ(dir.Read("ranking.dat"), c.bytes) << "start-up writes nothing";
    // The first save after a run replaces the file; the damaged one is still there.
    RankingData.score[5] = 950;
    SortRanking();
    ASSERT_EQ(SaveRankingFile(path.c_str()), 1u);
    // Checked after the save, when the damaged bytes exist nowhere else: ranking.dat now holds the
    // new tables.
    EXPECT_EQ(dir.Read("ranking.dat.bad"), c.bytes);
    EXPECT_EQ(dir.Read("ranking.dat").size(), 688u);
  }
}

TEST(RankingFile, AMissingFileGivesTheDefaultsSilentlyAndWritesNothing) {
  DataDir dir;
  std::memset(&RankingData, 0x5C, sizeof RankingData);
  ::testing::internal::CaptureStderr();
  LoadRankingFile(dir.File("ranking.dat").c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(IsDefaults());
  // A missing file must stay missing: loading may fill memory but must not create the ranking file
  // or a kept copy.
  EXPECT_FALSE(dir.Exists("ranking.dat"));
  EXPECT_FALSE(dir.Exists("ranking.dat.bad"));
}

// Entries are told apart by a marker in their max chain, which moves with the entry.
struct Entry {
  // Held unsigned as in the record, though the sort compares it as signed.
  uint32_t score;
  uint32_t marker;
};

// Needs at least kRankingSlots entries, since each slot is read without a bounds check. Every
// field of an entry is derived from its marker, which lets Markers notice fields that were left
// behind.
void FillTable(int table, const std::vector<Entry>& entries) {
  for (int slot = 0; slot < kRankingSlots; ++slot) {
    // The tables lie end to end in flat arrays, so with ten slots table 2 slot 5 is entry 25.
    const int e = table * kRankingSlots + slot;
    RankingData.score[e] = entries[slot].score;
    RankingData.maxChain[e] = entries[slot].marker;
    // Markers above 255 lose their high bits here: 309 is stored as 53. Markers applies the same
    // cast when it compares.
    for (int c = 0; c < 6; ++c) RankingData.name[e][c] = static_cast<uint8_t>(entries[slot].marker);
    for (int k = 0; k < 3; ++k)
      RankingData.formation[e][k] = static_cast<uint8_t>(entries[slot].marker + k);
  }
}

// Returns the max chains in slot order. The checks inside are EXPECT because a fatal ASSERT cannot
// be used in a function that returns a value.
std::vector<uint32_t> Markers(int table) {
  std::vector<uint32_t> markers;
  for (int slot = 0; slot < kRankingSlots; ++slot) {
    const int e = table * kRankingSlots + slot;
    markers.push_back(RankingData.maxChain[e]);
    // The whole entry moved together.
    EXPECT_EQ(RankingData.name[e][5], static_cast<uint8_t>(RankingData.maxChain[e])) << e;
    EXPECT_EQ(RankingData.formation[e][2], static_cast<uint8_t>(RankingData.maxChain[e] + 2)) << e;
  }
  return markers;
}

TEST(RankingSort, OrdersEachTableByItsSignedScoresKeepingTiesInOrder) {
  struct Case {
    const char* name;
    std::vector<Entry> table;
    // Markers in the order expected after sorting, best score first. In the last case 0xFFFFFFFF
    // counts as -1, so marker 1 follows both zeros, and 0x80000000, the lowest signed value, puts
    // marker 0 last.
    std::vector<uint32_t> sorted;
  } cases[] = {
      {"an ordered table is unchanged",
       {{1000, 0},
        {900, 1},
        {800, 2},
        {700, 3},
        {600, 4},
        {500, 5},
        {400, 6},
        {300, 7},
        {200, 8},
        {100, 9}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"the entry slot's best run reaches slot 0 in one sort",
       {{1000, 0},
        {900, 1},
        {800, 2},
        {700, 3},
        {600, 4},
        {5000, 5},
        {400, 6},
        {300, 7},
        {200, 8},
        {100, 9}},
       {5, 0, 1, 2, 3, 4, 6, 7, 8, 9}},
      {"the last slot's best run reaches slot 0 too",
       {{9, 0}, {8, 1}, {7, 2}, {6, 3}, {5, 4}, {4, 5}, {3, 6}, {2, 7}, {1, 8}, {10, 9}},
       {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"equal scores keep their order",
       {{500, 0},
        {700, 1},
        {500, 2},
        {700, 3},
        {500, 4},
        {700, 5},
        {500, 6},
        {0, 7},
        {500, 8},
        {700, 9}},
       {1, 3, 5, 9, 0, 2, 4, 6, 8, 7}},
      {"2^31 and above sort below every positive score",
       {{0x80000000u, 0},
        {0xFFFFFFFFu, 1},
        {1, 2},
        {0, 3},
        {0x7FFFFFFFu, 4},
        {5, 5},
        {0, 6},
        {0x90000000u, 7},
        {2, 8},
        {3, 9}},
       {4, 5, 9, 8, 2, 3, 6, 1, 7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDefaultRanking();
    // The case in table 2; the other tables hold their defaults, each marked apart.
    for (int t = 0; t < kRankingTables; ++t) {
      std::vector<Entry> other;
      // Falling scores from 1000 to 100 are already in order, so a correct sort leaves these
      // tables untouched.
      for (int s = 0; s < kRankingSlots; ++s)
        other.push_back(
            {static_cast<uint32_t>(1000 - 100 * s), static_cast<uint32_t>(100 * t + s)});
      FillTable(t, t == 2 ? c.table : other);
    }
    // Sorting again must change nothing; a sort that swapped equal scores would shuffle the ties
    // on a later pass.
    for (int repeat = 0; repeat < 3; ++repeat) {
      SortRanking();
      EXPECT_EQ(Markers(2), c.sorted) << "after sort " << repeat + 1;
    }
    // Table 2 has a neighbour on either side, so a sort that ran over its first or last slot would
    // disturb table 1 or 3.
    for (int t : {0, 1, 3}) {
      std::vector<uint32_t> own;
      for (int s = 0; s < kRankingSlots; ++s) own.push_back(static_cast<uint32_t>(100 * t + s));
      EXPECT_EQ(Markers(t), own) << "table " << t;
    }
  }
}

}  // namespace
