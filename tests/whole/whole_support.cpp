#include "whole_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bullet_kind_colours.h"
#include "support/build_folders.h"

namespace whole {

std::filesystem::path MakeProgramFolder(const std::string& dir, const char* leaveOut) {
  namespace fs = std::filesystem;
  const fs::path home = fs::path(dir) / "game";
  fs::create_directories(home / "screen");
  const fs::path bin = fs::path(BuildFolder()) / "bin";
  for (const auto& e : fs::directory_iterator(bin)) {
    const std::string name = e.path().filename().string();
    if (name == "screen" || name == "halvorinth" || (leaveOut && name == leaveOut)) continue;
    fs::create_symlink(e.path(), home / name);
  }
  fs::copy_file(bin / "halvorinth", home / "halvorinth");
  return home;
}

Picture ReadShot(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  Picture p;
  if (b.size() != 54u + kWidth * kHeight * 3u) return p;
  p.width = kWidth;
  p.height = kHeight;
  p.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* q = &b[54 + (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
      p.pixels[static_cast<size_t>(y) * kWidth + x] = q[0] | q[1] << 8 | q[2] << 16;
    }
  return p;
}

Picture ReadEntry(const std::filesystem::path& archive, const char* entry, bool alpha) {
  const bullet_kinds::Sheet sheet = bullet_kinds::ReadEntryArgb(archive.string(), entry);
  Picture p;
  p.width = sheet.width;
  p.height = sheet.height;
  p.pixels = sheet.argb;
  if (!alpha)
    for (uint32_t& px : p.pixels) px &= 0xFFFFFFu;
  return p;
}

DemoFolder::DemoFolder() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/halvorinth-demo-XXXXXX";
  if (!mkdtemp(pattern)) return;
  const fs::path home = pattern;
  std::error_code ec;
  fs::copy_file(fs::path(BuildFolder()) / "bin" / "halvorinth", home / "halvorinth", ec);
  const std::string mkdata =
      BuildFolder() + "/tools/mkdata/mkdata '" + home.string() + "' > /dev/null 2>&1";
  if (!ec && std::system(mkdata.c_str()) == 0 && fs::create_directories(home / "screen", ec)) {
    home_ = home;
  } else {
    fs::remove_all(home, ec);
  }
}

DemoFolder::~DemoFolder() {
  std::error_code ec;
  if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

int DemoFolder::Run(const std::string& input, const std::string& display) const {
  const std::string video =
      display.empty() ? "SDL_VIDEODRIVER=dummy" : "-u SDL_VIDEODRIVER DISPLAY=" + display;
  const std::string cmd = "cd '" + home_.string() + "' && env " + video +
                          " SDL_AUDIODRIVER=dummy PLATFORM_TEST_VIRTUAL_CLOCK=1 "
                          "HALVORINTH_MUTEX_DIR='" +
                          home_.string() + "' PLATFORM_TEST_INPUT=" + input +
                          " timeout 120 ./halvorinth > output.txt 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DemoFolder::Output() const {
  std::ifstream in(home_ / "output.txt");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

// Starts Xvfb on display `number` (-1: the server picks the lowest free one); the display's name
// once it accepts connections, empty if it did not start.
std::string StartXvfb(int number, const char* screen, const char* withoutExtension, pid_t* pid) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  *pid = fork();
  if (*pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string display = ":" + std::to_string(number);
    std::vector<const char*> args{"Xvfb"};
    if (number >= 0) args.push_back(display.c_str());
    // -noreset: left to itself the server resets each time its last client leaves, and a
    // program connecting during a reset (the tests look at the screen with short-lived clients
    // while the game starts) is turned away.
    for (const char* a :
         {"-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
      args.push_back(a);
    if (withoutExtension) {
      args.push_back("-extension");
      args.push_back(withoutExtension);
    }
    args.push_back(nullptr);
    execv(kXvfb, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  close(fds[1]);
  if (*pid < 0) {
    close(fds[0]);
    return "";
  }
  // The server writes its display number once it accepts connections.
  std::string written;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 20000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    written += c;
  }
  close(fds[0]);
  if (written.empty()) {
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
    *pid = -1;
    return "";
  }
  return ":" + written;
}

}  // namespace

PrivateDisplay::PrivateDisplay(const char* screen, const char* withoutExtension) {
  // A number of its own, away from the low ones that other servers and tests running beside
  // this one take first: a display number just given up by one server and taken by another can
  // lose its socket to the first one's shutdown.
  const int first = 300 + static_cast<int>(getpid() % 600);
  for (int i = 0; i < 8 && name_.empty(); ++i) {
    const int number = first + i * 37;
    const std::string n = std::to_string(number);
    if (access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 ||
        access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0)
      continue;
    name_ = StartXvfb(number, screen, withoutExtension, &pid_);
  }
  if (name_.empty()) name_ = StartXvfb(-1, screen, withoutExtension, &pid_);
}
PrivateDisplay::~PrivateDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace whole
