// The real executable, headless, from start-up through the front end into stage 1: the field
// scrolls stage 1's background between its side panels, quitting from the pause panel starts a
// new run, the pause panel's pictures and the score's digits show over the field, and once the
// stage's first script carriers hold, their bullets of several kinds show on the field.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bullet_kind_colours.h"
#include "whole_support.h"

namespace {

namespace fs = std::filesystem;

using whole::kHeight;
using whole::kWidth;
using whole::Picture;
using whole::ReadEntry;
using whole::ReadShot;

// The colours of the enemy bullets' pictures on the "missile" sheet where they are opaque,
// whitish ones left out, of every kind together.
std::set<uint32_t> BulletColours(const fs::path& archive) {
  std::set<uint32_t> colours;
  for (const auto& [kind, own] :
       bullet_kinds::KindColours(bullet_kinds::ReadEntryArgb(archive.string(), "missile")))
    colours.insert(own.begin(), own.end());
  return colours;
}

// Pixels of the play field in one of `colours`.
int PixelsIn(const Picture& shot, const std::set<uint32_t>& colours) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 120; x < 520; ++x) n += colours.count(shot.At(x, y)) != 0;
  return n;
}

// How many of the field's 400 pixels of screen row `y` equal background row `row`.
int SamePixels(const Picture& shot, const Picture& background, int y, int row) {
  int same = 0;
  for (int x = 120; x < 520; ++x) same += shot.At(x, y) == background.At(x, row);
  return same;
}

// The score, lives, boss gauge, dial and chain count cover the field's rows above this one.
constexpr int kBelowHud = 122;

// The scroll offset the field shows: the first screen row below the HUD shows the background
// row it matches best, and the screen rows below it show the rows that run on from it (wrapping
// at 480) in at least three quarters of their pixels. The ship, its units, shots and enemies
// cover parts of the field, so up to an eighth of those rows may be covered more than that. -1
// when more are.
int FieldOffset(const Picture& shot, const Picture& background) {
  int best = 0;
  for (int row = 1; row < kHeight; ++row)
    if (SamePixels(shot, background, kBelowHud, row) >
        SamePixels(shot, background, kBelowHud, best))
      best = row;
  const int first = (best - kBelowHud + kHeight) % kHeight;
  int covered = 0;
  for (int y = kBelowHud; y < kHeight; ++y) {
    const int row = (first + y) % kHeight;
    if (SamePixels(shot, background, y, row) * 4 < 400 * 3) ++covered;
  }
  if (covered * 8 > kHeight - kBelowHud) {
    ADD_FAILURE() << covered << " screen rows do not show the background rows from " << first;
    return -1;
  }
  return (kHeight - first) % kHeight;
}

void ExpectSidePanels(const Picture& shot, const Picture& side, const char* which) {
  int differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((x < 120 || x >= 520) && shot.At(x, y) != side.At(x, y)) ++differ;
  EXPECT_EQ(differ, 0) << which;
}

class StageWholeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/stage-whole-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The program and its demo data in a folder of their own, so its screenshots are its own.
    home_ = whole::MakeProgramFolder(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int Run(const std::string& input, int seconds = 120) {
    const std::string cmd = "cd '" + home_.string() +
                            "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                            "PLATFORM_TEST_VIRTUAL_CLOCK=1 HALVORINTH_MUTEX_DIR='" +
                            dir_ + "' PLATFORM_TEST_INPUT=" + input + " timeout " +
                            std::to_string(seconds) + " ./halvorinth > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
  fs::path home_;
};

TEST_F(StageWholeTest, StageOneScrollsBetweenItsPanelsAndAQuitStartsANewRun) {
  // Frames 1-553 pass the front end: the logo stands 402 of them, decide on the title's start
  // item (409) and on the easiest difficulty (419) starts its 51-frame wipe out; formation select
  // takes decide three times (479, 489, 499) and leaves by its own wipe into the opening movie
  // (from frame 552), which decide leaves in its second frame (552); stage 1 starts on frame 554
  // and its wipe is over 50 frames later. Shot at 669; F2 at 699; Z once the panel is up (51
  // frames), the panel closes over 51 more and the quit leads back to the title (about frame
  // 826), where decide twice (836, 846), formation select's three (906, 916, 926) and the movie's
  // in its second frame (979) start a new run's stage 1 (about frame 981); shot again at 1066,
  // well before the paused scroll could come round again. On the virtual clock the stage's seeds
  // repeat, so the light columns that drift over the field stand where they did the last time
  // (frames 1056 to 1076 leave the field's rows readable).
  ASSERT_EQ(Run("409:0x5A,419:0x5A,479:0x5A,489:0x5A,499:0x5A,552:0x5A,669:0x20,699:0x71:3,"
                "769:0x5A:3,836:0x5A,846:0x5A,906:0x5A,916:0x5A,926:0x5A,979:0x5A,1066:0x20,"
                "1081:0x1B"),
            0);

  const Picture background = ReadEntry(home_ / "stg3.dat", "bgp_01");
  const Picture side = ReadEntry(home_ / "stg3.dat", "side01");
  ASSERT_EQ(background.height, kHeight);
  ASSERT_EQ(side.width, kWidth);

  const Picture first = ReadShot(home_ / "screen" / "screen0.bmp");
  ASSERT_EQ(first.width, kWidth) << "the first screenshot";
  const int scrolled = FieldOffset(first, background);
  ExpectSidePanels(first, side, "first shot");
  // 115 frames of stage at 2 pixels a frame, give or take the frames of the pump.
  EXPECT_GE(scrolled, 200);
  EXPECT_LE(scrolled, 250);

  const Picture second = ReadShot(home_ / "screen" / "screen1.bmp");
  ASSERT_EQ(second.width, kWidth) << "the second screenshot";
  const int again = FieldOffset(second, background);
  ExpectSidePanels(second, side, "second shot");
  // A new stage began with the scroll at 0: it shows far less than the paused stage did.
  EXPECT_GE(again, 60);
  EXPECT_LE(again, 200);
}

// Pixels of `shot` in the rectangle whose colour `like` accepts.
template <typename Like>
int CountIn(const Picture& shot, int left, int top, int right, int bottom, Like like) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t c = shot.At(x, y);
      n += like(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                static_cast<int>(c & 0xFF));
    }
  return n;
}

