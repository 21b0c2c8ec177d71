/*
 * Fills the one shared configuration record from disk, choosing between two record layouts by file
 * size. A current file is read straight into that record; an older one goes through a side buffer
 * and is then spread over the newer layout. Any refused read ends in the built-in defaults.
 */
#include "game/data/config.h"

#include <cstdio>
#include <cstring>

#include "game/data/scrambled_file.h"
#include "platform/win32.h"

ConfigRecord ConfigData = {};
uint8_t OldConfigData[kOldConfigSize] = {};

void SetDefaultKeyConfig() {
  // Clearing the whole record first also zeroes the padding and the unused words, which are not
  // set below.
  ConfigData = ConfigRecord{};
  ConfigData.screenModeToggle = 1;
  ConfigData.use32Bit = 1;
  ConfigData.soundOff = 0;
  ConfigData.altBackgrounds = 0;
  ConfigData.playerNotHittable = 0;
  ConfigData.stickDeadZoneY = kDefaultStickDeadZone;
  ConfigData.stickDeadZoneX = kDefaultStickDeadZone;
  ConfigData.layoutAShot = 0;
  ConfigData.layoutABomb = 1;
  ConfigData.layoutAFormation = 2;
  ConfigData.layoutASlow = 5;
  ConfigData.layoutBShot = 0;
  ConfigData.layoutBBomb = 4;
  ConfigData.layoutBPart1 = 1;
  ConfigData.layoutBPart2 = 2;
  ConfigData.layoutBPart3 = 3;
  ConfigData.layoutBSlow = 5;
  ConfigData.menuDecide = 0;
  ConfigData.menuCancel = 1;
}

void ApplyOldKeyConfig() {
  uint8_t* record = reinterpret_cast<uint8_t*>(&ConfigData);
  std::memcpy(record, OldConfigData, 5);
  ConfigData.stickDeadZoneY = kDefaultStickDeadZone;
  ConfigData.stickDeadZoneX = kDefaultStickDeadZone;
  // Moves 56 bytes from 8-63 to 16-71, making room for the two dead zones at 8-15.
  std::memcpy(record + 16, OldConfigData + 8, kOldConfigSize - 8);
}

void LoadConfig() {
  // The two forms are told apart by the size of the file, before either is read.
  int64_t size = -1;
  if (FILE* f = PlatformFopen("config.dat", "r")) {
    size = PlatformFileLength(f);
    std::fclose(f);
  }
  // The 4 is the length word before the record, so 68 bytes means the old form; a missing file
  // keeps -1 and takes the current form.
  const bool old = size == 4 + kOldConfigSize;
  const uint32_t length = old ? kOldConfigSize : kConfigSize;
  const RecordReadResult read = ReadScrambledRecord(
      "config.dat", old ? static_cast<void*>(OldConfigData) : &ConfigData, length);
  if (read.outcome != RecordRead::kRead) {
    ReportRefusedDataFile("config.dat", read, length);
    SetDefaultKeyConfig();
  } else if (old) {
    ApplyOldKeyConfig();
  }
}
