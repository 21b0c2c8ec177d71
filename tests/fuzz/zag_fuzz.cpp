// Fuzz target of the picture-archive reader and the LZSS decoder. The input is an archive:
// it is searched for the name stored in its first entry and for a name it cannot hold, and
// a found entry is read in full into a buffer of exactly its answered size. The same bytes
// are also decoded as a bare LZSS stream and packed with the encoder, which must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/graphics/lzss.h"
#include "engine/graphics/zag.h"

namespace {

void Search(const uint8_t* data, size_t size, const char* name) {
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return;
  uint32_t width = 0, height = 0, format = 0;
  uint32_t expanded = vornzag::ReadEntry(f, name, &width, &height, nullptr, &format, nullptr);
  if (expanded != 0 && expanded <= (64u << 20)) {
    std::vector<uint8_t> pixels(expanded);
    uint8_t* p = pixels.data();
    std::rewind(f);
    vornzag::ReadEntry(f, name, nullptr, nullptr, &p, nullptr, nullptr);
  }
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  char name[17] = {};
  if (size >= 24) std::memcpy(name, data + 8, 16);
  Search(data, size, name);
  Search(data, size, "0123456789abcdefg");

  // A bare stream: the first two bytes give the size wanted. The buffer is exactly that big,
  // so that even a one-byte overrun is caught.
  if (size >= 2) {
    uint32_t wanted = (static_cast<uint32_t>(data[0]) << 8 | data[1]) * 4u;
    std::vector<uint8_t> out(wanted);
    uint8_t* p = out.data();
    VornLzss::Decode(data + 2, static_cast<uint32_t>(size - 2), &p, wanted, nullptr);
  }

  // The encoder: whatever it packs must come back byte for byte.
  uint8_t* packed = nullptr;
  uint32_t packedSize = 0;
  if (VornLzss::Encode(data, &packed, static_cast<uint32_t>(size), &packedSize, nullptr)) {
    std::vector<uint8_t> back(size);
    uint8_t* p = back.data();
    if (VornLzss::Decode(packed, packedSize, &p, static_cast<uint32_t>(size), nullptr) != 1 ||
        std::memcmp(back.data(), data, size) != 0)
      __builtin_trap();
    VornLzss::FreeOutput(packed);
  }
  return 0;
}
