// Fuzz target of "stg.dat", the stages' enemy templates, as a stage start loads them. With bit 7
// of the first byte set, the rest of the input (its first four bytes the length word) is
// repeated up to the file's full 2,604,000 bytes. A whole file gives the chosen stage's block
// of it; any file that is not whole is refused and leaves the destination as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/data/enemy_template.h"
#include "tests/fuzz/scrambled_input.h"

using fuzz::Check;

namespace {

uint8_t g_plain[kStageFileBytes];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool whole = (data[0] & 0x80) != 0;
  ++data;
  --size;
  const std::vector<uint8_t>& file =
      fuzz::FileBytes(data, size, whole, kStageFileBytes, 4 + size_t{kStageFileBytes});
  fuzz::SetFile("stg.dat", file);
  const int32_t stage = static_cast<int32_t>(size % 7);  // 6 is past the last stage
  LoadStageTemplates(stage);
  Check(TemplateUsedCount >= 0 && static_cast<uint32_t>(TemplateUsedCount) <= kTimelineTemplates);
  if (!fuzz::HoldsRecord(file, kStageFileBytes)) {
    fuzz::ReadAndCheck("stg.dat", file, g_plain, kStageFileBytes);
    return 0;
  }
  if (stage >= static_cast<int32_t>(kStageCount)) {
    Check(TemplateUsedCount == 0);
    return 0;
  }
  UnscrambleRecord(file.data() + 4, g_plain, kStageFileBytes);
  Check(std::memcmp(EnemyTemplates, g_plain + size_t(stage) * kStageTemplateBytes,
                    kStageTemplateBytes) == 0);
  return 0;
}
