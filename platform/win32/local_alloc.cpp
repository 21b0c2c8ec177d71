// Local memory. Blocks never move, so a handle is the block's address; a header in front of
// it keeps the size and marks the block as ours.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/win32_file.h"
#include "platform/win32_module.h"

namespace {

constexpr uint64_t kMagic = 0x4C4F43414C4D454Dull;

struct alignas(16) Header {
  uint64_t magic;
  uint64_t size;
};

Header* HeaderOf(HLOCAL h) {
  if (!h) return nullptr;
  Header* header = static_cast<Header*>(h) - 1;
  return header->magic == kMagic ? header : nullptr;
}

}  // namespace

extern "C" HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  if (uBytes > SIZE_MAX - sizeof(Header)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + uBytes));
  if (!header) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  header->magic = kMagic;
  header->size = uBytes;
  if (uFlags & LMEM_ZEROINIT) std::memset(header + 1, 0, uBytes);
  return static_cast<HLOCAL>(header + 1);
}

extern "C" LPVOID LocalLock(HLOCAL hMem) {
  if (!HeaderOf(hMem)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return hMem;
}

// No lock counts are kept: the block is never locked afterwards (FALSE, no error).
extern "C" BOOL LocalUnlock(HLOCAL hMem) {
  SetLastError(HeaderOf(hMem) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
  return FALSE;
}

extern "C" HLOCAL LocalFree(HLOCAL hMem) {
  if (!hMem) return nullptr;
  Header* header = HeaderOf(hMem);
  if (!header) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  header->magic = 0;
  std::free(header);
  return nullptr;
}

extern "C" SIZE_T LocalSize(HLOCAL hMem) {
  Header* header = HeaderOf(hMem);
  if (!header) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<SIZE_T>(header->size);
}
