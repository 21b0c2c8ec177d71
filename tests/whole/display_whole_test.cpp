// The real executable on a real display: a private X server (Xvfb) of its own. The window comes
// up centred with a 640x480 client, Space saves the screen, Escape ends the program with code 0.
// Skipped where no Xvfb is installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "whole_support.h"

namespace {

namespace fs = std::filesystem;

std::string Capture(const std::string& command, int* exitCode = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
};

// The program's window as the X server sees it (xwininfo of x11-utils); false while it has none.
bool FindWindow(const std::string& display, Geometry* g) {
  const std::string tree = Capture("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null");
  // A line such as:  0x200001 "halvorinth": ("halvorinth" "halvorinth")  640x480+192+154  +192+154
  const size_t at = tree.find("\"halvorinth\":");
  if (at == std::string::npos) return false;
  const size_t end = tree.find('\n', at);
  std::istringstream words(tree.substr(at, end == std::string::npos ? end : end - at));
  std::string word;
  bool found = false;
  while (!found && words >> word) {
    if (word.empty() || word[0] < '0' || word[0] > '9') continue;
    char rest = 0;
    found =
        std::sscanf(word.c_str(), "%dx%d%d%d%c", &g->width, &g->height, &g->x, &g->y, &rest) == 4;
  }
  return found;
}

// A config.dat that keeps the game windowed: the record of 72 bytes, all 0, in the scrambled
// form (each byte XOR the low byte of 72 + i, nibbles swapped) after its length word.
void WriteWindowedConfig(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t length = 72;
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>(length >> (8 * i)));
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t v = static_cast<uint8_t>((length + i) & 0xFF);
    out.put(static_cast<char>(static_cast<uint8_t>(v << 4 | v >> 4)));
  }
}

TEST(WholeProgramOnADisplay, OpensACentredWindowSavesAShotAndQuitsOnEscape) {
  if (access(whole::kXvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  whole::PrivateDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb did not start";

  char pattern[] = "/tmp/whole-display-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path home = pattern;
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } removeHome{home};
  const std::string exe = std::string(HALVORINTH_BINARY_DIR) + "/bin/halvorinth";
  fs::copy_file(exe, home / "halvorinth");
  fs::create_directories(home / "screen");
  WriteWindowedConfig(home / "config.dat");
  // Leaks inside the display's system libraries are theirs, not the program's.
  std::ofstream(home / "lsan.supp") << "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n"
                                       "leak:libGLX\nleak:libGL.so\nleak:_dri.so\nleak:libLLVM\n";

  // Space after 60 frames, Escape after 240: about four seconds of a paced 60 fps game.
  const std::string command = "cd '" + home.string() +
                              "' && env -u SDL_VIDEODRIVER DISPLAY=" + display.Name() +
                              " SDL_AUDIODRIVER=dummy HALVORINTH_MUTEX_DIR='" + home.string() +
                              "' LSAN_OPTIONS=suppressions='" + (home / "lsan.supp").string() +
                              "' PLATFORM_TEST_INPUT=60:0x20,240:0x1B timeout 50 ./halvorinth 2>&1";
  const std::string shell = command + " >'" + (home / "output.txt").string() + "'";
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  const bool canLook = system("command -v xwininfo >/dev/null 2>&1") == 0;
  Geometry seen;
  // The outer window of 646 x 505 centred by halves (512 - 323, 384 - 252), its client 3 pixels
  // in from the side and 22 below the top.
  const Geometry centred{1024 / 2 - 646 / 2 + 3, 768 / 2 - 505 / 2 + 22, 640, 480};
  int status = 0;
  bool ended = false;
  const time_t until = time(nullptr) + 60;
  while (!ended && time(nullptr) < until) {
    ended = waitpid(game, &status, WNOHANG) == game;
    Geometry g;
    if (!ended && canLook && FindWindow(display.Name(), &g)) seen = g;
    if (!ended) usleep(50000);
  }
  if (!ended) {
    kill(game, SIGKILL);
    waitpid(game, &status, 0);
  }
  const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(home / "output.txt");
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(exitCode, 0) << output;
  if (canLook) {
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(seen.height, 480);
    EXPECT_EQ(seen.x, centred.x);
    EXPECT_EQ(seen.y, centred.y);
  }
  const fs::path shot = home / "screen" / "screen0.bmp";
  ASSERT_TRUE(fs::exists(shot)) << output;
  EXPECT_EQ(fs::file_size(shot), 921654u);
}

}  // namespace
