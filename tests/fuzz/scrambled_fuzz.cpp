// Fuzz target of the game's own data files: "config.dat" in its two sizes, "system.dat", a
// replay as the slot list and playback read it, and "stg.dat". The first byte picks the file;
// with bit 7 of the second set, the rest of the input (its first four bytes the length word)
// is repeated up to the record's full size, so that whole records reach the reader.
// A refused file leaves the destination as it was; an accepted one scrambles back into the
// exact bytes of the file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/data/config.h"
#include "game/data/enemy_template.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

// The file as written: the input, or the input repeated to the length word plus `record`.
std::vector<uint8_t> FileBytes(const uint8_t* data, size_t size, bool whole, uint32_t record) {
  std::vector<uint8_t> file(data, data + size);
  if (whole && size > 0) {
    file.resize(4 + static_cast<size_t>(record));
    for (size_t i = size; i < file.size(); ++i) file[i] = data[i % size];
  }
  return file;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Reads `name` into `destination` (record bytes) and checks both outcomes.
void ReadAndCheck(const char* name, const std::vector<uint8_t>& file, void* destination,
                  uint32_t record) {
  std::vector<uint8_t> before(static_cast<uint8_t*>(destination),
                              static_cast<uint8_t*>(destination) + record);
  if (ReadScrambledFile(name, destination, record) == 0) {
    Check(std::memcmp(before.data(), destination, record) == 0);
    return;
  }
  Check(file.size() >= 4 + static_cast<size_t>(record));
  std::vector<uint8_t> stored(record);
  ScrambleRecord(static_cast<const uint8_t*>(destination), stored.data(), record);
  Check(std::memcmp(stored.data(), file.data() + 4, record) == 0);
}

ReplayRecord g_replay;
ReplayRecord g_before;
uint8_t g_stage[kStageFileBytes];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::EnterScratchFolder();
  const uint8_t pick = data[0] % 5;
  const bool whole = (data[1] & 0x80) != 0;
  data += 2;
  size -= 2;
  switch (pick) {
    case 0:
    case 1: {
      // config.dat: the size of the file tells the old record from the new.
      const uint32_t record = pick == 0 ? kConfigSize : kOldConfigSize;
      std::vector<uint8_t> file = FileBytes(data, size, whole, record);
      fuzz::WriteFile("config.dat", file.data(), file.size());
      SetDefaultKeyConfig();
      ConfigRecord defaults = ConfigData;
      LoadConfig();
      // Bytes after the record are not read; a file shorter than either record gives the defaults.
      if (file.size() < 4 + kOldConfigSize)
        Check(std::memcmp(&defaults, &ConfigData, sizeof(ConfigData)) == 0);
      ReadAndCheck("config.dat", file, &ConfigData, kConfigSize);
      ReadAndCheck("config.dat", file, OldConfigData, kOldConfigSize);
      break;
    }
    case 2: {
      std::vector<uint8_t> file = FileBytes(data, size, whole, kProgressSize);
      fuzz::WriteFile("system.dat", file.data(), file.size());
      LoadSystemData();
      ReadAndCheck("system.dat", file, &SystemData, kProgressSize);
      break;
    }
    case 3: {
      std::vector<uint8_t> file = FileBytes(data, size, whole, sizeof(ReplayRecord));
      mkdir("replay", 0700);
      fuzz::WriteFile("replay/kvrpy_00.rpy", file.data(), file.size());
      ScanReplaySlots();
      const bool read =
          file.size() >= 4 + sizeof(ReplayRecord) &&
          ReadScrambledFile("replay\\kvrpy_00.rpy", &g_replay, sizeof(ReplayRecord)) == 1;
      Check(ReplaySummaries[0].valid == (read && ReplayHeaderFault(g_replay) == nullptr));
      // The playback read copies a file only when its header and the stage pass.
      const uint32_t stage = 1 + static_cast<uint32_t>(size % 6);
      std::memcpy(&g_before, &ReplayData, sizeof(ReplayRecord));
      const bool played = ReadReplayForPlayback(0, stage) == 1;
      Check(played == (read && ReplayHeaderFault(g_replay) == nullptr &&
                       ReplayStageFault(g_replay.stages[stage - 1]) == nullptr));
      Check(std::memcmp(&ReplayData, played ? &g_replay : &g_before, sizeof(ReplayRecord)) == 0);
      ReadAndCheck("replay\\kvrpy_00.rpy", file, &ReplayData, sizeof(ReplayRecord));
      break;
    }
    default: {
      std::vector<uint8_t> file = FileBytes(data, size, whole, kStageFileBytes);
      fuzz::WriteFile("stg.dat", file.data(), file.size());
      LoadStageTemplates(static_cast<int32_t>(size % 7));
      ReadAndCheck("stg.dat", file, g_stage, kStageFileBytes);
      break;
    }
  }
  return 0;
}
