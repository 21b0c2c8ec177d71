/*
 * Walks an archive from entry header to entry header, seeking over the stored data between them,
 * and words the first problem found. An empty string means no problem so far, and each later step
 * runs only while it stays empty. CheckEntry judges one header against the bytes left, while
 * InspectPictureArchive owns the file handle, the position and the entry count.
 */
#include "game/data/picture_archive_check.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/graphics/zag.h"
#include "platform/win32.h"

namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string Damaged(const char* why) { return std::string("is damaged (") + why + ")"; }

// The checks of one entry header; empty when the entry is in range. `left` is what the file
// holds after the header.
std::string CheckEntry(const uint8_t* header, uint32_t index, int64_t left) {
  // One zeroed byte more than the field, so a name that fills the whole field still ends for %s.
  char name[vorn_zag::kNameSize + 1] = {};
  std::memcpy(name, header, vorn_zag::kNameSize);
  const uint32_t width = U32(header + 16);
  const uint32_t height = U32(header + 20);
  const uint32_t format = U32(header + 24);
  const uint32_t stored = U32(header + 28);
  char why[160];
  const uint32_t pixels = vorn_zag::GetBufferSize(width, height, format);
  if (pixels == 0) {
    std::snprintf(why, sizeof why, "entry %u \"%s\" has a size or format out of range", index,
                  name);
    return Damaged(why);
  }
  // Compared in 64 bits, so a stored size of 2^31 or more stays positive and is caught.
  if (static_cast<int64_t>(stored) > left) {
    std::snprintf(why, sizeof why, "entry %u \"%s\" runs past the end of the file", index, name);
    return Damaged(why);
  }
  // The division below rounds up: with a limit of 10, a size of 101 would need at least 11 stored
  // bytes.
  const bool packed = vorn_zag::IsCompressedFormat(format);
  // Packed data expands at most kMaxExpansion times.
  const uint64_t least =
      packed ? (uint64_t{pixels} + vorn_zag::kMaxExpansion - 1) / vorn_zag::kMaxExpansion : pixels;
  if (stored < least) {
    std::snprintf(why, sizeof why, "entry %u \"%s\" is too short for its pixels", index, name);
    return Damaged(why);
  }
  return {};
}

}  // namespace

std::string InspectPictureArchive(const char* path) {
  FILE* f = PlatformFopen(path, "rb");
  if (!f) {
    const int error = errno;
    if (error == ENOENT) return "is missing";
    return std::string("cannot be read (") + std::strerror(error) + ")";
  }
  const int64_t size = PlatformFileLength(f);
  std::string problem;
  uint8_t header[vorn_zag::kEntryHeaderSize];
  if (size <= 0) {
    problem = Damaged("it is empty");
  } else if (size < vorn_zag::kHeaderSize ||
             std::fread(header, 1, vorn_zag::kHeaderSize, f) != vorn_zag::kHeaderSize) {
    problem = Damaged("it ends inside its header");
  } else if (std::memcmp(header, "ZAG", 4) != 0) {
    problem = Damaged("it does not begin with the magic \"ZAG\"");
  }
  int64_t at = vorn_zag::kHeaderSize;
  uint32_t entries = 0;
  // Only at == size ends the walk without a problem; leftover bytes too few for an entry header
  // count as damage.
  while (problem.empty() && at < size) {
    if (size - at < vorn_zag::kEntryHeaderSize ||
        std::fread(header, 1, vorn_zag::kEntryHeaderSize, f) != vorn_zag::kEntryHeaderSize) {
      char why[80];
      std::snprintf(why, sizeof why, "it ends inside the header of entry %u", entries);
      problem = Damaged(why);
      break;
    }
    at += vorn_zag::kEntryHeaderSize;
    problem = CheckEntry(header, entries, size - at);
    if (!problem.empty()) break;
    const uint32_t stored = U32(header + 28);
    // CheckEntry has shown that stored fits in what is left, so at cannot pass size.
    at += stored;
    ++entries;
    if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0) problem = Damaged("it cannot be read");
  }
  // A file of just the archive header never enters the loop and is caught here.
  if (problem.empty() && entries == 0) problem = Damaged("it holds no pictures");
  std::fclose(f);
  return problem;
}
