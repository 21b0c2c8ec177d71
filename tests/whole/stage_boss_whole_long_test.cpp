// The real executable, headless, played from start-up through stage 1's timeline (the ship
// cannot be hit, as the configuration file allows) into its boss fight: a screenshot shows the
// boss over the field and its hit-point bar in the score display.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "game/data/config.h"
#include "game/data/enemy_kind_table.h"
#include "game/data/scrambled_file.h"
#include "game/data/sheet_layout.h"
#include "whole_support.h"

namespace {

namespace fs = std::filesystem;
using whole::Picture;

// Stage 1 starts about frame 553 (the front end as the stage's other whole tests pass it).
// From then on the shot is held 50 frames of every 60 (each new hold also turns a page of a
// conversation); screenshots come every 160 frames from frame 5,000 to the result.
constexpr int kFirstShot = 5000;
constexpr int kShotEvery = 160;
constexpr int kShots = 25;

std::string Input() {
  std::string in = "409:0x5A,419:0x5A,479:0x5A,489:0x5A,499:0x5A";
  const int end = kFirstShot + kShotEvery * kShots;
  for (int f = 560; f < end; f += 60) {
    in += "," + std::to_string(f) + ":0x5A:50";
    // The screenshot key goes between two holds.
    if (f + 55 >= kFirstShot && (f + 55 - kFirstShot) % kShotEvery < 60)
      in += "," + std::to_string(f + 55) + ":0x20";
  }
  return in + "," + std::to_string(end + 20) + ":0x1B";
}

// The opaque, not dark colours of rectangle r of sheet `sheet`.
std::set<uint32_t> Colours(const Picture& sheet, int left, int top, int w, int h) {
  std::set<uint32_t> colours;
  for (int y = top; y < top + h && y < sheet.height; ++y)
    for (int x = left; x < left + w && x < sheet.width; ++x) {
      const uint32_t p = sheet.At(x, y);
      const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      if (p >> 24 == 0xFF && r + g + b > 150) colours.insert(p & 0xFFFFFFu);
    }
  return colours;
}

int PixelsIn(const Picture& shot, const std::set<uint32_t>& colours, int left, int top, int right,
             int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += colours.count(shot.At(x, y)) != 0;
  return n;
}

class StageBossWholeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/stage-boss-whole-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    home_ = whole::MakeProgramFolder(dir_, "config.dat");
  }
  void TearDown() override {
    std::error_code ec;
    if (!getenv("HALVORINTH_KEEP_SHOTS")) fs::remove_all(dir_, ec);
  }

  std::string dir_;
  fs::path home_;
};

TEST_F(StageBossWholeTest, StageOnesBossShowsWithItsBar) {
  SetDefaultKeyConfig();
  ConfigData.playerNotHittable = 1;
  ASSERT_EQ(WriteScrambledFile((home_ / "config.dat").string().c_str(), &ConfigData, kConfigSize),
            1u);
  const std::string cmd = "cd '" + home_.string() +
                          "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                          "PLATFORM_TEST_VIRTUAL_CLOCK=1 HALVORINTH_MUTEX_DIR='" +
                          dir_ + "' PLATFORM_TEST_INPUT=" + Input() +
                          " timeout 3000 ./halvorinth > /dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The bar: its row of the "etc" sheet for boss 0, drawn at (130, 20) as long as the share of
  // hit points left. The boss body: sprite row 29 of the stage's enemy sheet.
  const Picture etc = whole::ReadEntry(home_ / "stg3.dat", "etc", true);
  const Picture enemies = whole::ReadEntry(home_ / "stg3.dat", "enemy01", true);
  ASSERT_GT(etc.width, 0);
  ASSERT_GT(enemies.width, 0);
  const SheetRect bar = GaugeBarRow(0);
  const std::set<uint32_t> barColours =
      Colours(etc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
  const EnemyKind body = EnemyKindTableRow(29);
  const std::set<uint32_t> bodyColours = Colours(enemies, body.srcX, body.srcY, body.w, body.h);
  ASSERT_FALSE(barColours.empty());
  ASSERT_FALSE(bodyColours.empty());

  int shown = 0;
  for (int i = 0; i < kShots; ++i) {
    const Picture shot =
        whole::ReadShot(home_ / "screen" / ("screen" + std::to_string(i) + ".bmp"));
    if (shot.width != whole::kWidth) break;
    const int barPixels = PixelsIn(shot, barColours, 130, 20, 370, 30);
    const int bodyPixels = PixelsIn(shot, bodyColours, 200, 40, 440, 220);
    std::printf("shot %d (frame %d): bar %d, body %d\n", i, kFirstShot + kShotEvery * i, barPixels,
                bodyPixels);
    if (barPixels > 200 && bodyPixels > 500) ++shown;
  }
  EXPECT_GT(shown, 0) << "no screenshot shows the boss and its bar";
}

}  // namespace
