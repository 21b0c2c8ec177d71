// Dynamic modules and movable local memory.
//
// LoadLibraryA first looks the module's file name (the last path component, ".DLL" added when
// it has no extension) up, case-insensitively, in the table of built-in modules that platform
// back ends register (the software "D3D8.DLL" registers there); otherwise it loads the file as
// a shared object (image plug-ins "*.SPI" are shared objects exporting "IsSupported" and
// "GetPicture"). Failure: null with ERROR_MOD_NOT_FOUND. GetProcAddress failure: null with
// ERROR_PROC_NOT_FOUND. Loads are counted; FreeLibrary undoes one.
#pragma once

#include "platform/win32_types.h"

// Callers cast it to the export's real type; void (*)() is the type such casts may come from
// without a warning.
typedef void (*FARPROC)();

HMODULE LoadLibraryA(LPCSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);

// Null names the running program: its instance handle (a fixed, non-null value).
HMODULE GetModuleHandleA(LPCSTR lpModuleName);

// Path of the running program (from /proc/self/exe) in the engine's form: CP932 with
// backslashes, so that cutting at the last backslash gives its folder. Returns the length
// without terminator. A buffer too small gives 0 and ERROR_INSUFFICIENT_BUFFER, never a
// truncated path. hModule must be null or the program's own handle.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

namespace platform {

// Looks one export of a built-in module up by name; null when it has none.
using BuiltinProcLookup = FARPROC (*)(const char* procName);

// Adds a built-in module under `name` (e.g. "D3D8.DLL"; compared case-insensitively). Safe to
// call from static initialisers of any library. False when the name is already taken.
bool RegisterBuiltinModule(const char* name, BuiltinProcLookup lookup);

}  // namespace platform

// Local memory, through which image plug-ins hand pictures back. Memory never moves on this
// system: a handle of either kind is the address of its block, and LocalLock returns it.
// Declared with C linkage so that plug-ins written in C can call them.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

extern "C" {
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
LPVOID LocalLock(HLOCAL hMem);
BOOL LocalUnlock(HLOCAL hMem);
// Null on success; the handle when it could not be freed.
HLOCAL LocalFree(HLOCAL hMem);
SIZE_T LocalSize(HLOCAL hMem);
}

// Whole pages of committed memory. VirtualAlloc takes MEM_COMMIT (with or without MEM_RESERVE)
// and PAGE_READWRITE at an address of the system's choosing (lpAddress null): the size is
// rounded up to 4,096-byte pages, which start zero-filled. VirtualFree takes back a whole
// allocation: its address, size 0 and MEM_RELEASE. Failures: null / FALSE with
// ERROR_INVALID_PARAMETER, or ERROR_NOT_ENOUGH_MEMORY when no pages are left.
#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u
#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
