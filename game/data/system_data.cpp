#include "game/data/system_data.h"

#include <cstring>
#include <initializer_list>

#include "game/data/scrambled_file.h"

ProgressRecord SystemData = {};

void SetDefaultSystemData() {
  std::memset(SystemData.savedFormations, 0, sizeof SystemData.savedFormations);
  SystemData.controlType = 1;
  // Parts 28 and 29 (bytes 38 and 39) are not part of the defaults.
  std::memset(SystemData.ownedParts, 0, 28);
  for (int part : {0, 1, 3, 5, 8}) SystemData.ownedParts[part] = 1;
  SystemData.points = 0;
  SystemData.highestClearedStage = 0;
}

void LoadSystemData() {
  if (!ReadScrambledFile("system.dat", &SystemData, kProgressSize)) {
    ReportDataFallback("system.dat");
    SetDefaultSystemData();
  }
}
