// Fuzz target of the "PAD" input-recording loader. A loaded file's sizes add up to the file's
// length, every page can be read whole, and playing it back stays inside the pages.
#include <cstddef>
#include <cstdint>

#include "engine/core/input.h"
#include "engine/core/input_pad_record.h"
#include "tests/fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetFile("input.pad", data, size);
  if (VornInput::LoadRecord(0, "input.pad") == 0) return 0;
  const VornPadRecording& r = vorn_input::Recording(0);
  if (r.pageCount < 1 || r.pageCount > VornInput::kMaxRecordPages ||
      uint64_t{r.pageCount} * r.framesPerPage * 16 + 12 != size)
    __builtin_trap();
  volatile uint32_t sum = 0;
  for (uint32_t p = 0; p < r.pageCount; ++p)
    for (size_t i = 0; i < size_t{r.framesPerPage} * 4; ++i) sum = sum + r.page[p][i];
  VornInput::StartPlay(0, r.pageCount - 1, 1);
  VornInput::StartRecord(0, 0, 0);
  VornJoystickRecord record{};
  for (uint32_t frame = 0; frame <= r.framesPerPage && frame < 64; ++frame)
    vorn_input::ServeRecording(0, record);
  return 0;
}
