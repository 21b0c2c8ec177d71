#include "game/data/ranking.h"

#include "engine/core/system.h"
#include "game/data/scrambled_file.h"

RankingRecord RankingData = {};

void SetDefaultRanking() {
  for (int table = 0; table < kRankingTables; ++table) {
    for (int slot = 0; slot < kRankingSlots; ++slot) {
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
  if (!VornSystem::LoadData(path, &RankingData, kRankingSize, nullptr)) {
    ReportDataFallback(path);
    SetDefaultRanking();
  }
}

void LoadRanking() { LoadRankingFile("ranking.dat"); }
