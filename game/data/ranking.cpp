/*
 * Keeps the ranking block in one global that is loaded, saved, reset and sorted in place. When the
 * engine refuses a file, its header is read again to find the reason, which is reported before the
 * defaults go in. Neither loading nor saving sorts, so a caller that changes scores has to call
 * SortRanking itself.
 */
#include "game/data/ranking.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/system.h"
#include "game/data/scrambled_file.h"
#include "platform/win32.h"

RankingRecord RankingData = {};

namespace {

constexpr uint32_t kZsdHeader = 8;
constexpr char kZsdMagic[4] = {'Z', 'S', 'D', '\0'};

// Why a ZSD file the engine refused was refused, from its 8-byte header alone.
RecordReadResult InspectZsdFile(const char* path, uint32_t size) {
  // Cut short is the answer unless a check below finds another; it also covers a header of fewer
  // than 8 bytes.
  RecordReadResult result{RecordRead::kCutShort, 0, 0};
  uint8_t header[kZsdHeader] = {};
  int64_t length = 0;
  const int64_t got = ReadFileHead(path, header, kZsdHeader, &length, &result);
  if (got < 0) return result;
  // Judged as soon as four bytes are there, so a 5-byte file of another kind reports a wrong
  // magic, not a short file.
  if (got >= 4 && std::memcmp(header, kZsdMagic, 4) != 0) {
    result.outcome = RecordRead::kWrongMagic;
    return result;
  }
  if (got < kZsdHeader) return result;
  result.lengthWord = static_cast<uint32_t>(header[4]) | static_cast<uint32_t>(header[5]) << 8 |
                      static_cast<uint32_t>(header[6]) << 16 |
                      static_cast<uint32_t>(header[7]) << 24;
  if (result.lengthWord != size) {
    result.outcome = RecordRead::kWrongLength;
    return result;
  }
  // The header is right, so the payload ends early (or the file changed between the two reads,
  // which the player cannot tell apart).
  return result;
}

// An entry is spread over four arrays by index, so all four must move together or runs would mix.
void SwapEntries(int a, int b) {
  std::swap(RankingData.name[a], RankingData.name[b]);
  std::swap(RankingData.score[a], RankingData.score[b]);
  std::swap(RankingData.maxChain[a], RankingData.maxChain[b]);
  std::swap(RankingData.formation[a], RankingData.formation[b]);
}

}  // namespace

void SetDefaultRanking() {
  for (int table = 0; table < kRankingTables; ++table) {
    for (int slot = 0; slot < kRankingSlots; ++slot) {
      // For example, table 2, slot 3 is entry 23, with score 700 and max chain 70.
      const int e = table * kRankingSlots + slot;
      for (uint8_t& cell : RankingData.name[e]) cell = static_cast<uint8_t>(slot);
      RankingData.score[e] = static_cast<uint32_t>(1000 - 100 * slot);
      RankingData.maxChain[e] = static_cast<uint32_t>(100 - 10 * slot);
      RankingData.formation[e][0] = 0;
      RankingData.formation[e][1] = 1;
      RankingData.formation[e][2] = 2;
    }
  }
}

void LoadRankingFile(const char* path) {
  if (VornSystem::LoadData(path, &RankingData, kRankingSize, nullptr)) return;
  ReportRefusedDataFile(path, InspectZsdFile(path, kRankingSize), kRankingSize);
  // Runs last and sets every field, so nothing of a refused load remains.
  SetDefaultRanking();
}

void LoadRanking() { LoadRankingFile("ranking.dat"); }

uint32_t SaveRankingFile(const char* path) {
  return VornSystem::SaveData(path, &RankingData, kRankingSize, nullptr);
}

uint32_t SaveRanking() { return SaveRankingFile("ranking.dat"); }

void SortRanking() {
  for (int table = 0; table < kRankingTables; ++table) {
    const int first = table * kRankingSlots;
    // A pass lifts a high score by one slot, so a best run entered in slot 5 needs five passes to
    // reach slot 0.
    for (int pass = 0; pass < kRankingSlots; ++pass) {
      for (int j = first + 1; j < first + kRankingSlots; ++j) {
        if (static_cast<int32_t>(RankingData.score[j]) >
            static_cast<int32_t>(RankingData.score[j - 1]))
          SwapEntries(j - 1, j);
      }
    }
  }
}
