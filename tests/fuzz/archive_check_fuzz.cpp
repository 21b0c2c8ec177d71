// Fuzz target of start-up's look over a picture archive. The input is the archive; the look
// reads headers only and answers a problem or nothing. An archive it passes is walked again
// here by its stored sizes: its entries end exactly at the end of the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/data/picture_archive_check.h"
#include "tests/fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetFile("archive.dat", data, size);
  const std::string problem = InspectPictureArchive("archive.dat");
  if (!problem.empty()) return 0;
  uint64_t at = 8;
  while (at + 32 <= size) {
    const uint8_t* h = data + at + 28;
    at += 32 + (static_cast<uint64_t>(h[0]) | static_cast<uint64_t>(h[1]) << 8 |
                static_cast<uint64_t>(h[2]) << 16 | static_cast<uint64_t>(h[3]) << 24);
  }
  if (size < 8 + 32 || at != size) __builtin_trap();
  return 0;
}
