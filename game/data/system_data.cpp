/*
 * Holds the one progress record in memory and fills it from its file, with out-of-range values
 * repaired, or else with the defaults.
 */
#include "game/data/system_data.h"

#include <cstring>
#include <initializer_list>

#include "game/data/scrambled_file.h"

ProgressRecord SystemData = {};

void SetDefaultSystemData() {
  std::memset(&SystemData, 0, sizeof SystemData);
  SystemData.controlType = 1;
  for (int part : {0, 1, 3, 5, 8}) SystemData.ownedParts[part] = 1;
}

void RepairSystemData() {
  // Parts are unsigned, so only the upper bound needs a test.
  for (auto& formation : SystemData.savedFormations)
    for (uint8_t& part : formation)
      if (part > kLastFormationPart) part = 0;
  if (SystemData.highestClearedStage > 6) SystemData.highestClearedStage = 6;
  if (SystemData.controlType > 1) SystemData.controlType = 1;
  if (SystemData.points > kMaxProgressPoints) SystemData.points = kMaxProgressPoints;
}

void LoadSystemData() {
  const RecordReadResult read = ReadScrambledRecord("system.dat", &SystemData, kProgressSize);
  if (read.outcome == RecordRead::kRead) {
    RepairSystemData();
    return;
  }
  ReportRefusedDataFile("system.dat", read, kProgressSize);
  // A refused read leaves SystemData as it was, so the defaults are needed for a missing file too.
  SetDefaultSystemData();
}
