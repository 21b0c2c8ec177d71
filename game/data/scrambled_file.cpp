#include "game/data/scrambled_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

uint8_t SwapNibbles(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }

}  // namespace

void ScrambleRecord(const uint8_t* plain, uint8_t* stored, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    stored[i] = SwapNibbles(static_cast<uint8_t>(plain[i] ^ ((length + i) & 0xFF)));
}

void UnscrambleRecord(const uint8_t* stored, uint8_t* plain, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    plain[i] = static_cast<uint8_t>(SwapNibbles(stored[i]) ^ ((length + i) & 0xFF));
}

uint32_t WriteScrambledFile(const char* path, const void* record, uint32_t length) {
  if (!path || (!record && length)) return 0;
  std::vector<uint8_t> file(4 + static_cast<size_t>(length));
  for (int b = 0; b < 4; ++b) file[b] = static_cast<uint8_t>(length >> (8 * b));
  ScrambleRecord(static_cast<const uint8_t*>(record), file.data() + 4, length);
  if (platform::SaveFileWhole(path, file.data(), file.size())) return 1;
  const int error = errno;
  std::fprintf(stderr, "save: cannot write %s: %s\n", path, std::strerror(error));
  std::fflush(stderr);
  return 0;
}

void ReportDataFallback(const char* path) {
  FILE* f = PlatformFopen(path, "rb");
  const int error = errno;
  if (f) std::fclose(f);
  std::fprintf(stderr, "data: %s %s; using the built-in defaults\n", path,
               f ? "is damaged (wrong length)"
                 : (std::string("cannot be read: ") + std::strerror(error)).c_str());
  std::fflush(stderr);
}

uint32_t ReadScrambledFile(const char* path, void* destination, uint32_t length) {
  if (!path || (!destination && length)) return 0;
  FILE* f = PlatformFopen(path, "rb");
  if (!f) return 0;
  uint8_t word[4];
  bool ok = std::fread(word, 1, 4, f) == 4;
  const uint32_t stored = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                          static_cast<uint32_t>(word[2]) << 16 |
                          static_cast<uint32_t>(word[3]) << 24;
  ok = ok && stored == length;
  std::vector<uint8_t> bytes;
  if (ok) {
    bytes.resize(length);
    // A file that ends inside the record is as unusable as one of the wrong length.
    ok = std::fread(bytes.data(), 1, length, f) == length;
  }
  std::fclose(f);
  if (!ok) return 0;
  UnscrambleRecord(bytes.data(), static_cast<uint8_t*>(destination), length);
  return 1;
}
