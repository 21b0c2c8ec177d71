// The real executable on a real display: a private X server (Xvfb) of its own. The window comes
// up centred with a 640x480 client, Space saves the screen, Escape ends the program with code 0.
// Full screen on a screen of another shape, with no window manager to carry it out, shows the
// whole picture letterboxed; what reaches the screen is the game's own picture, pixel for pixel,
// also from a server that shares no memory with it.
// A window the focus was taken from and dropped takes it back; a switch to full screen and back
// (the engine's calls, on a platform window in process) reaches the display as one change of
// place each way. Skipped where no Xvfb is installed.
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

#include "platform/win32.h"
#include "platform/win32/window_internal.h"
#include "screen_grab.h"
#include "whole_support.h"
#include "support/build_folders.h"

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
  const std::string exe = BuildFolder() + "/bin/halvorinth";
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

// The program started in `home` on `display` with the key script `input`; once its first
// screenshot is written whole, `onShot` looks at the screen. Returns the exit code (-1: killed
// after a minute) and leaves the program's output in `output`.
template <typename OnShot>
int RunUntilShot(const std::string& display, const fs::path& home, const std::string& input,
                 OnShot onShot, std::string* output) {
  std::ofstream(home / "lsan.supp") << "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n"
                                       "leak:libGLX\nleak:libGL.so\nleak:_dri.so\nleak:libLLVM\n";
  const std::string command = "cd '" + home.string() +
                              "' && env -u SDL_VIDEODRIVER DISPLAY=" + display +
                              " SDL_AUDIODRIVER=dummy HALVORINTH_MUTEX_DIR='" + home.string() +
                              "' LSAN_OPTIONS=suppressions='" + (home / "lsan.supp").string() +
                              "' PLATFORM_TEST_INPUT=" + input + " timeout 50 ./halvorinth >'" +
                              (home / "output.txt").string() + "' 2>&1";
  const pid_t game = fork();
  if (game < 0) return -1;
  if (game == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const fs::path shot = home / "screen" / "screen0.bmp";
  bool looked = false;
  int status = 0;
  bool ended = false;
  const time_t until = time(nullptr) + 60;
  while (!ended && time(nullptr) < until) {
    ended = waitpid(game, &status, WNOHANG) == game;
    std::error_code ec;
    if (!ended && !looked && fs::exists(shot, ec) && fs::file_size(shot, ec) == 921654u) {
      onShot();
      looked = true;
    }
    if (!ended) usleep(20000);
  }
  if (!ended) {
    kill(game, SIGKILL);
    waitpid(game, &status, 0);
  }
  std::ifstream in(home / "output.txt");
  output->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pixel a display pixel shows when a `src`-long span is stretched over `dst` pixels:
// the one under its centre.
int Under(int d, int src, int dst) { return (2 * d + 1) * src / (2 * dst); }

// Decide cuts the first logo short in its fade-in (frame 60); the second logo has faded in by
// frame 112 and stands still for 100 frames, long enough to look at the screen after the shot
// of frame 160 has been written. Escape ends the program later.
constexpr const char* kStillLogoScript = "60:0x5A,160:0x20,240:0x1B";

struct TempHome {
  fs::path path;
  TempHome() {
    char pattern[] = "/tmp/whole-display-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~TempHome() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

TEST(WholeProgramOnADisplay, FullScreenWithoutAWindowManagerShowsTheWholePictureLetterboxed) {
  if (access(whole::kXvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  whole::PrivateDisplay display("1280x720x24");
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  TempHome temp;
  ASSERT_FALSE(temp.path.empty());
  // No config.dat: the game goes full screen as it does by default.
  const fs::path home = whole::MakeProgramFolder(temp.path.string(), "config.dat");

  whole::Picture screen;
  std::string output;
  const int code = RunUntilShot(
      display.Name(), home, kStillLogoScript, [&] { screen = whole::GrabScreen(display.Name()); },
      &output);
  EXPECT_EQ(code, 0) << output;
  const whole::Picture shot = whole::ReadShot(home / "screen" / "screen0.bmp");
  ASSERT_EQ(shot.width, whole::kWidth) << output;
  ASSERT_EQ(screen.width, 1280);
  ASSERT_EQ(screen.height, 720);

  // 640 x 480 fits 720 rows at 960 columns: bars of 160 columns at either side.
  int barPixels = 0, differ = 0, lit = 0;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const uint32_t seen = screen.At(x, y);
      if (x < 160 || x >= 1120) {
        barPixels += seen != 0;
        continue;
      }
      const uint32_t want = shot.At(Under(x - 160, 640, 960), Under(y, 480, 720));
      differ += seen != want;
      lit += want != 0;
    }
  }
  EXPECT_EQ(barPixels, 0) << "the bars at the sides are not black";
  EXPECT_EQ(differ, 0) << "the picture over the full height is not the game's own, scaled";
  EXPECT_GT(lit, 960 * 720 / 4) << "the logo should fill much of the picture";
}

// The windowed game's client area on `display` against its own screenshot of the same frame:
// the pixels that differ (-1 where the shot or the grab is missing), and how many of the shot's
// pixels are lit.
int PixelsOffTheShot(const std::string& display, int* lit) {
  TempHome temp;
  if (temp.path.empty()) return -1;
  const fs::path home = whole::MakeProgramFolder(temp.path.string(), "config.dat");
  WriteWindowedConfig(home / "config.dat");

  whole::Picture screen;
  std::string output;
  const int code = RunUntilShot(
      display, home, kStillLogoScript, [&] { screen = whole::GrabScreen(display); }, &output);
  EXPECT_EQ(code, 0) << output;
  const whole::Picture shot = whole::ReadShot(home / "screen" / "screen0.bmp");
  EXPECT_EQ(shot.width, whole::kWidth) << output;
  EXPECT_EQ(screen.width, 1024);
  if (shot.width != whole::kWidth || screen.width != 1024) return -1;
  // The client area of the centred window (as the test above finds it).
  const int left = 1024 / 2 - 646 / 2 + 3, top = 768 / 2 - 505 / 2 + 22;
  int differ = 0;
  *lit = 0;
  for (int y = 0; y < whole::kHeight; ++y)
    for (int x = 0; x < whole::kWidth; ++x) {
      differ += screen.At(left + x, top + y) != shot.At(x, y);
      *lit += shot.At(x, y) != 0;
    }
  return differ;
}

// The same on a server that shares no memory with its clients: the window is then written
// the slower way, and still shows every pixel.
TEST(WholeProgramOnADisplay, AWindowShowsTheGamesOwnPicturePixelForPixel) {
  if (access(whole::kXvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  for (const char* without : {static_cast<const char*>(nullptr), "MIT-SHM"}) {
    whole::PrivateDisplay display("1024x768x24", without);
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    SCOPED_TRACE(without ? "without MIT-SHM" : "all extensions");
    int lit = 0;
    EXPECT_EQ(PixelsOffTheShot(display.Name(), &lit), 0);
    EXPECT_GT(lit, whole::kWidth * whole::kHeight / 4);
  }
}

// A window of the platform's own on `display`, made in this process: the activation changes its
// window procedure is told of while a passing window of another client takes the focus and
// drops it, and two seconds after ("-" lost, "+" regained).
std::string g_activations;

LRESULT CALLBACK NoteActivation(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATEAPP) g_activations += wParam ? '+' : '-';
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Pump(int milliseconds) {
  for (int i = 0; i < milliseconds / 10; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    usleep(10000);
  }
}

std::string ActivationsAroundAPassingWindow(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  WNDCLASSA wc{};
  wc.lpfnWndProc = NoteActivation;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "focus";
  if (!RegisterClassA(&wc)) return "no class";
  const HWND hwnd = CreateWindowExA(0, "focus", "focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                    320, 240, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return "no window";
  ShowWindow(hwnd, SW_SHOW);
  Pump(500);
  g_activations.clear();
  if (!whole::PassingWindowTakesFocus(display, 100)) return "the passing window had no focus";
  Pump(2000);
  return g_activations;
}

// Runs this program again with only the test `test` of WholeProgramOnADisplay, on a private
// display of its own named in the environment variable `variable`, and gives what it printed.
// False when there is no virtual display to run it on.
bool RunAloneOnAPrivateDisplay(const char* variable, const char* test, std::string* output) {
  if (access(whole::kXvfb, X_OK) != 0) return false;
  whole::PrivateDisplay display;
  if (display.Name().empty()) return false;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    *output = "this program's own path could not be read";
    return true;
  }
  self[length] = 0;
  *output =
      Capture("env -u SDL_VIDEODRIVER " + std::string(variable) + "=" + display.Name() +
              " timeout 60 '" + self + "' --gtest_filter=WholeProgramOnADisplay." + test + " 2>&1");
  return true;
}

// With no window manager, a window of another client that takes the focus and goes away leaves
// it on no window; the program's window, which the engine keeps paused while it is inactive,
// takes it back, as the desktop would activate it.
TEST(WholeProgramOnADisplay, AWindowTakesTheFocusBackWhenAPassingWindowDropsIt) {
  // The window is made in a process of its own (this program again, running this test alone),
  // whose display no other test has brought up.
  if (const char* name = getenv("WHOLE_FOCUS_DISPLAY")) {
    std::printf("activations: [%s]\n", ActivationsAroundAPassingWindow(name).c_str());
    std::fflush(stdout);
    _exit(0);
  }
  std::string output;
  if (!RunAloneOnAPrivateDisplay("WHOLE_FOCUS_DISPLAY",
                                 "AWindowTakesTheFocusBackWhenAPassingWindowDropsIt", &output))
    GTEST_SKIP() << "no Xvfb, or it did not start";
  EXPECT_NE(output.find("activations: [-+]"), std::string::npos)
      << "the window should lose the focus and take it back (- lost, + regained):\n"
      << output;
}

// The engine's switches between windowed and full screen, on a platform window of its 640x480
// client on `display` made in this process: the geometries the X server gave it during each
// (".." between the two).
LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string GeometriesOverModeSwitches(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  whole::GeometryWatch watch(display);
  if (!watch.Open()) return "no watch";
  WNDCLASSA wc{};
  wc.lpfnWndProc = Plain;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "modes";
  if (!RegisterClassA(&wc)) return "no class";
  const DWORD framed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  const HWND hwnd = CreateWindowExA(0, "modes", "modes", framed, 189, 132, 646, 505, nullptr,
                                    nullptr, wc.hInstance, nullptr);
  if (!hwnd) return "no window";
  ShowWindow(hwnd, SW_SHOW);
  Pump(200);
  watch.Changes();
  std::string seen;
  const auto note = [&] {
    for (const std::string& g : watch.Changes()) seen += (seen.empty() ? "" : " ") + g;
  };
  // To full screen: the caption goes, the window takes the whole client size at the corner, and
  // the device covers the display with it.
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_VISIBLE));
  SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  RECT r{};
  GetWindowRect(hwnd, &r);
  if (r.left != 0 || r.top != 0 || r.right != 640 || r.bottom != 480) return "record moved late";
  platform::SetWindowFullscreen(hwnd, true);
  Pump(100);
  note();
  seen += " ..";
  // And back: the device leaves full screen, the caption returns, the window is centred.
  platform::SetWindowFullscreen(hwnd, false);
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_VISIBLE | framed));
  SetWindowPos(hwnd, nullptr, 0, 0, 646, 505, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 189, 132, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  GetWindowRect(hwnd, &r);
  if (r.left != 189 || r.top != 132 || r.right != 835 || r.bottom != 637)
    return "record moved late";
  Pump(100);
  note();
  DestroyWindow(hwnd);
  return seen;
}

// Each change of place of a shown window is a wait for the server to carry it out: the engine's
// several calls of one switch reach the display as a single move (the client's corner goes from
// 192,154 to the screen's, and back). Going full screen, the window also takes the screen's
// size in the same step, so that the server never shows the background where it was.
TEST(WholeProgramOnADisplay, ASwitchOfScreenModeMovesTheWindowOnce) {
  if (const char* name = getenv("WHOLE_MODES_DISPLAY")) {
    std::printf("geometries: [%s]\n", GeometriesOverModeSwitches(name).c_str());
    std::fflush(stdout);
    _exit(0);
  }
  std::string output;
  if (!RunAloneOnAPrivateDisplay("WHOLE_MODES_DISPLAY", "ASwitchOfScreenModeMovesTheWindowOnce",
                                 &output))
    GTEST_SKIP() << "no Xvfb, or it did not start";
  EXPECT_NE(output.find("geometries: [0,0 1024x768 .. 0,0 640x480 192,154 640x480]"),
            std::string::npos)
      << output;
}

}  // namespace
