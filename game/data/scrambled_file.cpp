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

constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
uint64_t SwapNibbles(uint64_t w) { return (w & kLowNibbles) << 4 | (w >> 4 & kLowNibbles); }

// `to` = the nibble swap of `from`, XOR the key (key0 + i) & 0xFF of its byte i, nibble-swapped
// with `swapKey`. Eight bytes a step: the eight keys of a step sit side by side in one word and
// each of them grows by 8 (mod 256) from one step to the next.
void NibbleSwapXor(const uint8_t* from, uint8_t* to, uint32_t count, uint32_t key0, bool swapKey) {
  uint8_t first[8];
  for (uint32_t b = 0; b < 8; ++b) first[b] = static_cast<uint8_t>(key0 + b);
  uint64_t key;
  std::memcpy(&key, first, 8);
  uint32_t i = 0;
  for (; count - i >= 8; i += 8) {
    uint64_t w;
    std::memcpy(&w, from + i, 8);
    w = SwapNibbles(w) ^ (swapKey ? SwapNibbles(key) : key);
    std::memcpy(to + i, &w, 8);
    // A byte-wise add of 8: no carry crosses into the next byte's key.
    key = ((key & 0x7F7F7F7F7F7F7F7Full) + 0x0808080808080808ull) ^ (key & 0x8080808080808080ull);
  }
  for (; i < count; ++i) {
    const uint8_t k = static_cast<uint8_t>(key0 + i);
    to[i] = static_cast<uint8_t>(SwapNibbles(from[i]) ^ (swapKey ? SwapNibbles(k) : k));
  }
}

}  // namespace

// The nibble swap of (plain ^ key) is the swap of plain XOR the swap of the key.
void ScrambleRecord(const uint8_t* plain, uint8_t* stored, uint32_t length) {
  NibbleSwapXor(plain, stored, length, length, true);
}

void UnscrambleRecord(const uint8_t* stored, uint8_t* plain, uint32_t length) {
  NibbleSwapXor(stored, plain, length, length, false);
}

void UnscrambleRecordPart(const uint8_t* stored, uint8_t* plain, uint32_t length, uint32_t first,
                          uint32_t count) {
  NibbleSwapXor(stored, plain, count, length + first, false);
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

namespace {

// Opens the file at `path` and reads its length word: the stream, at the record's first byte,
// when the word is `length`; otherwise null, with why in *result.
FILE* OpenRecord(const char* path, uint32_t length, RecordReadResult* result) {
  FILE* f = PlatformFopen(path, "rb");
  if (!f) {
    result->error = errno;
    result->outcome = result->error == ENOENT ? RecordRead::kMissing : RecordRead::kUnreadable;
    return nullptr;
  }
  result->error = 0;
  uint8_t word[4];
  if (std::fread(word, 1, 4, f) != 4) {
    std::fclose(f);
    result->outcome = RecordRead::kCutShort;
    return nullptr;
  }
  result->lengthWord = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                       static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
  if (result->lengthWord != length) {
    std::fclose(f);
    result->outcome = RecordRead::kWrongLength;
    return nullptr;
  }
  return f;
}

// The record's bytes from an opened file; a file that ends inside the record is as unusable as
// one of the wrong length.
void ReadRecordBytes(FILE* f, uint8_t* stored, uint32_t length, RecordReadResult* result) {
  const bool whole = std::fread(stored, 1, length, f) == length;
  std::fclose(f);
  result->outcome = whole ? RecordRead::kRead : RecordRead::kCutShort;
}

}  // namespace

RecordReadResult ReadStoredRecord(const char* path, uint8_t* stored, uint32_t length) {
  RecordReadResult result{RecordRead::kUnreadable, 0, EINVAL};
  if (!path || (!stored && length)) return result;
  if (FILE* f = OpenRecord(path, length, &result)) ReadRecordBytes(f, stored, length, &result);
  return result;
}

RecordReadResult ReadScrambledRecord(const char* path, void* destination, uint32_t length) {
  RecordReadResult result{RecordRead::kUnreadable, 0, EINVAL};
  if (!path || (!destination && length)) return result;
  FILE* f = OpenRecord(path, length, &result);
  if (!f) return result;
  // Read whole before the destination is touched (no need to clear it: fread fills it).
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[length]);
  ReadRecordBytes(f, bytes.get(), length, &result);
  if (result.outcome == RecordRead::kRead)
    UnscrambleRecord(bytes.get(), static_cast<uint8_t*>(destination), length);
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
