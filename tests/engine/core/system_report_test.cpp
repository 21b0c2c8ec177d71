// The start-up machine description, from injected platform answers.
#include "engine/core/system_report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/system_fakes.h"
#include "platform/testing.h"

namespace {

using platform::testing::FakeProcessor;
using platform::testing::FakeVersion;
using system_fakes::Processor;
using system_fakes::Version;

// The injected version, memory, user and processor answers are shared by the process, so they are
// reset both before and after each test. Under the virtual clock the second spent measuring the
// processor is counted by SleptMilliseconds instead of being waited out.
class SystemReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetSystemInfo();
    platform::testing::UseVirtualClock(true);
  }
  void TearDown() override {
    platform::testing::UseVirtualClock(false);
    platform::testing::ResetSystemInfo();
  }
};

TEST_F(SystemReportTest, OperatingSystemLine) {
  const DWORD nt = VER_PLATFORM_WIN32_NT, w9x = VER_PLATFORM_WIN32_WINDOWS;
  // The cases vary product type and suite mask. With 0x400 alone the edition is Web Server, but
  // 0x410 gives plain Server, so an extra bit changes the answer. On the Windows 9x platform the
  // build number holds two halves: 0x040A08AE prints as 1034 (0x040A) and 2222 (0x08AE). There the
  // letter after the space in the service pack text selects OSR2 or SE.
  const struct {
    FakeVersion version;
    const char* line;
  } cases[] = {
      {Version(nt, 5, 1, 2600, "Service Pack 2", VER_NT_WORKSTATION, 0x200),
       "  ■ OS         : WindowsXP - Home Edition / Version 5.1 / ( Build 2600 / Service Pack 2 "
       ")\n"},
      {Version(nt, 5, 1, 2600, "", VER_NT_WORKSTATION, 0x100),
       "  ■ OS         : WindowsXP - Professional / Version 5.1 / ( Build 2600 /  )\n"},
      {Version(nt, 5, 0, 2195, "SP4", VER_NT_SERVER, 0x80),
       "  ■ OS         : Windows2000 - DataCenter Server / Version 5.0 / ( Build 2195 / SP4 )\n"},
      {Version(nt, 4, 0, 1381, "SP6", VER_NT_SERVER, 0x2),
       "  ■ OS         : WindowsNT4 - Advanced Server / Version 4.0 / ( Build 1381 / SP6 )\n"},
      {Version(nt, 5, 0, 2195, "", VER_NT_DOMAIN_CONTROLLER, 0x2),
       "  ■ OS         : Windows2000 - Enterprise Server / Version 5.0 / ( Build 2195 /  )\n"},
      {Version(nt, 5, 0, 2195, "", VER_NT_SERVER, 0x400),
       "  ■ OS         : Windows2000 - Web Server / Version 5.0 / ( Build 2195 /  )\n"},
      {Version(nt, 5, 0, 2195, "", VER_NT_SERVER, 0x410),
       "  ■ OS         : Windows2000 - Server / Version 5.0 / ( Build 2195 /  )\n"},
      {Version(nt, 3, 51, 1057, "", VER_NT_WORKSTATION),
       "  ■ OS         : WindowsNT3.5 - Professional / Version 3.51 / ( Build 1057 /  )\n"},
      {Version(w9x, 4, 0, 0x040003B6, " C"),
       "  ■ OS         : Windows95 - OSR2  / Version 4.0 / ( Build 1024 / 950 )\n"},
      {Version(w9x, 4, 10, 0x040A08AE, " A"),
       "  ■ OS         : Windows98 - SE  / Version 4.10 / ( Build 1034 / 2222 )\n"},
      {Version(w9x, 4, 90, 0x045A0BB8, " "),
       "  ■ OS         : WindowsMe / Version 4.90 / ( Build 1114 / 3000 )\n"},
      {Version(VER_PLATFORM_WIN32s, 1, 30, 159, "x"),
       "  ■ OS         :  / Windows 3.1 ( Build 159 x ) / \n"},
      {Version(3, 5, 0, 1, ""), "  ■ OS         : Windows ( 3 ) / Version 5.0 / \n"},
  };
  for (const auto& c : cases) {
    platform::testing::SetVersionInfo(c.version);
    EXPECT_EQ(vorn_system_report::OSLine(), c.line);
  }

  // Only the basic record: no edition. Neither record: Unknown.
  FakeVersion basic = Version(nt, 5, 1, 2600, "SP1", VER_NT_WORKSTATION, 0x200);
  // The version numbers still come from the basic record, but product type and suite mask are no
  // longer available, so the edition drops out of the line.
  basic.extendedFails = true;
  platform::testing::SetVersionInfo(basic);
  EXPECT_EQ(vorn_system_report::OSLine(),
            "  ■ OS         : WindowsXP / Version 5.1 / ( Build 2600 / SP1 )\n");
  // Added to the failure already set on the same object, so now both queries fail.
  basic.basicFails = true;
  platform::testing::SetVersionInfo(basic);
  EXPECT_EQ(vorn_system_report::OSLine(), "  ■ OS         : Unknown\n");
}

