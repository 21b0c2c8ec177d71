// Files, folders and paths.
//
// Paths are the engine's texts: Shift-JIS bytes with '\' (or '/') between components, relative
// to the current directory or absolute ("/..." on this system). Every function here converts
// them at the boundary: separators become '/', the bytes are decoded as CP932 into the UTF-8
// names on disk (falling back to the bytes as given when those name an existing file), and
// when the exact path does not exist each component is looked up case-insensitively, as
// names on the original platform are. A path of MAX_PATH (260) bytes or more, with its
// terminator, is refused with ERROR_FILENAME_EXCED_RANGE; nothing is ever truncated.
// Names handed back (FindFirstFileA, GetCurrentDirectoryA, GetModuleFileNameA) are CP932 with
// backslashes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win32_types.h"

// The calling thread's last error code. Shared by every area of the platform.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// Current directory (process-wide, as the original's). GetCurrentDirectoryA returns the length
// written without the terminator, or the size needed (with terminator) when nBufferLength is
// too small, writing nothing then; 0 on failure.
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);

// Enumeration. The last component of lpFileName may hold '*' and '?' wildcards ("*", "*.SPI",
// "bgm_??.mp3"), matched case-insensitively; "." and ".." are listed for "*" as on the
// original. Entries come in name order. The handle is closed with FindClose (not CloseHandle).
// No match: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when the
// folder does not exist); FindNextFileA ends with ERROR_NO_MORE_FILES.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// An existing folder fails with ERROR_ALREADY_EXISTS; a missing parent with
// ERROR_PATH_NOT_FOUND. Security attributes are ignored.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL DeleteFileA(LPCSTR lpFileName);
// The copy is written whole (see platform::SaveFileWhole): a failed copy leaves an existing
// destination as it was. bFailIfExists refuses an existing destination (ERROR_FILE_EXISTS).
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// FILE_ATTRIBUTE_READONLY maps to the owner's write permission; the other bits are accepted
// and not kept. GetFileAttributesA reports DIRECTORY, READONLY, and NORMAL for a plain
// writable file; INVALID_FILE_ATTRIBUTES when the path does not exist.
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
DWORD GetFileAttributesA(LPCSTR lpFileName);

// The stdio shim: fopen for the engine's paths. Modes "r", "w", "a" with optional "b"/"t"
// and "+" ("rb", "wb", "at", "rt", "r+b", ...). Without "b" the stream is in text mode as on
// the original: reading turns CR LF into LF and stops at a Ctrl-Z byte; writing turns LF into
// CR LF. (Text streams cannot be read and written at once: "r+", "w+" and "a+" are binary.)
// "w" and "wb" write whole: the data goes to a temporary file in the same folder and fclose
// flushes it to disk and renames it over the old file; fclose returns EOF and the old file is
// left as it was when any write, the flush or the rename failed. Appending ("a", "at") writes
// in place. Close every stream with plain fclose. Null with errno and GetLastError set on
// failure.
FILE* PlatformFopen(const char* path, const char* mode);

// Size in bytes of the file behind a stream opened by PlatformFopen (for a text stream, the
// size on disk), or -1.
int64_t PlatformFileLength(FILE* stream);

namespace platform {

// Writes a file whole: a temporary file in the same folder receives the bytes, is flushed to
// disk (fsync), renamed over `path`, and the folder is flushed. Any failure returns false,
// removes the temporary file and leaves an old file at `path` as it was; errno then says why.
bool SaveFileWhole(const char* path, const void* data, size_t size);

// Converts an engine path to the name on disk (see the top of this file). With mustExist the
// whole path must resolve; otherwise only its folder must (for files about to be created).
// False, with GetLastError set, when it does not resolve or does not fit MAX_PATH.
bool NativePath(const char* path, bool mustExist, std::string* out);

}  // namespace platform
