// Fuzz target of "ranking.dat", a ZSD data file of 680 payload bytes (bytes after them are not
// read). A refused file gives the built-in tables; an accepted one is the payload unscrambled,
// and saving it again writes the same header and payload back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/system.h"
#include "game/data/ranking.h"
#include "tests/fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::WriteFile("ranking.dat", data, size);
  SetDefaultRanking();
  RankingRecord defaults = RankingData;
  std::memset(&RankingData, 0xA5, sizeof(RankingData));
  LoadRanking();
  const size_t whole = 8 + kRankingSize;
  if (size < whole) {
    if (std::memcmp(&RankingData, &defaults, sizeof(defaults)) != 0) __builtin_trap();
    return 0;
  }
  if (std::memcmp(&RankingData, &defaults, sizeof(defaults)) == 0) return 0;  // refused, or equal
  if (!VornSystem::SaveData("again.dat", &RankingData, kRankingSize, nullptr)) __builtin_trap();
  std::FILE* f = std::fopen("again.dat", "rb");
  std::vector<uint8_t> back(whole + 1);
  const size_t got = f ? std::fread(back.data(), 1, back.size(), f) : 0;
  if (f) std::fclose(f);
  if (got != whole || std::memcmp(back.data(), data, whole) != 0) __builtin_trap();
  return 0;
}