TEST_F(SystemReportTest, MemoryUserAndBootLines) {
  // 1048576 * 3 / 2 is 1572864 bytes, which prints as 1.500MB; the fraction shows that the amount
  // is not cut to whole megabytes.
  platform::testing::SetMemoryStatus(512ull * 1048576, 1048576ull * 3 / 2);
  const std::string lines = vorn_system_report::DirectoryAndMemoryLines();
  // The directory part depends on where the test runs, so the comparison starts at the RAM line
  // and the check below only asks that the text begins with the directory label.
  EXPECT_EQ(lines.substr(lines.find("  ■ RAM")),
            "  ■ RAM        : Total 512.000MB / Free 1.500MB\n");
  EXPECT_EQ(lines.find("  ■ Directory  : "), 0u);

  platform::testing::SetUserName("player");
  EXPECT_EQ(vorn_system_report::UserAndBootLines(),
            "  ■ User Name  : player\n  ■ Boot Mode  : Normal Boot\n");
  // With the name query failing, the user line is left out altogether rather than printed empty.
  platform::testing::SetUserName("", true);
  EXPECT_EQ(vorn_system_report::UserAndBootLines(), "  ■ Boot Mode  : Normal Boot\n");
}

TEST_F(SystemReportTest, ProcessorLines) {
  platform::testing::SetProcessor(Processor(true, true));
  // The counter keeps adding up, so tests compare the difference across a call and not its
  // absolute value.
  const uint64_t slept = platform::testing::SleptMilliseconds();
  // The fake's signature 0x0683 splits into stepping 3, model 8, family 6 and type 0. At 1000000
  // ticks per millisecond, the 1000 ms measured give 1000000000 ticks, hence 1000MHz. MMX2 is off
  // because leaf 0x80000001 exists and sets only the 3DNow bit.
  EXPECT_EQ(vorn_system_report::CPULines(),
            "  ■ CPU        : Test Processor 1000 - GenuineTestX 1000MHz\n"
            "                : Type 0, Family 6, Model 8, Stepping 3\n"
            "                : FPU    ○    : CPUID  ○    : MMX    ○\n"
            "                : MMX2   ×    : SSE    ○    : SSE2   ×\n"
            "                : 3DNow  ○    : E3DNow ×    : CMOV   ○\n"
            "                : FCMOV  ×    : TSC    ○\n");
  EXPECT_EQ(platform::testing::SleptMilliseconds() - slept, 1000u);

  // Without the brand leaves the name is UnKnown; without leaf 0x80000001 MMX2 shows SSE.
  platform::testing::SetProcessor(Processor(false, false));
  const std::string lines = vorn_system_report::CPULines();
  // The vendor is dropped together with the brand, although leaf 0 still answers with it; the
  // clock is measured all the same.
  EXPECT_EQ(lines.substr(0, lines.find('\n') + 1), "  ■ CPU        : UnKnown 1000MHz\n");
  EXPECT_NE(lines.find(": MMX2   ○    : SSE    ○"), std::string::npos);
  EXPECT_NE(lines.find(": 3DNow  ×"), std::string::npos);
}

