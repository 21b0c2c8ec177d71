// The real executable from the logo through a story game's first stage to the ranking view and
// out, driven by a key script on the virtual clock in a folder of its own with the demo data
// written there: headless, and once more on a display of its own. Each screen is saved with Space
// and shows its own picture's colour; the program ends with code 0 and leaves the formation it
// started the run with in its progress file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "whole_support.h"

namespace {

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
    folder_.emplace();
    ASSERT_FALSE(folder_->Home().empty()) << "the demo data";
  }

  void CheckRun() {
    for (size_t i = 0; i < std::size(kShots); ++i) {
      const ScreenShot& want = kShots[i];
      const whole::Picture shot =
          whole::ReadShot(folder_->Home() / "screen" / ("screen" + std::to_string(i) + ".bmp"));
      ASSERT_FALSE(shot.pixels.empty()) << want.screen << "\n" << folder_->Output();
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
    const whole::Picture movie = whole::ReadShot(folder_->Home() / "screen" / "screen3.bmp");
    EXPECT_LT(Warmth(movie, 0, 40), -20) << "a blue sky at the top";
    EXPECT_GT(Warmth(movie, 440, 480), 10) << "warm toward the bottom";
    ProgressRecord saved{};
    ASSERT_EQ(ReadScrambledFile((folder_->Home() / "system.dat").c_str(), &saved, sizeof saved),
              1u);
    const std::vector<uint8_t> formation(saved.savedFormations[0], saved.savedFormations[0] + 3);
    EXPECT_EQ(formation, (std::vector<uint8_t>{1, 0, 0})) << "the chosen formation";
  }

  std::optional<whole::DemoFolder> folder_;  // made once the test is known to run
};

TEST_F(FlowWholeTest, HeadlessTheProgramPlaysFromTheLogoToTheRankingAndEnds) {
  ASSERT_EQ(folder_->Run(kScript), 0) << folder_->Output();
  CheckRun();
}

TEST_F(FlowWholeTest, OnADisplayTheSameScriptPlaysTheSameScreens) {
  if (access(whole::kXvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  whole::PrivateDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ASSERT_EQ(folder_->Run(kScript, display.Name()), 0) << folder_->Output();
  CheckRun();
}

}  // namespace
