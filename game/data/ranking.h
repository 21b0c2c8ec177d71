// The ranking tables: four tables (one per difficulty) of ten entries, held as one 680-byte
// block that is the exact image of the payload of "ranking.dat" (a ZSD data file).
#pragma once

#include <cstdint>

constexpr int kRankingTables = 4;
constexpr int kRankingSlots = 10;
constexpr int kRankingEntries = kRankingTables * kRankingSlots;
constexpr uint32_t kRankingSize = 680;

// Entry e = 10 * table + slot, slot 0 best. Four parallel arrays, little-endian.
struct RankingRecord {
  uint8_t name[kRankingEntries][6];  // cells of the 40-cell name grid (0-39)
  uint32_t score[kRankingEntries];   // compared as signed 32-bit values
  uint32_t maxChain[kRankingEntries];
  uint8_t formation[kRankingEntries][3];  // the run's three formation parts
};
static_assert(sizeof(RankingRecord) == kRankingSize, "ranking.dat holds a 680-byte block");

extern RankingRecord RankingData;

// Every table to the built-in entries: slot i named six times cell i, score 1000 - 100 i,
// max chain 100 - 10 i, formation 0, 1, 2.
void SetDefaultRanking();
// Reads "ranking.dat" from the program's folder; when that fails, the defaults. Never writes.
void LoadRanking();
// The same from a given path (LoadRanking uses "ranking.dat").
void LoadRankingFile(const char* path);
