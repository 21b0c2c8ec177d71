// Fuzz target of the game's sound-pack entry search. A found entry's format and data lie inside
// the file, and the format's extra-byte count never claims more than was stored.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/data/sound_pack_file.h"
#include "platform/win32.h"
#include "tests/fuzz/memory_file.h"

namespace {

void Search(size_t size, const char* name) {
  FILE* f = PlatformFopen("sounds.pak", "rb");
  if (f == nullptr) __builtin_trap();
  SoundPackEntry e;
  if (FindSoundPackEntry(f, name, &e) == 0) {
    if (e.format == nullptr || e.formatSize < sizeof(WAVEFORMATEX) ||
        e.format->cbSize > e.formatSize - sizeof(WAVEFORMATEX) ||
        uint64_t{e.dataOffset} + e.dataSize > size)
      __builtin_trap();
    std::vector<uint8_t> data(e.dataSize);
    if (std::fread(data.data(), 1, data.size(), f) != data.size()) __builtin_trap();
    std::free(e.format);
  } else if (e.format != nullptr) {
    __builtin_trap();
  }
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetFile("sounds.pak", data, size);
  // The first entry's own name, as far as the input holds one, and a name no entry has.
  char name[129] = {};
  if (size > 4) std::memcpy(name, data + 4, size - 4 < 128 ? size - 4 : 128);
  Search(size, name);
  Search(size, "NO SUCH ENTRY.WAV");
  return 0;
}
