// The real executable, started headless: it runs, paces, and quits on Escape.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string output;
};

// Runs the program with the given extra environment; its stderr is collected.
Outcome RunProgram(const std::string& exe, const std::string& env) {
  const std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " timeout 60 '" +
                          exe + "' 2>&1";
  Outcome out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.output.append(buf, n);
  const int status = pclose(p);
  out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

class WholeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/whole-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    exe_ = std::string(HALVORINTH_BINARY_DIR) + "/bin/halvorinth";
    ASSERT_TRUE(fs::exists(exe_)) << exe_;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string MutexEnv() const { return "HALVORINTH_MUTEX_DIR=" + dir_; }
  std::string dir_;
  std::string exe_;
};

TEST_F(WholeProgram, QuitsWithZeroOnEscape) {
  const Outcome r = RunProgram(exe_, MutexEnv() + " PLATFORM_TEST_INPUT=20:0x1B");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// A machine without a sound card: the sound library's own complaints stay out of stderr, the
// program says so in one line of its own, plays its frames silently and quits normally.
TEST_F(WholeProgram, WithoutASoundDeviceItSaysSoOnceAndPlaysOn) {
  const Outcome r = RunProgram(exe_, MutexEnv() +
                                         " SDL_AUDIODRIVER=alsa ALSA_CARD=halvorinth_no_such_card"
                                         " PLATFORM_TEST_INPUT=60:0x1B");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  ASSERT_FALSE(r.output.empty());
  EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "more than one line:\n" << r.output;
  EXPECT_EQ(r.output.rfind("audio: no sound device could be opened (", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("playing on without sound"), std::string::npos) << r.output;
}

TEST_F(WholeProgram, CloseButtonEndsItToo) {
  const Outcome r = RunProgram(exe_, MutexEnv() + " PLATFORM_TEST_CLOSE_AFTER=10");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(WholeProgram, SecondInstanceIsRefused) {
  // This test process holds the program's mutex, as a first instance would.
  platform::testing::SetMutexNamespace(dir_.c_str());
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "halvorinth");
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  const Outcome r = RunProgram(exe_, MutexEnv() + " PLATFORM_TEST_CLOSE_AFTER=600");
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  platform::testing::SetMutexNamespace(nullptr);
  EXPECT_EQ(r.exitCode, 0);
  // The box's text reaches stderr as UTF-8 (this file's plain literals are Shift-JIS).
  const std::string text(reinterpret_cast<const char*>(u8"2重起動は出来ません"));
  EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
}

TEST_F(WholeProgram, TooLongAPathEndsLoudly) {
  // A copy of the program in a folder whose path does not fit the engine's 256 bytes.
  fs::path deep = dir_;
  while (deep.string().size() < 300) deep /= "folder_of_some_length";
  fs::create_directories(deep);
  const fs::path copy = deep / "halvorinth";
  fs::copy_file(exe_, copy);
  const Outcome r = RunProgram(copy.string(), MutexEnv() + " PLATFORM_TEST_CLOSE_AFTER=5");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("Error"), std::string::npos) << r.output;
}

TEST_F(WholeProgram, SpaceSavesTheScreenWithoutOverwritingEarlierShots) {
  // A copy of the program in a folder of its own, where an earlier run left screenshot 0.
  const fs::path home = fs::path(dir_) / "game";
  fs::create_directories(home / "screen");
  fs::copy_file(exe_, home / "halvorinth");
  std::ofstream(home / "screen" / "screen0.bmp", std::ios::binary) << "earlier run";
  const Outcome r = RunProgram((home / "halvorinth").string(),
                               MutexEnv() + " PLATFORM_TEST_INPUT=10:0x20,20:0x20,30:0x1B");
  ASSERT_EQ(r.exitCode, 0) << r.output;

  std::ifstream old(home / "screen" / "screen0.bmp", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()),
            "earlier run");
  for (const char* name : {"screen1.bmp", "screen2.bmp"}) {
    std::ifstream in(home / "screen" / name, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 921654u) << name;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[18] | file[19] << 8, 640) << name;  // width
    EXPECT_EQ(file[22] | file[23] << 8, 480) << name;  // height, rows bottom-up
    EXPECT_EQ(file[28], 24) << name;                   // bits a pixel
  }
  EXPECT_FALSE(fs::exists(home / "screen" / "screen3.bmp"));
}

}  // namespace
