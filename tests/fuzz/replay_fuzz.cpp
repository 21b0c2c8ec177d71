// Fuzz target of a replay file as the replay list and playback read it. The first input byte's
// low three bits pick the stage played (1 + them mod 6). With its bit 7 set the file is whole: a
// fixed file of 720,168 bytes (the right length word, a usable header and six stage blocks) with
// the rest of the input written over its start and, from the first stage block's start on,
// over the start of every stage block, so that the header and every block's start values come
// from the input. Without bit 7 the file is the rest of the input alone. So every check of the
// reader is reached while a run rewrites only the bytes the last one wrote, not a whole file.
// The list shows a slot only when its file is whole and its header passes; playback takes a
// file only when the header and the chosen stage pass, and otherwise leaves the current replay
// as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "platform/testing/files.h"
#include "tests/fuzz/memory_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr uint32_t kRecord = sizeof(ReplayRecord);
constexpr size_t kFile = 4 + size_t{kRecord};
constexpr size_t kFirstBlock = 4 + offsetof(ReplayRecord, stages);  // in the file
constexpr size_t kBlock = sizeof(ReplayStageBlock);
constexpr size_t kWindow = 1024;

struct Image {
  std::unique_ptr<uint8_t[]> bytes{new uint8_t[kFile]};
  size_t written = 0;  // input bytes written over the fixed file
};

// The fixed file and two images of it: the one the replay in play was last read from is kept
// for the checks of the runs that leave it in play.
const uint8_t* g_fixed;
Image g_images[2];
int g_played = -1;
ReplayRecord g_expected;  // the header and block start values of this run's file

void MakeFixed() {
  static ReplayRecord plain;
  plain.difficulty = 2;
  plain.controlType = 1;
  for (uint8_t i = 0; i < 3; ++i) plain.formation[i] = static_cast<uint8_t>(5 * i);
  for (uint8_t i = 0; i < 6; ++i) plain.name[i] = static_cast<uint8_t>(7 * i);
  plain.score = 123456;
  plain.maxChain = 77;
  for (uint32_t n = 0; n < 6; ++n) {
    ReplayStageBlock& block = plain.stages[n];
    block.complete = 1;
    block.hitDetection = 1;
    block.continuesUsed = 1;
    block.seed = 0x1234567u * (n + 1);
    block.startScore = 10000 * n;
    block.endScore = 10000 * (n + 1);
    block.maxChain = n + 3;
    block.lives = 3;
    block.options = 2;
    for (uint32_t f = 0; f < kReplayInputWords; ++f) block.input[f] = (f * 2654435761u) & 0xFFFFF;
  }
  static std::unique_ptr<uint8_t[]> fixed(new uint8_t[kFile]);
  for (int b = 0; b < 4; ++b) fixed[b] = static_cast<uint8_t>(kRecord >> (8 * b));
  ScrambleRecord(reinterpret_cast<const uint8_t*>(&plain), fixed.get() + 4, kRecord);
  g_fixed = fixed.get();
  for (Image& image : g_images) std::memcpy(image.bytes.get(), g_fixed, kFile);
}

void Write(Image* image, const uint8_t* input, size_t size) {
  for (size_t n = 0; n < 6; ++n) {
    const size_t skip = n == 0 ? 0 : kFirstBlock;
    const size_t at = n == 0 ? 0 : kFirstBlock + n * kBlock;
    uint8_t* bytes = image->bytes.get() + at;
    std::memcpy(bytes, g_fixed + at, image->written - std::min(image->written, skip));
    if (size > skip) std::memcpy(bytes, input + skip, size - skip);
  }
  image->written = size;
}

// Record bytes [first, first + count) of `file` (null: none was ever played, all zero) match
// the replay in play.
void CheckPlaying(const uint8_t* file, size_t first, size_t count) {
  static uint8_t plain[kWindow];
  if (file)
    UnscrambleRecordPart(file + 4 + first, plain, kRecord, static_cast<uint32_t>(first),
                         static_cast<uint32_t>(count));
  else
    std::memset(plain, 0, count);
  Check(std::memcmp(plain, reinterpret_cast<const uint8_t*>(&ReplayData) + first, count) == 0);
}

// The replay in play as `file` holds it: its header, the start of each stage block (the values
// and the first input words), the last words and a window the input picks (a contiguous copy
// that is off anywhere shows in them).
void CheckPlaying(const uint8_t* file, size_t pick) {
  CheckPlaying(file, 0, kFirstBlock - 4);
  for (size_t n = 0; n < 6; ++n) CheckPlaying(file, kFirstBlock - 4 + n * kBlock, kWindow);
  CheckPlaying(file, kRecord - kWindow, kWindow);
  CheckPlaying(file, pick % (kRecord - kWindow), kWindow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The other slots are missing, served so by the file layer: no slot scan looks at the disk.
  static const bool ready = [] {
    for (uint32_t slot = 1; slot < kReplaySlots; ++slot)
      platform::testing::SetMissingFile(ReplaySlotFileName(slot).text);
    MakeFixed();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const bool whole = (data[0] & 0x80) != 0;
  const uint32_t stage = 1 + (data[0] & 7u) % 6;
  ++data;
  --size;
  Image* image = nullptr;
  if (whole) {
    image = &g_images[g_played == 0 ? 1 : 0];
    Write(image, data, std::min(size, kBlock));
    fuzz::SetFile(ReplaySlotFileName(0).text, image->bytes.get(), kFile);
  } else {
    fuzz::SetFile(ReplaySlotFileName(0).text, data, size);
  }
  // Only the length word can make a whole file unreadable.
  const bool read = image && std::memcmp(image->bytes.get(), g_fixed, 4) == 0;
  if (read) {
    const uint8_t* stored = image->bytes.get() + 4;
    auto* plain = reinterpret_cast<uint8_t*>(&g_expected);
    UnscrambleRecordPart(stored, plain, kRecord, 0, kFirstBlock - 4);
    for (size_t n = 0; n < 6; ++n) {
      const size_t at = kFirstBlock - 4 + n * kBlock;
      UnscrambleRecordPart(stored + at, plain + at, kRecord, static_cast<uint32_t>(at),
                           offsetof(ReplayStageBlock, input));
    }
  }
  const bool headerPasses = read && ReplayHeaderFault(g_expected) == nullptr;

  ScanReplaySlots();
  const ReplaySummary& listed = ReplaySummaries[0];
  Check(listed.valid == (headerPasses ? 1 : 0));
  if (headerPasses) {
    Check(listed.score == g_expected.score && listed.difficulty == g_expected.difficulty &&
          std::memcmp(listed.name, g_expected.name, sizeof(g_expected.name)) == 0);
    for (uint32_t n = 0; n < 6; ++n)
      Check(listed.stageComplete[n] == g_expected.stages[n].complete &&
            listed.stageMaxChain[n] == g_expected.stages[n].maxChain);
  }
  for (uint32_t slot = 1; slot < kReplaySlots; ++slot) Check(ReplaySummaries[slot].valid == 0);

  const bool played = ReadReplayForPlayback(0, stage) == 1;
  Check(played == (headerPasses && ReplayStageFault(g_expected.stages[stage - 1]) == nullptr));
  if (played) g_played = static_cast<int>(image - g_images);
  CheckPlaying(g_played < 0 ? nullptr : g_images[g_played].bytes.get(),
               size * 131 + (size ? data[size - 1] : 0));
  // A slot or a stage out of range is refused before any file is read.
  Check(ReadReplayForPlayback(kReplaySlots, stage) == 0 && ReadReplayForPlayback(0, 7) == 0);
  return 0;
}
