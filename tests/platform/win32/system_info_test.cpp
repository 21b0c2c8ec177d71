// Machine facts: record sizes, buffer rules, the machine's own answers and their injection.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// The injected answers belong to the whole process, so they are dropped before and after each
// test; a fake left behind would otherwise answer the next one.
class SystemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::ResetSystemInfo(); }
  void TearDown() override { platform::testing::ResetSystemInfo(); }
};

TEST_F(SystemInfoTest, VersionRecordIsChosenBySize) {
  OSVERSIONINFOEXA ex{};
  // Both record layouts go through one pointer type, so this field is what tells the call which
  // one it was given. It has to be set before the call.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

  // The basic record never gets the extended fields written past its end.
  struct {
    OSVERSIONINFOA info;
    unsigned char guard[8];
  } basic;
  // The fill covers the guard as well, so a write past the basic record shows as a byte that is no
  // longer 0xCC.
  std::memset(&basic, 0xCC, sizeof basic);
  basic.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  ASSERT_TRUE(GetVersionExA(&basic.info));
  EXPECT_EQ(basic.info.dwMajorVersion, ex.dwMajorVersion);
  for (unsigned char g : basic.guard) EXPECT_EQ(g, 0xCC);

  OSVERSIONINFOA wrong{};
  // 12 is the size of neither record.
  wrong.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // The fake refuses the extended form only: ex still carries its size from above and fails, while
  // the basic record is filled with major version 4.
  platform::testing::FakeVersion fake;
  fake.info.dwMajorVersion = 4;
  fake.info.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  fake.extendedFails = true;
  platform::testing::SetVersionInfo(fake);
  EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  ASSERT_TRUE(GetVersionExA(&basic.info));
  EXPECT_EQ(basic.info.dwMajorVersion, 4u);
  EXPECT_EQ(basic.info.dwOSVersionInfoSize, sizeof(OSVERSIONINFOA));
}

TEST_F(SystemInfoTest, MemoryFromTheKernelAndInjected) {
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  EXPECT_GT(status.dwTotalPhys, 0u);
  EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);

  platform::testing::SetMemoryStatus(8ull << 30, 2ull << 30);
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof ex;
  ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
  EXPECT_EQ(ex.ullTotalPhys, 8ull << 30);
  EXPECT_EQ(ex.ullAvailPhys, 2ull << 30);
  // 2 of 8 GiB are free, so 6 / 8 = 75 percent is in use.
  EXPECT_EQ(ex.dwMemoryLoad, 75u);
  ex.dwLength = 4;
  EXPECT_FALSE(GlobalMemoryStatusEx(&ex));
}

TEST_F(SystemInfoTest, UserNameBufferRules) {
  platform::testing::SetUserName("player1");
  char name[16];
  // "player1" needs 7 characters and a terminator. The refused call stores that 8 in size, which
  // is then exactly enough for the second call.
  DWORD size = 4;
  EXPECT_FALSE(GetUserNameA(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 8u);
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_STREQ(name, "player1");
  EXPECT_EQ(size, 8u);

  platform::testing::SetUserName("", true);
  // The buffer has its full 16 bytes again, so the refusal comes from the injected answer and not
  // from the size.
  size = sizeof name;
  EXPECT_FALSE(GetUserNameA(name, &size));

  platform::testing::ResetSystemInfo();
  size = sizeof name;
  char big[512];
  size = sizeof big;
  // The machine itself may have no name to give, so a failure is accepted here; on success the
  // size counts the terminator.
  if (GetUserNameA(big, &size)) {
    EXPECT_EQ(size, std::strlen(big) + 1);
  }
}

TEST_F(SystemInfoTest, ProcessorInjection) {
  platform::testing::FakeProcessor p;
  p.leaves[0] = {1, 0x11, 0x22, 0x33};
  p.ticksPerMillisecond = 2000;
  platform::testing::SetProcessor(p);
  platform::testing::UseVirtualClock(true);
  uint32_t r[4];
  platform::CpuId(0, r);
  EXPECT_EQ(r[1], 0x11u);
  EXPECT_EQ(r[3], 0x33u);
  // A leaf that the fake does not list reads as four zeros.
  platform::CpuId(7, r);
  EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0u);
  EXPECT_TRUE(platform::HasCpuId());
  const uint64_t before = platform::ReadTimeStampCounter();
  Sleep(1000);
  // 1000 virtual milliseconds at 2000 ticks each. An exact comparison works only because the
  // virtual clock stands still between the calls.
  EXPECT_EQ(platform::ReadTimeStampCounter() - before, 2000000u);
  platform::testing::UseVirtualClock(false);

#if defined(__x86_64__) || defined(__i386__)
  // Drops the fake, so that the real processor answers from here on.
  platform::testing::ResetSystemInfo();
  ASSERT_TRUE(platform::HasCpuId());
  platform::CpuId(0, r);
  EXPECT_GE(r[0], 1u);  // the highest standard leaf
  EXPECT_NE(r[1], 0u);  // vendor text
#endif
}

}  // namespace
