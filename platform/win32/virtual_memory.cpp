// Page allocations: anonymous private mappings, which the system hands out zero-filled.
#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/testing/kernel.h"
#include "platform/win32_file.h"
#include "platform/win32_module.h"

namespace {

// Serves page requests from mmap and remembers the size of each mapping, because munmap needs a
// length that VirtualFree is not given. One mutex guards both that table and the count of failures
// ordered by tests. An allocation enters its address, a release looks it up and removes it, so the
// table's size is the number of live allocations.
constexpr SIZE_T kPage = 4096;

struct Allocations {
  std::mutex lock;
  std::unordered_map<void*, SIZE_T> sizes;  // address -> mapped bytes
  unsigned failures = 0;
};

// Never deleted, so allocations can still be made and released while the process exits.
Allocations& State() {
  static Allocations* state = new Allocations;
  return *state;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) {
  // The size limit keeps the rounding further down from wrapping past zero.
  if (lpAddress || dwSize == 0 || !(flAllocationType & MEM_COMMIT) ||
      (flAllocationType & ~(MEM_COMMIT | MEM_RESERVE)) || flProtect != PAGE_READWRITE ||
      dwSize > SIZE_MAX - kPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Allocations& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Checked after the parameters, so an invalid request does not use up an ordered failure.
  if (state.failures > 0) {
    --state.failures;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Rounds up to whole pages: 1 byte maps 4096, 4097 bytes map 8192.
  const SIZE_T bytes = (dwSize + kPage - 1) / kPage * kPage;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  state.sizes.emplace(p, bytes);
  return p;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  Allocations& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  const auto it = state.sizes.find(lpAddress);
  // Only a whole allocation can be released, by its exact start address and with size 0.
  if (dwFreeType != MEM_RELEASE || dwSize != 0 || it == state.sizes.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  munmap(it->first, it->second);
  state.sizes.erase(it);
  return TRUE;
}

void platform::testing::FailNextVirtualAlloc() {
  std::lock_guard<std::mutex> guard(State().lock);
  // Calls add up: two of them fail the next two valid requests.
  ++State().failures;
}

std::size_t platform::testing::LiveVirtualAllocations() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().sizes.size();
}
