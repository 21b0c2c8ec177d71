// The fuzz programs' shared set-up: each works in a fresh folder of its own, where the reader
// under test finds the file it opens by name.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

// Makes a fresh folder the current one (once per process).
inline void EnterScratchFolder() {
  static const bool entered = [] {
    char pattern[] = "/tmp/halvorinth-fuzz-XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
  }();
  if (!entered) __builtin_trap();
}

// Writes `size` bytes as the file `name` below the current folder.
inline void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
  std::fclose(f);
}

}  // namespace fuzz
