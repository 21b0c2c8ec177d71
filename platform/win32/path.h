// Internal: the boundary between the engine's paths and the names on disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_types.h"

namespace platform::internal {

// The readings of an engine path as a name on disk, most likely first: decoded from CP932,
// then (when that differs) the bytes as given; '\' turned into '/' and doubled separators
// collapsed. Empty, with the last error set, when the path is null, empty or too long.
std::vector<std::string> PathCandidates(const char* path);

// Resolves one reading: exact first, then component by component case-insensitively. With
// mustExist the whole path must exist; otherwise its folder must, and a last component that
// matches nothing is kept as given. *error receives the Win32 error on failure.
bool ResolveNative(const std::string& candidate, bool mustExist, std::string* out, DWORD* error);

// A name on disk in the engine's form: CP932 (the bytes as they are when not representable)
// with backslashes.
std::string ToEnginePath(const std::string& native);

// Case-insensitive (ASCII letters) match of a name against a pattern with '*' and '?' ('?'
// is one character); both UTF-8.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The Win32 error for an errno value, and SetLastError of it.
DWORD ErrorFromErrno(int e);
void SetLastErrorFromErrno(int e);

// The folder part of a native path ("." for a bare name) and its last component.
std::string NativeDirName(const std::string& native);
std::string NativeBaseName(const std::string& native);

}  // namespace platform::internal
