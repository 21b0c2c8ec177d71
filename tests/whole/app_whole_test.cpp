// The real executable, started headless: it runs, paces, and quits on Escape.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "support/build_folders.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string output;
};

// Runs the program with the given extra environment; its stderr is collected. The display
// variables are cleared first, so that `env` alone decides which display is asked for.
Outcome RunProgramOn(const std::string& exe, const std::string& env) {
  const std::string cmd =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " + env +
      " timeout 60 '" + exe + "' 2>&1";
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

// The same without a window, as every test but the start-up ones runs it.
Outcome RunProgram(const std::string& exe, const std::string& env) {
  return RunProgramOn(exe, "SDL_VIDEODRIVER=dummy " + env);
}

class WholeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/whole-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    exe_ = BuildFolder() + "/bin/halvorinth";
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
  // Exactly one line speaks of the sound, and none comes from the sound library (whose lines
  // start with its name); the program's other start-up lines may stand beside it.
  std::vector<std::string> sound;
  for (size_t start = 0, end; start < r.output.size(); start = end + 1) {
    end = r.output.find('\n', start);
    if (end == std::string::npos) end = r.output.size();
    const std::string line = r.output.substr(start, end - start);
    EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << "a line of the sound library: " << line;
    if (line.rfind("audio: ", 0) == 0) sound.push_back(line);
  }
  ASSERT_EQ(sound.size(), 1u) << r.output;
  EXPECT_EQ(sound[0].rfind("audio: no sound device could be opened (", 0), 0u) << r.output;
  EXPECT_NE(sound[0].find("playing on without sound"), std::string::npos) << r.output;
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
  EXPECT_EQ(r.exitCode, 1);
  // The box's text reaches stderr as UTF-8 (this file's plain literals are Shift-JIS).
  const std::string text(reinterpret_cast<const char*>(u8"2重起動は出来ません"));
  EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
}

// A display number no X server on this machine answers (other programs, a developer's virtual
// display among them, may hold the low numbers).
std::string UnusedDisplay() {
  for (int n = 240;; ++n) {
    const std::string num = std::to_string(n);
    if (!fs::exists("/tmp/.X11-unix/X" + num) && !fs::exists("/tmp/.X" + num + "-lock"))
      return ":" + num;
  }
}

TEST_F(WholeProgram, StartUpWithoutADisplayOrALock) {
  const std::string display = UnusedDisplay();
  const std::string lockName = "halvorinth-mutex-" + std::to_string(getuid()) + "-halvorinth.lock";
  struct Case {
    const char* what;
    std::string env;
    std::function<void()> prepare;
    int exitCode;
    std::vector<std::string> lines;  // each must appear in the output
  } cases[] = {
      {"no display, no request to run without one",
       "",
       nullptr,
       1,
       {"display: no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set",
        "Not started: the window could not be created"}},
      {"a display that cannot be opened",
       "DISPLAY=" + display,
       nullptr,
       1,
       {"display: cannot open the display (DISPLAY=" + display +
            "): the x11 video driver could not connect to it",
        "Not started: the window could not be created"}},
      {"running without a window when asked",
       "SDL_VIDEODRIVER=dummy PLATFORM_TEST_INPUT=5:0x1B",
       nullptr,
       0,
       {"display: running without a window (SDL_VIDEODRIVER=dummy)"}},
      {"a lock that cannot be opened",
       "SDL_VIDEODRIVER=dummy PLATFORM_TEST_CLOSE_AFTER=600",
       [&] { fs::create_directory(fs::path(dir_) / lockName); },
       1,
       {"lock: cannot open " + dir_ + "/" + lockName + ": Is a directory",
        "Not started: the single-instance lock could not be opened"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.prepare) c.prepare();
    const Outcome r = RunProgramOn(exe_, MutexEnv() + " " + c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const std::string& line : c.lines)
      EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    std::error_code ec;
    fs::remove_all(fs::path(dir_) / lockName, ec);
  }
}

TEST_F(WholeProgram, AnotherUsersLockDoesNotStandInTheWay) {
  // Another user's running copy holds its own lock (here: one of another user id, and the
  // name every user shared before), even one this user could not open.
  std::vector<int> held;
  for (const std::string& name :
       {"halvorinth-mutex-" + std::to_string(getuid() + 1) + "-halvorinth.lock",
        std::string("halvorinth-mutex-halvorinth.lock")}) {
    const int fd = open((fs::path(dir_) / name).c_str(), O_RDWR | O_CREAT, 0000);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    held.push_back(fd);
  }
  const Outcome r = RunProgram(exe_, MutexEnv() + " PLATFORM_TEST_INPUT=5:0x1B");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (int fd : held) close(fd);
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
