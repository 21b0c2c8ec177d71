// The fuzz programs hand their input to the reader under test as a file served from memory:
// the reader opens it by name through the platform's file layer, and no disk is touched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/testing/files.h"

namespace fuzz {

// Makes `name` read as the `size` bytes at `data` (which must outlive the run).
inline void SetFile(const char* name, const uint8_t* data, size_t size) {
  static const uint8_t kNone = 0;
  platform::testing::SetMemoryFile(name, size > 0 ? data : &kNone, size);
}

}  // namespace fuzz
