// Page allocations: whole zero-filled pages, argument checks, release, and the failure control.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/testing/kernel.h"
#include "platform/win32.h"

namespace {

TEST(VirtualMemoryTest, WholeZeroFilledPagesUntilReleased) {
  const size_t live = platform::testing::LiveVirtualAllocations();
  auto* p = static_cast<uint8_t*>(VirtualAlloc(nullptr, 5000, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
  // 5,000 bytes take two pages: the whole second page is there and zero.
  for (size_t i = 0; i < 8192; i += 511) EXPECT_EQ(p[i], 0) << i;
  // The last byte of the second page, 2 * 4096 - 1, must be writable too.
  p[8191] = 0x5A;
  EXPECT_EQ(platform::testing::LiveVirtualAllocations(), live + 1);
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_EQ(platform::testing::LiveVirtualAllocations(), live);
  // The pointer serves only as a key here; its memory must not be read after the release.
  EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)) << "released twice";
}

TEST(VirtualMemoryTest, RefusesWhatItDoesNotDo) {
  int x = 0;
  // Each case departs from a valid request in one argument only, so the refusal can be put down to
  // that argument.
  struct Case {
    const char* what;
    void* address;
    size_t size;
    DWORD type;
    DWORD protect;
  };
  // clang-format off
  const Case cases[] = {
      {"size 0", nullptr, 0, MEM_COMMIT, PAGE_READWRITE},
      {"reserve only", nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
      {"a chosen address", &x, 4096, MEM_COMMIT, PAGE_READWRITE},
      {"read-only pages", nullptr, 4096, MEM_COMMIT, PAGE_READONLY},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Cleared each time, since the case before leaves the same error code behind and would hide a
    // call that sets none.
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(c.address, c.size, c.type, c.protect), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
  }
  void* p = VirtualAlloc(nullptr, 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(p, nullptr);
  // Neither refused release may harm the allocation: the proper one at the end still succeeds.
  EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE)) << "a release names no size";
  EXPECT_FALSE(VirtualFree(&x, 0, MEM_RELEASE)) << "not an allocation";
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemoryTest, TheNextAllocationFailsOnRequest) {
  // The request is used up by one call: the first allocation fails, and the same call repeated
  // succeeds.
  platform::testing::FailNextVirtualAlloc();
  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  void* p = VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  EXPECT_NE(p, nullptr);
  VirtualFree(p, 0, MEM_RELEASE);
}

}  // namespace
