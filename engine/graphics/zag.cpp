/*
 * Looks up one named picture in an archive stream and returns its pixels expanded. ReadEntry
 * checks the magic, walks the entries by skipping the stored bytes of those that do not match,
 * then validates the sizes of the match before it allocates or reads. Callers normally go through
 * it twice: with null data to learn the size, then with a buffer of that size. The stream must
 * stand at the start of the archive for each call, since the position is not restored.
 */
#include "engine/graphics/zag.h"

#include <cstdlib>
#include <cstring>

namespace vorn_zag {
namespace {

inline void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes from the current position to the end of the stream; -1 when it cannot be told.
long RemainingBytes(std::FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  if (std::fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

}  // namespace

uint32_t BytesPerPixel(uint32_t format) {
  static const uint32_t kBytes[4] = {2, 4, 8, 16};
  // The low two bits choose the layout and the packed bit does not matter: format 5 and format 1
  // both give 4 bytes.
  return format > 7 ? 0 : kBytes[format & 3];
}

bool IsCompressedFormat(uint32_t format) { return format >= 4 && format <= 7; }

uint32_t GetBufferSize(uint32_t width, uint32_t height, uint32_t format) {
  uint64_t pixels = static_cast<uint64_t>(width) * height;
  if (pixels == 0 || pixels > kMaxPixels) return 0;
  // At the pixel cap and 16 bytes a pixel this is 2^26 * 16 = 2^30, so the narrowing loses
  // nothing.
  return static_cast<uint32_t>(pixels * BytesPerPixel(format));
}

uint32_t ReadEntry(std::FILE* f, const char* name, uint32_t* width, uint32_t* height,
                   uint8_t** data, uint32_t* format, VornProgressCallback callback) {
  if (f == nullptr || name == nullptr) return 0;
  uint8_t header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, f) != kHeaderSize) return 0;
  // Four bytes are compared, so the literal's closing NUL is part of the magic.
  if (std::memcmp(header, "ZAG", 4) != 0) return 0;
  Progress(callback);
  if (std::strlen(name) >= kNameSize) return 0;

  for (;;) {
    uint8_t entry[kEntryHeaderSize] = {};
    if (std::fread(entry, 1, kEntryHeaderSize, f) != kEntryHeaderSize) return 0;
    uint32_t stored = ReadU32(entry + 28);
    if (std::strncmp(reinterpret_cast<const char*>(entry), name, kNameSize) != 0) {
      if (std::fseek(f, static_cast<long>(stored), SEEK_CUR) != 0) return 0;
      Progress(callback);
      continue;
    }

    uint32_t w = ReadU32(entry + 16);
    uint32_t h = ReadU32(entry + 20);
    uint32_t fmt = ReadU32(entry + 24);
    // Written before the checks below, so a call that returns 0 may still have changed the
    // caller's width, height and format.
    if (width) *width = w;
    if (height) *height = h;
    if (format) *format = fmt;
    uint32_t size = GetBufferSize(w, h, fmt);
    Progress(callback);
    if (size == 0) return 0;
    long remaining = RemainingBytes(f);
    // Bounds the allocation below by what the file really holds, so a damaged stored size cannot
    // ask for gigabytes.
    if (remaining < 0 || static_cast<uint64_t>(remaining) < stored) return 0;
    bool packed = IsCompressedFormat(fmt);
    if (packed ? static_cast<uint64_t>(stored) * kMaxExpansion < size : stored < size) return 0;
    if (data == nullptr) return size;
    if (*data == nullptr) return 0;

    if (packed) {
      // Rounds up to whole 4096 byte blocks plus one byte: 5000 stored bytes allocate 8193.
      uint8_t* temp = static_cast<uint8_t*>(std::malloc((stored + 4095ull) / 4096 * 4096 + 1));
      if (temp == nullptr) return 0;
      bool ok = std::fread(temp, 1, stored, f) == stored;
      if (ok) {
        Progress(callback);
        ok = VornLzss::Decode(temp, stored, data, size, nullptr) != 0;
      }
      std::free(temp);
      if (!ok) return 0;
    } else if (std::fread(*data, 1, size, f) != size) {
      return 0;
    }
    Progress(callback);
    return size;
  }
}

}  // namespace vorn_zag
