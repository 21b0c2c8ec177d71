// The progress record "system.dat": owned formation parts, shop points, the three saved
// formations, the last control layout and the highest cleared stage. One global, read at
// start-up and written whole (WriteScrambledFile) by the screens that change it.
#pragma once

#include <cstdint>

// 48 bytes, little-endian, identical in memory and in the file (after unscrambling).
struct ProgressRecord {
  uint8_t savedFormations[3][3];  // formation t holds the parts of its slots 1-3
  uint8_t controlType;            // the control layout chosen last (RunState values)
  uint8_t ownedParts[30];         // one byte per formation part; 1 = owned
  uint32_t points;                // shop points, kept at or below 99,999
  uint8_t highestClearedStage;    // 0 none, 1-5 stage, 6 ending A reached
  uint8_t padding[3];
};
static_assert(sizeof(ProgressRecord) == 48, "system.dat holds a 48-byte record");

constexpr uint32_t kProgressSize = 48;
constexpr uint32_t kMaxProgressPoints = 99999;
// The last part that has a row in the formation table.
constexpr uint8_t kLastFormationPart = 23;

extern ProgressRecord SystemData;

// The progress of a new player: no points, nothing cleared, parts 0, 1, 3, 5 and 8 owned,
// every saved formation part 0, control type 1; every other byte of the record, padding
// included, is 0.
void SetDefaultSystemData();
// Brings values that no writer of this program produces back into range: saved-formation
// parts above 23 become 0, a cleared stage above 6 becomes 6, a control type other than 0
// and 1 becomes 1, points above 99,999 become 99,999. Owned flags and padding stay.
void RepairSystemData();
// Reads "system.dat" into SystemData and repairs it, or sets the defaults in memory (nothing
// is written); a damaged file is kept aside first (ReportRefusedDataFile).
void LoadSystemData();
