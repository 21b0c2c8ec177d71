// Fuzz target of a replay file as the replay list and playback read it. With bit 7 of the first
// byte set, the rest of the input (its first four bytes the length word) is repeated up to the
// record's full 720,164 bytes; the first byte's low three bits pick the stage played (mod 6). The
// list shows a slot only when its file is whole and its header passes; playback takes a file only
// when the header and the chosen stage pass, and otherwise leaves the current replay as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/data/replay_record.h"
#include "tests/fuzz/scrambled_input.h"

using fuzz::Check;

namespace {

constexpr uint32_t kRecord = sizeof(ReplayRecord);
ReplayRecord g_expected;
ReplayRecord g_before;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The other slots are empty files, so that no slot scan looks at the disk.
  static const bool emptySlots = [] {
    for (uint32_t slot = 1; slot < kReplaySlots; ++slot)
      fuzz::SetFile(ReplaySlotFileName(slot).text, nullptr, 0);
    return true;
  }();
  (void)emptySlots;
  if (size < 1) return 0;
  const bool whole = (data[0] & 0x80) != 0;
  const uint32_t stage = 1 + (data[0] & 7u) % 6;
  ++data;
  --size;
  const std::vector<uint8_t>& file = fuzz::FileBytes(data, size, whole, kRecord, 4 + kRecord);
  fuzz::SetFile(ReplaySlotFileName(0).text, file);
  const bool read = fuzz::HoldsRecord(file, kRecord);
  if (read) UnscrambleRecord(file.data() + 4, reinterpret_cast<uint8_t*>(&g_expected), kRecord);
  const bool headerPasses = read && ReplayHeaderFault(g_expected) == nullptr;

  ScanReplaySlots();
  Check(ReplaySummaries[0].valid == (headerPasses ? 1 : 0));
  if (headerPasses)
    Check(ReplaySummaries[0].score == g_expected.score &&
          std::memcmp(ReplaySummaries[0].name, g_expected.name, sizeof(g_expected.name)) == 0);
  for (uint32_t slot = 1; slot < kReplaySlots; ++slot) Check(ReplaySummaries[slot].valid == 0);

  std::memcpy(&g_before, &ReplayData, sizeof(ReplayRecord));
  const bool played = ReadReplayForPlayback(0, stage) == 1;
  Check(played == (headerPasses && ReplayStageFault(g_expected.stages[stage - 1]) == nullptr));
  Check(std::memcmp(&ReplayData, played ? &g_expected : &g_before, sizeof(ReplayRecord)) == 0);
  // A slot or a stage out of range is refused before any file is read.
  Check(ReadReplayForPlayback(kReplaySlots, stage) == 0 && ReadReplayForPlayback(0, 7) == 0);
  return 0;
}
