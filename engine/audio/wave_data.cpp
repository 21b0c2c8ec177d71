/*
 * Finds the samples of a sound and their format in two kinds of source: a RIFF WAVE image held in
 * memory and an open sound pack stream. For an image, FindWaveChunks yields pointers into the
 * caller's bytes, so the image must outlive them, and BuildWaveFormat then turns the format chunk
 * into a structure. For a pack, FindPackEntry only moves the stream and reports a size; the caller
 * reads the format and samples from where it stops. Nothing is remembered between calls.
 */
#include "engine/audio/wave_data.h"

#include <cstring>

namespace vorn_wave {
namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Bytes from the current position to the end of the stream; -1 when it cannot be told.
long BytesLeft(std::FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  // The position is put back, so callers can measure in the middle of reading.
  if (std::fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

}  // namespace

bool FindWaveChunks(const std::uint8_t* bytes, std::size_t size, WaveChunks* out) {
  *out = WaveChunks{};
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
      std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return false;
  std::size_t at = 12;
  // The subtraction cannot wrap: at starts at 12 with size at least 12, and moves on only by
  // amounts checked against the rest.
  while (size - at >= 8) {
    const std::uint8_t* id = bytes + at;
    const std::uint32_t length = U32(bytes + at + 4);
    at += 8;
    if (length > size - at) return false;
    const std::uint8_t* body = bytes + at;
    if (std::memcmp(id, "data", 4) == 0) {
      if (!out->format || length == 0) return false;
      out->data = body;
      out->dataSize = length;
      return true;
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      out->format = body;
      out->formatSize = length;
    }
    at += length;
    // A 5-byte body starting at 20 ends at 25, so the next header is at 26. A pad byte missing at
    // the very end is tolerated.
    if ((length & 1) != 0 && at < size) ++at;
  }
  return false;
}

bool BuildWaveFormat(const std::uint8_t* chunk, std::uint32_t size, WAVEFORMATEXTENSIBLE* out) {
  std::memset(out, 0, sizeof(*out));
  if (!chunk || size < 2) return false;
  const std::uint16_t tag = static_cast<std::uint16_t>(chunk[0] | (chunk[1] << 8));
  if (tag == WAVE_FORMAT_PCM) {
    if (size < sizeof(PCMWAVEFORMAT)) return false;
    std::memcpy(out, chunk, sizeof(PCMWAVEFORMAT));
    return true;
  }
  if (tag == WAVE_FORMAT_EXTENSIBLE) {
    if (size < sizeof(WAVEFORMATEXTENSIBLE)) return false;
    std::memcpy(out, chunk, sizeof(WAVEFORMATEXTENSIBLE));
    return true;
  }
  if (size < sizeof(WAVEFORMATEX)) return false;
  std::memcpy(out, chunk, sizeof(WAVEFORMATEX));
  return true;
}

PackSearch FindPackEntry(std::FILE* pack, const char* name, std::uint32_t* dataSize) {
  *dataSize = 0;
  char magic[4];
  if (std::fread(magic, 1, 4, pack) != 4 || std::memcmp(magic, "ZSD", 4) != 0)
    return PackSearch::kBadMagic;
  const std::size_t nameLength = std::strlen(name);
  for (;;) {
    char stored[kPackNameBytes];
    std::uint8_t sizeBytes[4];
    if (std::fread(stored, 1, sizeof(stored), pack) != sizeof(stored) ||
        std::fread(sizeBytes, 1, sizeof(sizeBytes), pack) != sizeof(sizeBytes))
      return PackSearch::kNoEntry;
    const std::uint32_t size = U32(sizeBytes);
    const void* end = std::memchr(stored, '\0', sizeof(stored));
    // A name that fills all 32 bytes has no terminator and counts as 32 long.
    const std::size_t storedLength = end ? static_cast<const char*>(end) - stored : sizeof(stored);
    if (storedLength == nameLength && std::memcmp(stored, name, nameLength) == 0) {
      const long left = BytesLeft(pack);
      if (size == 0 || left < 0 ||
          static_cast<std::uint64_t>(left) < sizeof(WAVEFORMATEX) + std::uint64_t{size})
        return PackSearch::kNoEntry;
      *dataSize = size;
      return PackSearch::kFound;
    }
    const long left = BytesLeft(pack);
    // Checked before seeking because fseek may move past the end without failing; the check also
    // keeps the sum within a long.
    if (left < 0 || static_cast<std::uint64_t>(left) < sizeof(WAVEFORMATEX) + std::uint64_t{size})
      return PackSearch::kNoEntry;
    if (std::fseek(pack, static_cast<long>(sizeof(WAVEFORMATEX) + size), SEEK_CUR) != 0)
      return PackSearch::kNoEntry;
  }
}

}  // namespace vorn_wave
