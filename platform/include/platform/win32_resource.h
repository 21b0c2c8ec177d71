// Resources of the running program. The executable carries one table of (name, type, bytes);
// on this system it is filled at start-up by the program's own code through
// platform::AddProgramResource, the stand-in for resources linked into the executable. The
// game links none, so its table stays empty.
//
// Names and string types compare case-insensitively; a type may also be a number given with
// MAKEINTRESOURCE (RT_RCDATA). Only the program's own module (null or its instance handle)
// holds resources. A loaded resource's bytes stay valid until the process ends.
#pragma once

#include <cstddef>

#include "platform/win32_types.h"
#include "platform/win32_window.h"

PLATFORM_DECLARE_HANDLE(HRSRC);

#define RT_RCDATA MAKEINTRESOURCEA(10)

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace platform {

// Adds a resource to the program's table (a copy of the bytes). A later entry of the same name
// and type replaces the earlier one. type is a string or MAKEINTRESOURCE(n).
void AddProgramResource(const char* name, LPCSTR type, const void* bytes, std::size_t size);

}  // namespace platform
