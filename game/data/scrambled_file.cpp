#include "game/data/scrambled_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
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

RecordReadResult ReadScrambledRecord(const char* path, void* destination, uint32_t length) {
  RecordReadResult result{RecordRead::kUnreadable, 0, EINVAL};
  if (!path || (!destination && length)) return result;
  FILE* f = PlatformFopen(path, "rb");
  if (!f) {
    result.error = errno;
    result.outcome = result.error == ENOENT ? RecordRead::kMissing : RecordRead::kUnreadable;
    return result;
  }
  result.error = 0;
  uint8_t word[4];
  if (std::fread(word, 1, 4, f) != 4) {
    std::fclose(f);
    result.outcome = RecordRead::kCutShort;
    return result;
  }
  result.lengthWord = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                      static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
  if (result.lengthWord != length) {
    std::fclose(f);
    result.outcome = RecordRead::kWrongLength;
    return result;
  }
  // Read whole before the destination is touched (no need to clear it: fread fills it).
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[length]);
  // A file that ends inside the record is as unusable as one of the wrong length.
  const bool whole = std::fread(bytes.get(), 1, length, f) == length;
  std::fclose(f);
  if (!whole) {
    result.outcome = RecordRead::kCutShort;
    return result;
  }
  UnscrambleRecord(bytes.get(), static_cast<uint8_t*>(destination), length);
  result.outcome = RecordRead::kRead;
  return result;
}

uint32_t ReadScrambledFile(const char* path, void* destination, uint32_t length) {
  return ReadScrambledRecord(path, destination, length).outcome == RecordRead::kRead ? 1 : 0;
}

void ReportRefusedDataFile(const char* path, const RecordReadResult& read, uint32_t length) {
  char reason[96];
  switch (read.outcome) {
    case RecordRead::kRead:
    case RecordRead::kMissing: return;
    case RecordRead::kUnreadable:
      std::fprintf(stderr, "data: %s cannot be read: %s; using the built-in defaults\n", path,
                   std::strerror(read.error));
      std::fflush(stderr);
      return;
    case RecordRead::kWrongLength:
      std::snprintf(reason, sizeof reason, "its length word is %u, not %u", read.lengthWord,
                    length);
      break;
    case RecordRead::kCutShort:
      std::snprintf(reason, sizeof reason, "it ends before its %u-byte record does", length);
      break;
    case RecordRead::kWrongMagic:
      std::snprintf(reason, sizeof reason, "it does not begin with the magic \"ZSD\"");
      break;
  }
  const std::string copy = std::string(path) + ".bad";
  const bool kept = CopyFileA(path, copy.c_str(), FALSE) != 0;
  std::fprintf(stderr, "data: %s is damaged (%s); %s %s; using the built-in defaults\n", path,
               reason, kept ? "kept it as" : "could not keep a copy as", copy.c_str());
  std::fflush(stderr);
}

int64_t ReadFileHead(const char* path, uint8_t* head, size_t want, int64_t* size,
                     RecordReadResult* result) {
  FILE* f = PlatformFopen(path, "rb");
  if (!f) {
    result->error = errno;
    result->outcome = result->error == ENOENT ? RecordRead::kMissing : RecordRead::kUnreadable;
    return -1;
  }
  *size = PlatformFileLength(f);
  const size_t got = std::fread(head, 1, want, f);
  std::fclose(f);
  return static_cast<int64_t>(got);
}
