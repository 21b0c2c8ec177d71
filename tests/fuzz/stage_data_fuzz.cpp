// Fuzz target of "stg.dat", the stages' enemy templates, as a stage start loads them. The first
// input byte picks the stage (its low three bits mod 7; 6 is past the last stage). With its bit 7
// set the file is whole: a fixed file of 2,604,004 bytes (the right length word, then six blocks
// of records all in use, scrambled) with the rest of the input written over its start and, past
// the length word, over the start of every stage block. Without bit 7 the file is the rest of
// the input alone. So every path of the reader is reached (a wrong length word, a file cut
// short, each stage, a timeline that ends at one of a block's first records or runs to record
// 300) while a run rewrites only the bytes the last one wrote, not a whole file. A whole file
// gives the chosen stage's block of it; any other leaves the last good file's blocks in use.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "game/data/enemy_template.h"
#include "game/data/scrambled_file.h"
#include "tests/fuzz/memory_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr size_t kFile = 4 + size_t{kStageFileBytes};
constexpr size_t kBlock = kStageTemplateBytes;
constexpr size_t kRecord = sizeof(EnemyTemplate);

// Where the input goes in a whole file: the file's start, and each later block's start (the
// input's bytes past its length word).
size_t WriteAt(int place) { return place == 0 ? 0 : 4 + place * kBlock; }

struct Image {
  std::unique_ptr<uint8_t[]> bytes{new uint8_t[kFile]};
  size_t written = 0;  // input bytes written over the fixed file at each place
};

// The fixed file and two images of it: the one the reader last took a whole file from is kept
// for the checks of the files it refuses after it.
const uint8_t* g_fixed;
Image g_images[2];
int g_good = -1;

void MakeFixed() {
  static std::unique_ptr<uint8_t[]> plain(new uint8_t[kStageFileBytes]);
  for (size_t i = 0; i < kStageFileBytes; ++i) plain[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  for (size_t r = 0; r < kStageFileBytes / kRecord; ++r) {
    const int16_t used = static_cast<int16_t>(1 + r % 7);
    std::memcpy(&plain[r * kRecord + offsetof(EnemyTemplate, used)], &used, 2);
  }
  static std::unique_ptr<uint8_t[]> fixed(new uint8_t[kFile]);
  for (int b = 0; b < 4; ++b) fixed[b] = static_cast<uint8_t>(kStageFileBytes >> (8 * b));
  ScrambleRecord(plain.get(), fixed.get() + 4, kStageFileBytes);
  g_fixed = fixed.get();
  for (Image& image : g_images) std::memcpy(image.bytes.get(), g_fixed, kFile);
}

void Write(Image* image, const uint8_t* input, size_t size) {
  for (int place = 0; place < 6; ++place) {
    const size_t at = WriteAt(place);
    const size_t skip = place == 0 ? 0 : 4;
    std::memcpy(image->bytes.get() + at, g_fixed + at,
                image->written - std::min(image->written, skip));
    if (size > skip) std::memcpy(image->bytes.get() + at, input + skip, size - skip);
  }
  image->written = size;
}

// Plain bytes [first, first + count) of stage `stage`'s block of a whole file (null: no file
// was ever taken, all zero) match the table's.
void CheckBytes(const uint8_t* file, int32_t stage, size_t first, size_t count) {
  static uint8_t plain[4096];
  const uint8_t* table = reinterpret_cast<const uint8_t*>(EnemyTemplates) + first;
  if (!file) {
    std::memset(plain, 0, count);
  } else {
    const size_t at = size_t(stage) * kBlock + first;
    UnscrambleRecordPart(file + 4 + at, plain, kStageFileBytes, static_cast<uint32_t>(at),
                         static_cast<uint32_t>(count));
  }
  Check(std::memcmp(plain, table, count) == 0);
}

// The table as stage `stage` of `file` gives it: the timeline's length, the records the input
// wrote, the last record and one more the input picks (a contiguous copy that is off anywhere
// shows in them).
void CheckTable(const uint8_t* file, int32_t stage, size_t pick) {
  int16_t count = 0;
  while (file && count < static_cast<int16_t>(kTimelineTemplates)) {
    const size_t at = size_t(stage) * kBlock + count * kRecord + offsetof(EnemyTemplate, used);
    uint8_t used[2];
    UnscrambleRecordPart(file + 4 + at, used, kStageFileBytes, static_cast<uint32_t>(at), 2);
    if (used[0] == 0 && used[1] == 0) break;
    ++count;
  }
  Check(TemplateUsedCount == count);
  CheckBytes(file, stage, 0, 4096);
  CheckBytes(file, stage, kBlock - kRecord, kRecord);
  CheckBytes(file, stage, (pick % kTemplateCount) * kRecord, kRecord);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool made = (MakeFixed(), true);
  (void)made;
  if (size < 1) return 0;
  const bool whole = (data[0] & 0x80) != 0;
  const int32_t stage = (data[0] & 7) % 7;
  ++data;
  --size;
  Image* image = nullptr;
  if (whole) {
    image = &g_images[g_good == 0 ? 1 : 0];
    Write(image, data, std::min(size, kBlock - 4));
    fuzz::SetFile("stg.dat", image->bytes.get(), kFile);
  } else {
    fuzz::SetFile("stg.dat", data, size);
  }
  LoadStageTemplates(stage);
  Check(TemplateUsedCount >= 0 && static_cast<uint32_t>(TemplateUsedCount) <= kTimelineTemplates);
  if (stage >= static_cast<int32_t>(kStageCount)) {
    Check(TemplateUsedCount == 0);
    CheckBytes(nullptr, 0, 0, 4096);
    CheckBytes(nullptr, 0, kBlock - 4096, 4096);
  }
  // Only the length word can make a whole file refused.
  if (image && std::memcmp(image->bytes.get(), g_fixed, 4) == 0)
    g_good = static_cast<int>(image - g_images);
  if (stage < static_cast<int32_t>(kStageCount))
    CheckTable(g_good < 0 ? nullptr : g_images[g_good].bytes.get(), stage,
               size * 37 + (size ? data[size - 1] : 0));
  return 0;
}
