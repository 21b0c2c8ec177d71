// For the fuzz target of the game's small scrambled files (a 4-byte length word, then the
// record scrambled): how an input becomes a file, and the checks of one read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/data/scrambled_file.h"
#include "tests/fuzz/memory_file.h"

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The file as written: the input, or with `whole` the input repeated up to the length word
// plus `record` bytes, so that whole records reach the reader. One buffer serves every run,
// reserved once at `largest` bytes (growing it between runs would look like a leak).
inline const std::vector<uint8_t>& FileBytes(const uint8_t* data, size_t size, bool whole,
                                             uint32_t record, size_t largest) {
  static std::vector<uint8_t> file;
  file.reserve(largest);
  file.assign(data, data + size);
  if (whole && size > 0 && size < 4 + size_t{record}) {
    file.resize(4 + size_t{record});
    for (size_t done = size; done < file.size(); done *= 2)
      std::memcpy(file.data() + done, file.data(), std::min(done, file.size() - done));
  }
  return file;
}

inline void SetFile(const char* name, const std::vector<uint8_t>& file) {
  SetFile(name, file.data(), file.size());
}

// Whether `file` holds a whole record of `record` bytes with the right length word.
inline bool HoldsRecord(const std::vector<uint8_t>& file, uint32_t record) {
  return file.size() >= 4 + size_t{record} && file[0] == (record & 0xFF) &&
         file[1] == (record >> 8 & 0xFF) && file[2] == (record >> 16 & 0xFF) &&
         file[3] == record >> 24;
}

// Reads `name` into `destination` (record bytes): a refused file leaves it as it was, an
// accepted one scrambles back into the exact bytes of the file.
inline void ReadAndCheck(const char* name, const std::vector<uint8_t>& file, void* destination,
                         uint32_t record) {
  static std::vector<uint8_t> before, stored;
  before.assign(static_cast<uint8_t*>(destination), static_cast<uint8_t*>(destination) + record);
  const bool read = ReadScrambledFile(name, destination, record) == 1;
  Check(read == HoldsRecord(file, record));
  if (!read) {
    Check(std::memcmp(before.data(), destination, record) == 0);
    return;
  }
  stored.resize(record);
  ScrambleRecord(static_cast<const uint8_t*>(destination), stored.data(), record);
  Check(std::memcmp(stored.data(), file.data() + 4, record) == 0);
}

}  // namespace fuzz
