// ZSD data files and the file utilities of VornSystem.
#include "engine/core/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/app.h"
#include "platform/win32.h"

namespace {

// The explicit NUL lets LoadData compare the four header bytes as a string.
constexpr char kMagic[4] = {'Z', 'S', 'D', '\0'};
constexpr uint32_t kProgressStep = 65536;

// Its own inverse, so saving and loading share it: 0x4F becomes 0xF4 and back. The cast drops the
// bits shifted above the low eight.
uint8_t SwapNibbles(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }

}  // namespace

uint32_t VornSystem::SaveData(const char* path, const void* source, uint32_t size,
                              VornProgressCallback callback) {
  // A null source is accepted only with size 0, which produces a file of just the 8-byte header.
  if (!path || (!source && size)) return 0;
  std::vector<uint8_t> file(8 + static_cast<size_t>(size));
  std::memcpy(file.data(), kMagic, 4);
  for (int b = 0; b < 4; ++b) file[4 + b] = static_cast<uint8_t>(size >> (8 * b));
  const uint8_t* plain = static_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < size; ++i) {
    // With size 3, a first byte of 0x41 becomes 0x41 ^ 0x03 = 0x42 and is stored as 0x24. Only the
    // low eight bits of size + i count, so a wrap of the sum does no harm.
    file[8 + i] = SwapNibbles(static_cast<uint8_t>(plain[i] ^ ((size + i) & 0xFF)));
    // The count reaches 0 on the last byte, so any non-empty save calls back at least once, before
    // the file is written.
    if (callback && (size - i - 1) % kProgressStep == 0) callback(0);
  }
  if (platform::SaveFileWhole(path, file.data(), file.size())) return 1;
  // Kept at once, because the output calls below may change errno.
  const int error = errno;
  std::fprintf(stderr, "save: cannot write %s: %s\n", path, std::strerror(error));
  std::fflush(stderr);
  return 0;
}

uint32_t VornSystem::LoadData(const char* path, void* destination, uint32_t size,
                              VornProgressCallback callback) {
  // Comes before the argument check, so even a refused call changes the current folder; a relative
  // path is resolved from there.
  VornApp::SetCurrentDirectoryToExe();
  if (!path || (!destination && size)) return 0;
  FILE* f = PlatformFopen(path, "rb");
  if (!f) return 0;
  uint8_t header[8];
  bool ok = std::fread(header, 1, 8, f) == 8;
  // The magic compares as a string: the byte after "ZSD" must be its terminator.
  ok = ok && std::strcmp(reinterpret_cast<const char*>(header), kMagic) == 0;
  const uint32_t stored = static_cast<uint32_t>(header[4]) | static_cast<uint32_t>(header[5]) << 8 |
                          static_cast<uint32_t>(header[6]) << 16 |
                          static_cast<uint32_t>(header[7]) << 24;
  // The caller's size must match before the buffer is allocated, so a damaged length field never
  // decides how much memory is taken.
  ok = ok && stored == size;
  std::vector<uint8_t> bytes;
  if (ok) {
    bytes.resize(size);
    // A payload that ends early is refused like a wrong length, before anything is stored.
    ok = std::fread(bytes.data(), 1, size, f) == size;
  }
  std::fclose(f);
  if (!ok) return 0;
  uint8_t* plain = static_cast<uint8_t*>(destination);
  for (uint32_t i = 0; i < size; ++i) {
    // Undoes the steps of SaveData in reverse order: 0x24 swaps to 0x42, and 0x42 ^ 0x03 is 0x41
    // again for size 3 and i = 0.
    plain[i] = static_cast<uint8_t>(SwapNibbles(bytes[i]) ^ ((size + i) & 0xFF));
    if (callback && i % kProgressStep == 0) callback(0);
  }
  return 1;
}

// Success is 0 here, unlike the neighbouring functions, where 0 means failure.
int32_t VornSystem::DeleteFile(const char* path) { return DeleteFileA(path) ? 0 : -1; }

uint32_t VornSystem::GetFileSize(const char* path) {
  FILE* f = PlatformFopen(path, "rb");
  if (!f) return 0;
  const int64_t length = PlatformFileLength(f);
  std::fclose(f);
  // An empty file also gives 0; FileExists can tell it from a missing one.
  return length > 0 ? static_cast<uint32_t>(length) : 0;
}

uint32_t VornSystem::CopyFile(const char* source, const char* destination) {
  if (!CopyFileA(source, destination, FALSE)) return 0;
  // CopyFileA carries the source's attributes over, so a read-only source would leave a copy that
  // cannot be overwritten or deleted. If this reset fails the result is 0 although the copy
  // exists.
  return SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL) ? 1 : 0;
}

uint32_t VornSystem::CreateDirectories(const char* path) {
  if (!path) return 1;
  const size_t n = std::strlen(path);
  std::vector<char> part(n + 1, '\0');
  for (size_t i = 0; i < n; ++i) {
    // Every prefix ending before a separator is a folder, except a leading separator and the
    // one right after a drive colon.
    if (path[i] == '\\' && i != 0 && path[i - 1] != ':') {
      std::memcpy(part.data(), path, i);
      part[i] = '\0';
      // The result is ignored because the call also fails for a folder that already exists. For
      // C:\a\b the loop creates C:\a, and the call after it creates the full path.
      CreateDirectoryA(part.data(), nullptr);
    }
  }
  CreateDirectoryA(path, nullptr);
  return 1;
}

uint32_t VornSystem::FileExists(const char* pathOrPattern) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pathOrPattern, &found);
  // Folders match as well as files, and a pattern with wildcards succeeds on its first match.
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  return 1;
}

void VornSystem::GetMemoryStatus(uint64_t* total, uint64_t* available) {
  MEMORYSTATUS status;
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  if (total) *total = status.dwTotalPhys;
  if (available) *available = status.dwAvailPhys;
}
