// Fuzz target of the text form of the enemy templates. The input is split at its first NUL
// byte into a stage timeline file and the enemy-kind file; both are read as a stage reads
// them. A record is taken only when it parses whole, so the table never holds more records
// than the files do and the kinds stay within their part of the table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/data/enemy_template.h"
#include "tests/fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t first = split ? static_cast<size_t>(split - data) : size;
  fuzz::SetFile("dat/st_00.txt", data, first);
  const size_t rest = split ? size - first - 1 : 0;
  fuzz::SetFile("dat/em.txt", split ? split + 1 : data, rest);

  ReadStageTextTables(1);
  if (TemplateUsedCount < 0 || static_cast<uint32_t>(TemplateUsedCount) > kTimelineTemplates)
    __builtin_trap();
  // Nothing the files did not hold: past the records read, the timeline stays unused.
  for (uint32_t i = static_cast<uint32_t>(TemplateUsedCount); i < kTimelineTemplates; ++i)
    if (EnemyTemplates[i].used != 0) __builtin_trap();
  return 0;
}
