/*
 * Finds and writes entries in a pack that has no index, so a lookup walks the entries in file
 * order and uses the sizes in each one to reach the next. Reading and writing build their size
 * fields byte by byte through a matching pair of helpers, which keeps the layout independent of
 * the host's byte order. A successful lookup leaves the stream at the samples and hands over a
 * format block that the caller must free.
 */
#include "game/data/sound_pack_file.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32.h"

namespace {

bool ReadU32(FILE* f, uint32_t* v) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return true;
}

bool WriteU32(FILE* f, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}

}  // namespace

int32_t FindSoundPackEntry(FILE* pack, const char* name, SoundPackEntry* entry) {
  *entry = SoundPackEntry{};
  if (!pack || !name) return -1;
  // A requested name longer than any stored one cannot match.
  const size_t length = std::strlen(name);
  if (length > kSoundPackNameMax) return -1;
  char wanted[kSoundPackNameMax + 1];
  std::memcpy(wanted, name, length + 1);
  CharUpperBuffA(wanted, static_cast<DWORD>(length));

  const int64_t end = PlatformFileLength(pack);
  if (end < 0 || std::fseek(pack, 0, SEEK_SET) != 0) return -1;
  int64_t at = 0;
  while (at < end) {
    uint32_t dataSize = 0, formatSize = 0;
    if (!ReadU32(pack, &dataSize)) return -1;
    char stored[kSoundPackNameMax + 1];
    size_t n = 0;
    for (;;) {
      const int c = std::fgetc(pack);
      if (c == EOF) return -1;
      // Once 128 bytes are stored without a NUL, n is 128 and the walk stops here before writing
      // past the end of `stored`.
      if (n > kSoundPackNameMax) return -1;
      stored[n++] = static_cast<char>(c);
      if (c == 0) break;
    }
    if (!ReadU32(pack, &formatSize)) return -1;
    // n counts the NUL: an entry at 0 named "A.WAV" has n = 6, so its format starts at 14; with a
    // format of 18 bytes and 100 bytes of data, the samples start at 32 and the next entry at 132.
    const int64_t formatAt = at + 4 + static_cast<int64_t>(n) + 4;
    if (formatSize < sizeof(WAVEFORMATEX) || formatAt + formatSize > end ||
        formatAt + formatSize + dataSize > end || formatAt + formatSize > INT32_MAX)
      return -1;
    if (std::strcmp(stored, wanted) == 0) {
      // Room for the whole basic record even if a caller reads it as such; the extra-byte count
      // never claims more than was stored.
      auto* format = static_cast<WAVEFORMATEX*>(std::calloc(1, formatSize));
      if (!format) return -1;
      if (std::fread(format, 1, formatSize, pack) != formatSize) {
        std::free(format);
        return -1;
      }
      if (format->cbSize > formatSize - sizeof(WAVEFORMATEX))
        format->cbSize = static_cast<WORD>(formatSize - sizeof(WAVEFORMATEX));
      entry->format = format;
      entry->formatSize = formatSize;
      entry->dataOffset = static_cast<uint32_t>(formatAt + formatSize);
      entry->dataSize = dataSize;
      return 0;
    }
    at = formatAt + formatSize + dataSize;
    if (std::fseek(pack, static_cast<long>(at), SEEK_SET) != 0) return -1;
  }
  return -1;
}

// The name is stored as given while the lookup upper-cases what it seeks, so pass it in upper case
// or it will not be found. A write that fails partway leaves the earlier fields in the file.
bool WriteSoundPackEntry(FILE* pack, const char* name, const WAVEFORMATEX* format,
                         uint32_t formatSize, const uint8_t* data, uint32_t dataSize) {
  const size_t length = std::strlen(name);
  if (length > kSoundPackNameMax) return false;
  return WriteU32(pack, dataSize) && std::fwrite(name, 1, length + 1, pack) == length + 1 &&
         WriteU32(pack, formatSize) && std::fwrite(format, 1, formatSize, pack) == formatSize &&
         (dataSize == 0 || std::fwrite(data, 1, dataSize, pack) == dataSize);
}
