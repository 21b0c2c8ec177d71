// The desktop services of VornSystem against fake desktop programs: the test makes PATH a
// folder of its own holding its `zenity`, `kdialog` or `xdg-open`; each records its arguments
// and working folder and answers what the case says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/system.h"
#include "platform/win32.h"
#include "platform/win32_shell.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string when getcwd fails, so a lost working folder shows up as a mismatch in the
// comparisons below.
std::string Cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// The engine's tests compile their narrow literals as Shift-JIS; what the programs receive is
// UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Records its arguments (one a line) and working folder beside itself, prints "answer" and
// ends with the status in "status" (0 without one). Shell built-ins only: PATH holds nothing
// else.
constexpr char kFakeProgram[] =
    "#!/bin/sh\n"
    "d=\"${0%/*}\"; n=\"${0##*/}\"\n"
    ": > \"$d/$n.args\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/$n.args\"; done\n"
    "pwd > \"$d/$n.cwd\"\n"
    "if [ -f \"$d/answer\" ]; then while IFS= read -r l; do printf '%s\\n' \"$l\"; done "
    "< \"$d/answer\"; fi\n"
    "s=0; if [ -f \"$d/status\" ]; then read s < \"$d/status\"; fi\n"
    ": > \"$d/$n.done\"\n"
    "exit \"$s\"\n";

