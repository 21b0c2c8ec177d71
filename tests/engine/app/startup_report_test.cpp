// The system report as start-up writes it into the log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app_program.h"
#include "engine/core/app.h"
#include "engine/core/system_fakes.h"
#include "platform/testing.h"

namespace {

using system_fakes::Processor;
using system_fakes::Version;

// Start-up writes the whole report, in its order, to the log file set by the configuration.
class SystemReportStartUpTest : public app_program::AppTest {};

// The configuration callback names the log file before start-up proper begins, so the report goes
// into it from its first line.
TEST_F(SystemReportStartUpTest, LogsTheWholeReportInOrder) {
  // The fixture does not make this call itself, so the test resets the faked system data before
  // use and again after Main, to keep it from leaking into other tests.
  platform::testing::ResetSystemInfo();
  const std::string logName = "reporttest_" + std::to_string(getpid()) + ".log";
  app_program::configure = [&] {
    VornApp::SetApplicationName("apptest");
    VornApp::SetLogFile(logName.c_str());
  };
  platform::testing::SetVersionInfo(
      Version(VER_PLATFORM_WIN32_NT, 5, 1, 2600, "SP2", VER_NT_WORKSTATION, 0x200));
  platform::testing::SetMemoryStatus(256ull * 1048576, 64ull * 1048576);
  platform::testing::SetUserName("tester");
  platform::testing::SetProcessor(Processor(true, true));
  VornApp::Main(GetModuleHandleA(nullptr));
  platform::testing::ResetSystemInfo();

  // On Linux this link leads to the running executable, and the log is written beside it.
  const std::string path =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/" + logName;
  std::ifstream in(path, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the checks, so a failing assertion leaves no file behind.
  std::remove(path.c_str());
  const char* const order[] = {
      "SystemInfomarion",
      "  ■ Directory  : ",
      "  ■ RAM        : Total 256.000MB / Free 64.000MB",
      "  ■ OS         : WindowsXP - Home Edition / Version 5.1 / ( Build 2600 / SP2 )",
      "  ■ User Name  : tester",
      "  ■ Boot Mode  : Normal Boot",
      "  ■ CPU        : Test Processor 1000 - GenuineTestX 1000MHz",
      "                : FCMOV  ×    : TSC    ○",
      "Initialize MultiMediaTimer"};
  // Each search starts behind the previous match. A line that is present but too early is thus not
  // found, while other text between the expected lines is allowed.
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + std::strlen(line);
  }
}

}  // namespace
