// Fuzz target of the picture-archive reader and the LZSS decoder. The input is an archive:
// it is searched for the names of its first and last entries and for a storable name it does
// not hold (so that every entry's stored size is skipped), and a found entry is read in full
// into a buffer of exactly its answered size. The same bytes
// are also decoded as a bare LZSS stream and packed with the encoder, which must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/lzss.h"
#include "engine/graphics/zag.h"

namespace {

void Search(const uint8_t* data, size_t size, const char* name) {
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return;
  uint32_t width = 0, height = 0, format = 0;
  uint32_t expanded = vorn_zag::ReadEntry(f, name, &width, &height, nullptr, &format, nullptr);
  // Entries of up to 1 MB are read whole, into a block of exactly the answered size (not
  // cleared: what the reader leaves unwritten is its own business); a larger claim costs a
  // fuzz run more than it explores.
  if (expanded != 0 && expanded <= (1u << 20)) {
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[expanded]);
    uint8_t* p = pixels.get();
    std::rewind(f);
    vorn_zag::ReadEntry(f, name, nullptr, nullptr, &p, nullptr, nullptr);
  }
  std::fclose(f);
}

// The name of the last whole entry header, walking the stored sizes as the reader does.
void LastEntryName(const uint8_t* data, size_t size, char (&name)[16]) {
  uint64_t at = 8;
  while (at + 32 <= size) {
    std::memcpy(name, data + at, 15);
    uint32_t stored = static_cast<uint32_t>(data[at + 28]) | data[at + 29] << 8 |
                      data[at + 30] << 16 | static_cast<uint32_t>(data[at + 31]) << 24;
    at += 32 + static_cast<uint64_t>(stored);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Names of 15 bytes at most: a longer one is refused before any entry is looked at.
  char first[16] = {};
  if (size >= 24) std::memcpy(first, data + 8, 15);
  Search(data, size, first);
  char last[16] = {};
  LastEntryName(data, size, last);
  Search(data, size, last);
  Search(data, size, "absent-entry");

  // A bare stream: the first two bytes give the size wanted (up to 65,535 bytes, more than an
  // input of the fuzzer's 4 KB unpacks to). The buffer is exactly that big, so that even a
  // one-byte overrun is caught.
  if (size >= 2) {
    uint32_t wanted = static_cast<uint32_t>(data[0]) << 8 | data[1];
    std::unique_ptr<uint8_t[]> out(new uint8_t[wanted]);
    uint8_t* p = out.get();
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