// Gives each test a fresh folder whose bin subfolder is the whole PATH, so a desktop program can
// be found there only if the test has installed it. PATH and the working folder belong to the
// whole process, which is why both are saved in SetUp and put back in TearDown.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and pattern
    // holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "halvorinth-desktop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    bin_ = dir_ + "/bin";
    fs::create_directories(bin_);
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change of the variable.
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", bin_.c_str(), 1);
    // readlink writes no terminating NUL, so the string is built from the returned length. The
    // folder of the test executable is what the dialogs are expected to start in and to make
    // current.
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exeFolder_ = n > 0 ? fs::path(std::string(exe, n)).parent_path().string() : ".";
    cwd_ = Cwd();
  }
  void TearDown() override {
    // Leaves the temporary folder before it is removed, since a test may have made it the current
    // one.
    EXPECT_EQ(chdir(cwd_.c_str()), 0);
    setenv("PATH", oldPath_.c_str(), 1);
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Writes the same script under any name; the script works out its record files from its own
  // path, so zenity writes zenity.args and kdialog writes kdialog.args. The temporary stream is
  // closed at the end of its statement, so the script is complete before it can be run.
  void Install(const std::string& name) const {
    const std::string file = bin_ + "/" + name;
    std::ofstream(file) << kFakeProgram;
    fs::permissions(file, fs::perms::owner_all);
  }
  // The two files are shared by all fakes in bin and stay until overwritten. Set them before the
  // call that starts the program; Forget does not clear them.
  void Answer(const std::string& text, int status) const {
    std::ofstream(bin_ + "/answer") << text << "\n";
    std::ofstream(bin_ + "/status") << status << "\n";
  }
  // Waits (10 s at most) for a program that runs on its own to have written the file.
  static bool WaitFor(const std::string& file) {
    // 2000 rounds of 5 ms make the 10 seconds. The file is looked for before each sleep, so one
    // that is already there costs no delay.
    for (int i = 0; i < 2000 && !fs::exists(file); ++i) usleep(5000);
    return fs::exists(file);
  }
  // What the program in `folder` recorded.
  std::vector<std::string> Args(const std::string& name, std::string folder = "") const {
    if (folder.empty()) folder = bin_;
    // The script creates the .done file last, so once it exists the argument list is complete. On
    // a timeout the test is marked failed, but the lines found so far are still returned.
    EXPECT_TRUE(WaitFor(folder + "/" + name + ".done")) << name << " did not run";
    std::ifstream in(folder + "/" + name + ".args");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A file that can't be opened reads as an empty string.
  std::string Read(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Looks once without waiting, so a false result means something only after the program has had
  // time to finish.
  bool Ran(const std::string& name) const { return fs::exists(bin_ + "/" + name + ".done"); }
  // Must be called between two runs of the same program, otherwise the old .done file would
  // satisfy Args at once and it could read stale arguments.
  void Forget(const std::string& name) const {
    fs::remove(bin_ + "/" + name + ".args");
    fs::remove(bin_ + "/" + name + ".done");
  }

  std::string dir_, bin_, oldPath_, exeFolder_, cwd_;
};

TEST_F(DesktopTest, DialogsRunZenityAndAnswerWhatItChose) {
  Install("zenity");
  Install("kdialog");  // zenity comes first
  // Pairs of description and patterns, each ended by a NUL; the literal's own NUL supplies the
  // second one that closes the list. Only the first pair is expected on the command line, with the
  // semicolon between its patterns turned into a space.
  const char filter[] = "Data (*.dat)\0*.dat;*.bin\0All\0*.*\0";
  char out[MAX_PATH];
  uint32_t b = 7, g = 7, r = 7;
  struct Case {
    const char* what;
    std::function<uint32_t()> call;
    std::string answer;
    std::vector<std::string> args;
    std::string chosen;  // what lands in out
    bool backHome;       // the program's folder is current afterwards
  };
  // The dialog must be pointed at the executable's folder although the test calls it from dir_.
  // The trailing slash makes the path name a folder, not a file to preselect.
  const std::string start = "--filename=" + exeFolder_ + "/";
  // The lambdas capture out, b, g and r by reference, so all cases write to the same variables and
  // the colour checks after the loop see what the last case left.
  const std::vector<Case> cases = {
      {"open",
       [&] { return VornSystem::OpenFileDialog(out, "Load", filter, "dat"); },
       "/data/save 1.dat",
       {"--file-selection", "--title=Load", start, "--file-filter=Data (*.dat) | *.dat *.bin"},
       "\\data\\save 1.dat",
       true},
      {"save, the default extension added",
       [&] { return VornSystem::SaveFileDialog(out, "Keep", filter, "dat"); },
       "/data/new",
       {"--file-selection", "--save", "--confirm-overwrite", "--title=Keep", start,
        "--file-filter=Data (*.dat) | *.dat *.bin"},
       "\\data\\new.dat",
       true},
      {"folder, with a trailing backslash",
       [&] { return VornSystem::SelectFolder(out); },
       "/data/pictures",
       {"--file-selection", "--directory", Utf8(u8"--title=ディレクトリ指定")},
       "\\data\\pictures\\",
       true},
      {"colour",
       [&] { return VornSystem::ChooseColor(&b, &g, &r); },
       "rgb(10,20,30)",
       {"--color-selection"},
       "",
       false},
  };
  // Each case runs twice with the same printed answer, first with status 0 and then with 1, so a
  // cancelled dialog must be recognised by its exit status and not by missing output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer(c.answer, 0);
    // Starts away from the executable's folder. Only then does the later check show that the file
    // dialogs changed the folder and that ChooseColor left it alone.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    out[0] = '\0';
    EXPECT_EQ(c.call(), 1u);
    EXPECT_EQ(Args("zenity"), c.args);
    EXPECT_FALSE(Ran("kdialog"));
    if (!c.chosen.empty()) {
      EXPECT_STREQ(out, c.chosen.c_str());
    }
    // The file and folder dialogs leave the program's folder current.
    EXPECT_EQ(Cwd(), c.backHome ? exeFolder_ : dir_);
    Forget("zenity");
    // Cancelled: the program ends with status 1.
    Answer(c.answer, 1);
    EXPECT_EQ(c.call(), 0u);
    Forget("zenity");
  }
  // The answer lists red first while ChooseColor takes blue, green, red: rgb(10,20,30) must give b
  // 30, g 20 and r 10.
  EXPECT_EQ(b, 30u);
  EXPECT_EQ(g, 20u);
  EXPECT_EQ(r, 10u);
  // An older zenity answers colours as #rrggbb.
  Answer("#0a141e", 0);
  // Cleared because #0a141e is the same colour as before (0x0A is 10, 0x14 is 20, 0x1E is 30), so
  // old values would pass unnoticed.
  b = g = r = 0;
  EXPECT_EQ(VornSystem::ChooseColor(&b, &g, &r), 1u);
  EXPECT_EQ(b, 0x1Eu);
  EXPECT_EQ(g, 0x14u);
  EXPECT_EQ(r, 0x0Au);
}

TEST_F(DesktopTest, DialogsFallBackToKdialogAndAreCancelledWithoutEither) {
  Install("kdialog");
  const char filter[] = "Data (*.dat)\0*.dat;*.bin\0";
  char out[MAX_PATH] = "";
  Answer("/data/save.dat", 0);
  EXPECT_EQ(VornSystem::OpenFileDialog(out, "Load", filter, "dat"), 1u);
  // kdialog takes the start folder as a plain argument and wants the patterns before the
  // description, the reverse of zenity's order.
  EXPECT_EQ(Args("kdialog"),
            (std::vector<std::string>{"--title", "Load", "--getopenfilename", exeFolder_ + "/",
                                      "*.dat *.bin|Data (*.dat)"}));
  EXPECT_STREQ(out, "\\data\\save.dat");
  Forget("kdialog");
  Answer("#102030", 0);
  uint32_t b = 0, g = 0, r = 0;
  EXPECT_EQ(VornSystem::ChooseColor(&b, &g, &r), 1u);
  EXPECT_EQ(Args("kdialog"), (std::vector<std::string>{"--getcolor"}));
  EXPECT_EQ(r, 0x10u);
  EXPECT_EQ(b, 0x30u);

  // No dialog program at all: everything is cancelled and nothing changes.
  fs::remove(bin_ + "/kdialog");
  std::strcpy(out, "kept");
  b = g = r = 7;
  EXPECT_EQ(VornSystem::SelectFolder(out), 0u);
  EXPECT_EQ(VornSystem::OpenFileDialog(out, "t", filter, "dat"), 0u);
  EXPECT_EQ(VornSystem::SaveFileDialog(out, "t", filter, "dat"), 0u);
  EXPECT_EQ(VornSystem::ChooseColor(&b, &g, &r), 0u);
  // 7 + 7 + 7: the cancelled call has left the three components as they were.
  EXPECT_EQ(b + g + r, 21u);
}

TEST_F(DesktopTest, DocumentsOpenWithTheDesktopOpenerAndProgramsStartInTheirFolder) {
  Install("xdg-open");
  // The space in the name shows that the path reaches the opener as one argument.
  const std::string doc = dir_ + "/read me.txt";
  std::ofstream(doc) << "text";
  VornSystem::OpenDocument(doc.c_str());
  EXPECT_EQ(Args("xdg-open"), (std::vector<std::string>{doc}));
  Forget("xdg-open");
  VornSystem::OpenDocument((dir_ + "/missing.txt").c_str());
  // A program that must not start can't be waited for, so a wrongly started one gets 50 ms to
  // leave its .done file.
  usleep(50000);
  EXPECT_FALSE(Ran("xdg-open"));

  // The program is our fake under another name, in a folder of its own.
  const std::string tools = dir_ + "/tools";
  fs::create_directories(tools);
  std::ofstream(tools + "/prog") << kFakeProgram;
  fs::permissions(tools + "/prog", fs::perms::owner_all);
  EXPECT_EQ(VornSystem::RunProgram((tools + "/").c_str(), "prog"), 1u);
  EXPECT_EQ(Args("prog", tools).size(), 0u);  // ran with no arguments
  // The script writes .cwd before .done, so the Args call above has already waited for this file.
  // The line break comes from pwd.
  EXPECT_EQ(Read(tools + "/prog.cwd"), tools + "\n");
  EXPECT_EQ(VornSystem::RunProgram((tools + "/").c_str(), "none"), 0u);
}

TEST_F(DesktopTest, ShortcutsAreLaunchersAndTheDesktopFolderFollowsUserDirs) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));  // S_FALSE when an earlier test entered
  const std::string link = dir_ + "/game.desktop";
  EXPECT_EQ(VornSystem::CreateShortcut(link.c_str(), "The game", "/opt/game/run me"), 1u);
  // Compares the whole file, which fixes the order of the entries and the quotes around the
  // target, needed because its path holds a space.
  EXPECT_EQ(Read(link),
            "[Desktop Entry]\nType=Application\nName=The game\nComment=The game\n"
            "Exec=\"/opt/game/run me\"\n");
  EXPECT_EQ(VornSystem::CreateShortcut((dir_ + "/no/such/folder/x.desktop").c_str(), "d", "t"), 0u);
  CoUninitialize();

  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Copied before the setenv calls below; afterwards config serves only to tell whether the
  // variable was set.
  const std::string oldHome = home ? home : "", oldConfig = config ? config : "";
  setenv("HOME", (dir_ + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  char out[MAX_PATH] = "";
  // No user-dirs file: ~/Desktop.
  EXPECT_EQ(VornSystem::GetDesktopFolder(out), 1u);
  std::string expected = dir_ + "/home/Desktop";
  // The engine hands out paths with backslashes, so the expected path is converted as well. The
  // folder itself is not created, so success does not depend on its existence.
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_STREQ(out, expected.c_str());
  fs::create_directories(dir_ + "/config");
  // A comment and another entry precede the wanted one, so the reader has to pick the line by its
  // key and replace $HOME with the test's own home.
  std::ofstream(dir_ + "/config/user-dirs.dirs")
      << "# written by the desktop\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
      << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  EXPECT_EQ(VornSystem::GetDesktopFolder(out), 1u);
  expected = dir_ + "/home/Schreibtisch";
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_STREQ(out, expected.c_str());
  setenv("HOME", oldHome.c_str(), 1);
  // A variable that was not set before must be unset again, as an empty value is a different
  // state.
  if (config)
    setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// Reads one value of the desktop key. Failures come back as bracketed words, so a failed
// comparison tells a missing key, a missing value and a wrong type apart.
std::string Setting(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return "(no key)";
  char value[MAX_PATH] = "";
  // size goes in as the capacity of the buffer in bytes and is overwritten with the length of the
  // data.
  DWORD type = 0, size = sizeof value;
  const LONG found =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (found != ERROR_SUCCESS) return "(none)";
  return type == REG_SZ ? value : "(not text)";
}

TEST(VornSystemDesktop, WallpaperGoesIntoTheSettingsStoreWithItsStyle) {
  struct Case {
    int32_t style;
    const char* tile;
    const char* wallpaperStyle;
  };
  // Style 3 sets neither: the values of the case before stay.
  const Case cases[] = {{0, "0", "0"}, {1, "1", "0"}, {2, "0", "2"}, {3, "0", "2"}};
  // The order of the cases matters: style 3 expects the 0 and 2 that style 2 has just stored.
  for (const Case& c : cases) {
    const std::string path = "pictures\\wall" + std::to_string(c.style) + ".bmp";
    EXPECT_EQ(VornSystem::SetWallpaper(path.c_str(), c.style, 1), 1u);
    EXPECT_EQ(Setting("Wallpaper"), path) << c.style;
    EXPECT_EQ(Setting("TileWallpaper"), c.tile) << c.style;
    EXPECT_EQ(Setting("WallpaperStyle"), c.wallpaperStyle) << c.style;
  }
  EXPECT_EQ(VornSystem::SetWallpaper("sky.bmp", 1, 0), 1u);
  EXPECT_EQ(Setting("Wallpaper"), "sky.bmp");
}

TEST(VornSystemDesktop, ImeSwitchTurnsTextInputOnAndOff) {
  VornSystem::EnableIme(0);
  EXPECT_EQ(WINNLSGetEnableStatus(nullptr), FALSE);
  VornSystem::EnableIme(1);
  EXPECT_EQ(WINNLSGetEnableStatus(nullptr), TRUE);
  // Starts non-empty so that the empty result proves the call wrote to the buffer.
  char buf[8] = "x";
  VornSystem::GetWindowsFolder(buf);
  EXPECT_STREQ(buf, "");
}

}  // namespace
