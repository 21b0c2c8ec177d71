// The real executable from the logo through a story game's first stage to the ranking view and
// out, driven by a key script on the virtual clock in a folder of its own with the demo data
// written there: headless, and once more on a display of its own. Each screen is saved with Space
// and shows its own picture's colour; the program ends with code 0 and leaves the formation it
// started the run with in its progress file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "whole_support.h"

namespace {

namespace fs = std::filesystem;

// Frames (from the program's start) of each press, as the in-process flows time them: Space on
// the standing logo, decide twice; Space on the title, start, easy; Space on formation select,
// decide, decide, the first slot's part one on, decide; Space half a second into the movie,
// decide at a second; Space a second into stage 1, F2, decide on the pause panel's quit; left
// twice to the ranking item, decide; Space on the ranking view, cancel; left to quit, decide.
constexpr const char* kScript =
    "53:0x20,57:0x5A,111:0x5A,216:0x20,220:0x5A,224:0x5A,329:0x20,333:0x5A,337:0x5A,341:0x27,"
    "345:0x5A,429:0x20,459:0x5A,523:0x20,527:0x71,580:0x5A,685:0x25,689:0x25,693:0x5A,"
    "798:0x20,802:0x58,907:0x25,911:0x5A";

int Share(const whole::Picture& p, uint32_t colour) {
  size_t n = 0;
  for (uint32_t px : p.pixels) n += px == colour;
  return p.pixels.empty() ? 0 : static_cast<int>(100 * n / p.pixels.size());
}

// The mean of red minus blue over rows y0 .. y1 - 1: the movie's sky is blue at the top and
// turns to a warm brown toward the bottom.
int Warmth(const whole::Picture& p, int y0, int y1) {
  long sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t px = p.At(x, y);
      sum += static_cast<int>(px >> 16 & 0xFF) - static_cast<int>(px & 0xFF);
    }
  return static_cast<int>(sum / (static_cast<long>(y1 - y0) * p.width));
}

// The screens saved with Space, in order, and what each one's picture is mostly made of.
struct ScreenShot {
  const char* screen;
  uint32_t colour;  // 0x00RRGGBB
  int minShare;     // percent of the pixels
};
const ScreenShot kShots[] = {
    {"logo", 0x1E3C96, 40},   // the first logo's blue
    {"title", 0x287846, 15},  // the title's green
    {"formation select", 0x8246A0, 15},
    {"movie", 0x8246A0, 0},  // over formation select's picture, which it hides
    {"stage", 0x04081C, 5},  // the night of stage 1's field
    {"ranking view", 0x1E6E82, 20},
};

class FlowWholeTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "played in the plain build";
#endif
    char pattern[] = "/tmp/flow-whole-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    fs::copy_file(fs::path(HALVORINTH_BINARY_DIR) / "bin" / "halvorinth", home_ / "halvorinth");
    const std::string mkdata = std::string(HALVORINTH_BINARY_DIR) + "/tools/mkdata/mkdata '" +
                               home_.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(mkdata.c_str()), 0) << "the demo data";
    fs::create_directories(home_ / "screen");
  }
  void TearDown() override {
    std::error_code ec;
    if (!home_.empty()) fs::remove_all(home_, ec);
  }

  // Runs the copy with the script; `display` empty: headless. The exit code.
  int Run(const std::string& display) {
    const std::string video =
        display.empty() ? "SDL_VIDEODRIVER=dummy" : "-u SDL_VIDEODRIVER DISPLAY=" + display;
    const std::string cmd = "cd '" + home_.string() + "' && env " + video +
                            " SDL_AUDIODRIVER=dummy PLATFORM_TEST_VIRTUAL_CLOCK=1 "
                            "HALVORINTH_MUTEX_DIR='" +
                            home_.string() + "' PLATFORM_TEST_INPUT=" + kScript +
                            " timeout 120 ./halvorinth > output.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() const {
    std::ifstream in(home_ / "output.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  void CheckRun() {
    for (size_t i = 0; i < std::size(kShots); ++i) {
      const ScreenShot& want = kShots[i];
      const whole::Picture shot =
          whole::ReadShot(home_ / "screen" / ("screen" + std::to_string(i) + ".bmp"));
      ASSERT_FALSE(shot.pixels.empty()) << want.screen << "\n" << Output();
      if (want.minShare > 0) {
        EXPECT_GE(Share(shot, want.colour), want.minShare) << want.screen;
      } else {
        EXPECT_EQ(Share(shot, want.colour), 0) << want.screen;
      }
      for (const ScreenShot& other : kShots) {
        if (other.colour != want.colour) {
          EXPECT_LT(Share(shot, other.colour), 3) << want.screen << " looks like " << other.screen;
        }
      }
    }
    const whole::Picture movie = whole::ReadShot(home_ / "screen" / "screen3.bmp");
    EXPECT_LT(Warmth(movie, 0, 40), -20) << "a blue sky at the top";
    EXPECT_GT(Warmth(movie, 440, 480), 10) << "warm toward the bottom";
    ProgressRecord saved{};
    ASSERT_EQ(ReadScrambledFile((home_ / "system.dat").c_str(), &saved, sizeof saved), 1u);
    const std::vector<uint8_t> formation(saved.savedFormations[0], saved.savedFormations[0] + 3);
    EXPECT_EQ(formation, (std::vector<uint8_t>{1, 0, 0})) << "the chosen formation";
  }

  fs::path home_;
};

TEST_F(FlowWholeTest, HeadlessTheProgramPlaysFromTheLogoToTheRankingAndEnds) {
  ASSERT_EQ(Run(""), 0) << Output();
  CheckRun();
}

TEST_F(FlowWholeTest, OnADisplayTheSameScriptPlaysTheSameScreens) {
  if (access(whole::kXvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  whole::PrivateDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ASSERT_EQ(Run(display.Name()), 0) << Output();
  CheckRun();
}

}  // namespace
