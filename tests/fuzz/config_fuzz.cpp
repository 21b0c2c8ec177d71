// Fuzz target of the player's settings and progress as the game loads them: "config.dat" in
// its two sizes and "system.dat". The first byte picks the file (0: the current config, 1: the
// old one, 2: the progress); with bit 7 of the second set, the rest of the input (its first
// four bytes the length word) is repeated up to the record's full size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/data/config.h"
#include "game/data/system_data.h"
#include "tests/fuzz/scrambled_input.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t pick = data[0] % 3;
  const bool whole = (data[1] & 0x80) != 0;
  data += 2;
  size -= 2;
  constexpr size_t kLargest = 4 + kConfigSize;
  if (pick < 2) {
    // config.dat: the size of the file tells the old record from the new.
    const uint32_t record = pick == 0 ? kConfigSize : kOldConfigSize;
    const std::vector<uint8_t>& file = fuzz::FileBytes(data, size, whole, record, kLargest);
    fuzz::SetFile("config.dat", file);
    SetDefaultKeyConfig();
    const ConfigRecord defaults = ConfigData;
    LoadConfig();
    // Bytes after the record are not read; a file shorter than either record gives the defaults.
    if (file.size() < 4 + kOldConfigSize)
      Check(std::memcmp(&defaults, &ConfigData, sizeof(ConfigData)) == 0);
    fuzz::ReadAndCheck("config.dat", file, &ConfigData, kConfigSize);
    fuzz::ReadAndCheck("config.dat", file, OldConfigData, kOldConfigSize);
    return 0;
  }
  const std::vector<uint8_t>& file = fuzz::FileBytes(data, size, whole, kProgressSize, kLargest);
  fuzz::SetFile("system.dat", file);
  LoadSystemData();
  fuzz::ReadAndCheck("system.dat", file, &SystemData, kProgressSize);
  return 0;
}
