// Test controls of the file layer: files served from memory. Production code never calls these.
#pragma once

#include <cstddef>

namespace platform::testing {

// Serves every read-only PlatformFopen of `path` ("r", "rb", "rt") from the `size` bytes at
// `data` instead of the disk, until ClearMemoryFiles or another SetMemoryFile of the same path.
// The bytes are not copied: they must stay valid and unchanged while the file is set and any
// stream over it is open. Paths match as the engine writes them, '\' and '/' alike and ASCII
// letters in either case, without looking at the current folder ("replay\\a.rpy" is
// "REPLAY/A.RPY"). Streams behave as over a file on disk (text mode translates CR LF and stops
// at Ctrl-Z; PlatformFileLength gives `size`). Writing, the other file functions and
// enumeration still see only the disk. A null `data` removes the path.
void SetMemoryFile(const char* path, const void* data, size_t size);
// Makes every read-only PlatformFopen of `path` fail as for a missing file (ENOENT) without
// looking at the disk, until ClearMemoryFiles or a SetMemoryFile of the same path.
void SetMissingFile(const char* path);
void ClearMemoryFiles();

}  // namespace platform::testing
