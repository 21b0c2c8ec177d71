/*
 * Checks that the Win32 time calls and the C runtime's time() agree on one clock, either virtual
 * or the machine's own. The virtual clock starts at zero on 2000-01-01 and moves by explicit
 * advances and by Sleep, so its readings are compared exactly. The real clock is held to lower
 * bounds and small tolerances. The last two tests work as a pair: the parent starts this same
 * program again with an environment variable set, and the child checks which clock it woke up on.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// Switching on starts the clock over, so each test begins at zero. Switching off afterwards
// matters to RealClock, which asserts that the virtual clock is not in use.
class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::UseVirtualClock(true); }
  void TearDown() override { platform::testing::UseVirtualClock(false); }
};

TEST_F(VirtualClock, EveryTimeFunctionReadsTheVirtualClock) {
  LARGE_INTEGER frequency, count;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10000000);
  EXPECT_EQ(timeGetTime(), 0u);
  platform::testing::AdvanceClock(1500);
  EXPECT_EQ(timeGetTime(), 1500u);
  EXPECT_EQ(GetTickCount(), 1500u);
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  // At 10,000,000 counts a second a millisecond is 10,000 counts, so 1500 ms give 15,000,000.
  EXPECT_EQ(count.QuadPart, 15000000);
  // One nanosecond short of the next millisecond.
  platform::testing::AdvanceClockNanoseconds(999999);
  EXPECT_EQ(timeGetTime(), 1500u);  // milliseconds are whole
}

TEST_F(VirtualClock, SleepAdvancesTheClockInsteadOfWaiting) {
  Sleep(16);
  // A sleep of zero adds nothing: 16 + 0 + 17 = 33.
  Sleep(0);
  Sleep(17);
  EXPECT_EQ(timeGetTime(), 33u);
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 33u);
  // Switching on again starts over.
  platform::testing::UseVirtualClock(true);
  EXPECT_EQ(timeGetTime(), 0u);
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 0u);
}

TEST_F(VirtualClock, TimeGetTimeWrapsAt32Bits) {
  // 2^32 milliseconds less one, in nanoseconds: the last reading that fits 32 bits. Five more make
  // 2^32 + 4, which reads as 4.
  platform::testing::AdvanceClockNanoseconds((1ull << 32) * 1000000ull - 1000000ull);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFFu);
  platform::testing::AdvanceClock(5);
  EXPECT_EQ(timeGetTime(), 4u);
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  EXPECT_GT(count.QuadPart,
            static_cast<LONGLONG>(0xFFFFFFFFull) * 10000);  // the counter does not wrap
}

TEST_F(VirtualClock, LocalTimeFollowsTheVirtualDate) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2000);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wDayOfWeek, 6);  // Saturday
  // The third field is the weekday and the fourth the day, so this is 2003-12-31 23:59:59.900. The
  // weekday given, 0, does not fit that Wednesday; the 4 read back below shows that it is worked
  // out from the date.
  SYSTEMTIME set{
      2003, 12, 0, 31, 23, 59, 59, 900,
  };
  platform::testing::SetVirtualLocalTime(set);
  // 900 + 150 ms carries through second, minute, hour, day, month and year and leaves 50 ms.
  Sleep(150);
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2004);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wDayOfWeek, 4);  // Thursday
  EXPECT_EQ(t.wHour, 0);
  EXPECT_EQ(t.wMinute, 0);
  EXPECT_EQ(t.wSecond, 0);
  EXPECT_EQ(t.wMilliseconds, 50);
}

// Seeds taken with time() must follow the test's clock, or a seeded run differs every time.
TEST_F(VirtualClock, TimeOfTheRuntimeCountsSecondsOfTheVirtualDate) {
  // The virtual local date is counted as if it were UTC, so the expected seconds do not depend on
  // the machine's time zone.
  EXPECT_EQ(time(nullptr), static_cast<time_t>(946684800));  // 2000-01-01 00:00:00
  // 2999 ms are two whole seconds; the rest is cut off, not rounded.
  platform::testing::AdvanceClock(2999);
  time_t stored = 0;
  EXPECT_EQ(time(&stored), static_cast<time_t>(946684802));
  EXPECT_EQ(stored, static_cast<time_t>(946684802));
  SYSTEMTIME set{2004, 2, 0, 29, 12, 0, 0, 0};
  platform::testing::SetVirtualLocalTime(set);
  Sleep(1000);
  // The qualified name has to reach the virtual clock just as the plain time() above does.
  EXPECT_EQ(std::time(nullptr), static_cast<time_t>(1078056001));  // 2004-02-29 12:00:01
}

TEST(RealClock, RunsForwardAndSleepWaits) {
  ASSERT_FALSE(platform::testing::IsVirtualClock());
  EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  LARGE_INTEGER a, b;
  QueryPerformanceCounter(&a);
  DWORD start = timeGetTime();
  Sleep(20);
  QueryPerformanceCounter(&b);
  // Both limits stand for 19 ms, one less than asked for. There is no upper limit, because a busy
  // machine may wake the thread late.
  EXPECT_GE(timeGetTime() - start, 19u);
  EXPECT_GE(b.QuadPart - a.QuadPart, 190000);
  EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  timespec wall;
  clock_gettime(CLOCK_REALTIME, &wall);
  // The two clocks are read one after the other, and a second may begin in between, so a
  // difference of one is allowed.
  EXPECT_LE(std::abs(static_cast<long long>(time(nullptr) - wall.tv_sec)), 1);
  SYSTEMTIME t;
  GetLocalTime(&t);
  EXPECT_GE(t.wYear, 2020);
  EXPECT_GE(t.wMonth, 1);
  EXPECT_LE(t.wMonth, 12);
}

// The environment switch is read before main: this test re-runs its own program with the
// variable set and a filter naming the check below, which only runs in that child.
TEST(ClockFromEnvironment, ProgramStartsOnTheVirtualClock) {
  if (std::getenv("PLATFORM_TEST_VIRTUAL_CLOCK")) GTEST_SKIP() << "runs in the parent only";
  // The path holds this process's number because popen runs a shell, where /proc/self would name
  // another program. Error output is joined in, so a failure message shows all the child wrote.
  const std::string command = "PLATFORM_TEST_VIRTUAL_CLOCK=1 /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=ClockFromEnvironmentChild.* 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  EXPECT_EQ(pclose(pipe), 0) << output;
  // The exit status alone is not enough: a child whose only test was skipped also ends with 0, but
  // does not report one passed test.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// A plain test and not one on the VirtualClock fixture, whose SetUp would switch the clock on and
// hide how the program started.
TEST(ClockFromEnvironmentChild, SeesTheVirtualClockBeforeAnyTestSwitchesIt) {
  if (!std::getenv("PLATFORM_TEST_VIRTUAL_CLOCK")) GTEST_SKIP() << "runs in the child only";
  EXPECT_TRUE(platform::testing::IsVirtualClock());
  EXPECT_EQ(time(nullptr), static_cast<time_t>(946684800));  // the default virtual date
  const DWORD before = timeGetTime();
  Sleep(5000);  // returns at once, five virtual seconds later
  EXPECT_EQ(timeGetTime() - before, 5000u);
}

}  // namespace