// The program's work while the clock is measured: on a thread of its own, over by the time the
// lines are back, and only where there is a second to wait out.
std::atomic<int> g_workRuns{0};
// Not atomic itself: the worker writes it before raising g_workRuns, and the test reads it after
// checking that counter, which keeps the two accesses in order.
std::thread::id g_workThread;
// usleep takes real time while the measured second is virtual. The work therefore outlasts the
// measurement, and CPULines has to wait for it before returning.
void SlowWork() {
  usleep(50 * 1000);
  g_workThread = std::this_thread::get_id();
  ++g_workRuns;
}

TEST_F(SystemReportTest, WorkDuringTheMeasurementEndsBeforeTheLinesReturn) {
  vorn_system_report::SetWorkDuringClockMeasurement(SlowWork);
  g_workRuns = 0;
  platform::testing::SetProcessor(Processor(true, true));
  const uint64_t slept = platform::testing::SleptMilliseconds();
  const std::string lines = vorn_system_report::CPULines();
  EXPECT_EQ(g_workRuns, 1);
  // A different thread id shows that the work did not run on the caller's thread.
  EXPECT_NE(g_workThread, std::this_thread::get_id());
  EXPECT_EQ(lines.substr(0, lines.find('\n') + 1),
            "  ■ CPU        : Test Processor 1000 - GenuineTestX 1000MHz\n");
  // The work must not lengthen the measurement: still exactly 1000 virtual milliseconds.
  EXPECT_EQ(platform::testing::SleptMilliseconds() - slept, 1000u);

  // Without CPUID there is no clock measurement to fill, so the count must stay at 1 after the
  // next call.
  FakeProcessor none;
  none.hasCpuId = false;
  platform::testing::SetProcessor(none);
  vorn_system_report::CPULines();
  EXPECT_EQ(g_workRuns, 1);
  // Takes the hook out so that SlowWork does not run in later measurements.
  vorn_system_report::SetWorkDuringClockMeasurement(nullptr);
}

TEST_F(SystemReportTest, ProcessorWithoutCpuidOrCounterDoesNotWait) {
  FakeProcessor none;
  none.hasCpuId = false;
  platform::testing::SetProcessor(none);
  const uint64_t slept = platform::testing::SleptMilliseconds();
  // The lines keep their full layout with zeros and crosses, so a reader of the report finds the
  // same rows on any processor.
  EXPECT_EQ(vorn_system_report::CPULines(),
            "  ■ CPU        : UnKnown 0MHz\n"
            "                : Type 0, Family 0, Model 0, Stepping 0\n"
            "                : FPU    ×    : CPUID  ×    : MMX    ×\n"
            "                : MMX2   ×    : SSE    ×    : SSE2   ×\n"
            "                : 3DNow  ×    : E3DNow ×    : CMOV   ×\n"
            "                : FCMOV  ×    : TSC    ×\n");
  // No virtual time has passed at all: the one-second wait is skipped, not merely shortened.
  EXPECT_EQ(platform::testing::SleptMilliseconds(), slept);
}

TEST_F(SystemReportTest, WithoutALogFileTheClockIsStillMeasured) {
  // Puts the application back to its initial state, in which no log file is open for the two calls
  // below.
  VornApp::ResetState();
  platform::testing::SetProcessor(Processor(true, true));
  const uint64_t slept = platform::testing::SleptMilliseconds();
  VornApp::LogOSInfo();
  VornApp::LogCPUInfo();
  // The two log calls together take one measurement: LogCPUInfo still spends the second even
  // though there is nowhere to write the result.
  EXPECT_EQ(platform::testing::SleptMilliseconds() - slept, 1000u);
}

}  // namespace