TEST_F(StageWholeTest, PausePanelAndScoreShowOverTheField) {
  // Stage 1 starts about frame 554 (as above); F2 at 680 opens the pause panel, which stands
  // fully after 51 frames. Shot at 750 on the quit choice (the choice a fresh program opens on);
  // right at 760 chooses resume; shot at 770; Esc.
  ASSERT_EQ(Run("409:0x5A,419:0x5A,479:0x5A,489:0x5A,499:0x5A,552:0x5A,680:0x71:3,750:0x20,"
                "760:0x27,770:0x20,780:0x1B"),
            0);
  const Picture quit = ReadShot(home_ / "screen" / "screen0.bmp");
  const Picture resume = ReadShot(home_ / "screen" / "screen1.bmp");
  ASSERT_EQ(quit.width, kWidth);
  ASSERT_EQ(resume.width, kWidth);

  // The panel's rose-bordered plate with its white text at (220, 175)-(420, 225), over the
  // paused field.
  const auto rose = [](int r, int g, int b) {
    return r >= 200 && g <= 140 && b >= 100 && b <= 190;
  };
  const auto white = [](int r, int g, int b) { return r >= 200 && g >= 200 && b >= 200; };
  EXPECT_GT(CountIn(quit, 220, 175, 420, 225, rose), 300);
  EXPECT_GT(CountIn(quit, 220, 175, 420, 225, white), 300);

  // The chosen answer stands large and opaque: the green-bordered YES on the quit choice, the
  // rose-bordered NO on resume.
  const auto leaf = [](int r, int g, int b) { return g >= 200 && r <= 170 && b <= 170; };
  EXPECT_GT(CountIn(quit, 220, 230, 300, 290, leaf), 40);
  EXPECT_GT(CountIn(resume, 340, 230, 420, 290, rose), 40);

  // The score's eight white digits at the top right, each place with ink of its own.
  for (int place = 0; place < 8; ++place) {
    const int x = 440 + 10 * place;
    EXPECT_GE(CountIn(quit, x - 5, 0, x + 5, 20, white), 2) << "score place " << place;
  }
  EXPECT_LT(CountIn(quit, 435, 0, 515, 20, white), 80 * 20 / 2);
}

TEST_F(StageWholeTest, StageOnesEnemiesFireOnceItsFirstCarriersHold) {
  // Stage 1 starts at frame 554 (as above), its first carriers hold some 500 frames later.
  // A shot at 680, then one every 30 frames from 980 to 1460; the ship stays where it starts.
  // Under the sanitizers the run takes minutes.
  std::string input = "409:0x5A,419:0x5A,479:0x5A,489:0x5A,499:0x5A,552:0x5A,680:0x20";
  for (int f = 980; f <= 1460; f += 30) input += "," + std::to_string(f) + ":0x20";
  ASSERT_EQ(Run(input + ",1480:0x1B", 400), 0);
  const std::set<uint32_t> colours = BulletColours(home_ / "stg3.dat");
  ASSERT_GT(colours.size(), 100u);

  const Picture before = ReadShot(home_ / "screen" / "screen0.bmp");
  ASSERT_EQ(before.width, kWidth);
  EXPECT_LT(PixelsIn(before, colours), 10) << "no enemy fire before the carriers";
  // Of the kinds, each told by the colours no other kind has.
  const auto kinds = bullet_kinds::KindColours(
      bullet_kinds::ReadEntryArgb((home_ / "stg3.dat").string(), "missile"));
  int most = 0, shots = 0;
  std::set<int> mostKinds;
  int mostKindsShot = 0;
  for (int i = 1; i <= 17; ++i) {
    const Picture shot = ReadShot(home_ / "screen" / ("screen" + std::to_string(i) + ".bmp"));
    if (shot.width != kWidth) break;
    ++shots;
    most = std::max(most, PixelsIn(shot, colours));
    const std::set<int> shown =
        bullet_kinds::KindsWithAtLeast(bullet_kinds::KindsShown(shot.pixels, kWidth, kinds), 12);
    if (shown.size() > mostKinds.size()) {
      mostKinds = shown;
      mostKindsShot = i;
    }
  }
  EXPECT_EQ(shots, 17);
  EXPECT_GE(most, 300) << "the bullets' colours cover a good part of some shot";
  std::string named;
  for (int k : mostKinds) named += " " + std::to_string(k);
  std::printf("screen%d.bmp shows bullet kinds%s\n", mostKindsShot, named.c_str());
  EXPECT_GE(mostKinds.size(), 3u) << "bullet kinds shown together:" << named;
}

}  // namespace
