// Internal: the files that tests serve from memory (platform/testing/files.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::internal {

// The bytes set for `path`, if any (null *data: the path is set as missing).
bool FindMemoryFile(const char* path, const uint8_t** data, size_t* size);

}  // namespace platform::internal
