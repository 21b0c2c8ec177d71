// The ranking tables: four tables (one per difficulty) of ten entries, held as one 680-byte
// block that is the exact image of the payload of "ranking.dat" (a ZSD data file).
#pragma once

#include <cstdint>

constexpr int kRankingTables = 4;
constexpr int kRankingSlots = 10;
constexpr int kRankingEntries = kRankingTables * kRankingSlots;
constexpr uint32_t kRankingSize = 680;
// Slots 0-4 are shown; slot 5 is where a new run is written before the sort.
constexpr int kRankingShownSlots = 5;
constexpr int kRankingEntrySlot = 5;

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
// A file that is there but cannot be used is kept aside as "ranking.dat.bad" and named on
// stderr first, so that the save after the next run does not lose it silently.
void LoadRanking();
// The same from a given path (LoadRanking uses "ranking.dat").
void LoadRankingFile(const char* path);
// Writes the whole block to "ranking.dat" (a ZSD file of 688 bytes): 1 when written.
uint32_t SaveRanking();
uint32_t SaveRankingFile(const char* path);
// Orders each table by score, best first, as signed values: ten passes of neighbour exchanges
// of whole entries; equal scores keep their order and the tables never mix.
void SortRanking();
