// Presented frames of stage 6 on difficulty 3, rasterized, saved and read back: their fields
// show enemy bullets of several kinds in flight, each told by the colours that kind alone has on
// the bullet sheet. With HALVORINTH_STAGE_PICTURES=<folder> the pictures stay there.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "whole/bullet_kind_colours.h"
#include "support/build_folders.h"

namespace {

// A binary PPM as SavePresented writes it, as 0x00RRGGBB pixels; empty when it is not one.
std::vector<uint32_t> ReadPpm(const std::string& path, int* width) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, depth = 0;
  in >> magic >> w >> h >> depth;
  in.get();
  std::vector<uint32_t> pixels;
  if (!in || magic != "P6" || w <= 0 || h <= 0 || w > 4096 || h > 4096 || depth != 255)
    return pixels;
  const std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  if (rgb.size() != static_cast<size_t>(w) * h * 3) return pixels;
  pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  *width = w;
  return pixels;
}

class ShowcasePictureTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    platform::testing::RecordDraws(false);
    if (const char* keep = std::getenv("HALVORINTH_STAGE_PICTURES")) {
      folder_ = keep;
    } else {
      char pattern[] = "/tmp/showcase-picture-XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      folder_ = scratch_ = pattern;
    }
    kinds_ = bullet_kinds::KindColours(
        bullet_kinds::ReadEntryArgb(BuildFolder() + "/bin/stg3.dat", "missile"));
    ASSERT_GE(kinds_.size(), 10u);
  }
  void TearDown() override {
    platform::testing::SkipRasterizing(false);
    StageFixture::TearDown();
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
  }

  // Runs on to frame `frame` of the stage with only that frame rasterized, saves the presented
  // picture and reads it back: the kinds with a picture that fly, and of those the ones that the
  // picture shows (by at least 12 pixels in colours no other flying kind has).
  void PictureAt(int frame, std::set<int>* flying, std::set<int>* seen) {
    platform::testing::SkipRasterizing(true);
    RunFrames(frame - 1 - frames_);
    platform::testing::SkipRasterizing(false);
    RunFrame();
    frames_ = frame;
    flying->clear();
    std::map<int, std::set<uint32_t>> pictured;
    for (const EnemyBullet& b : EnemyBullets)
      if (b.active && kinds_.count(b.kind)) {
        flying->insert(b.kind);
        pictured[b.kind] = kinds_.at(b.kind);
      }
    const std::string path = folder_ + "/stage6d3_" + std::to_string(frame) + ".ppm";
    ASSERT_TRUE(SavePresented(path)) << path;
    int width = 0;
    const std::vector<uint32_t> picture = ReadPpm(path, &width);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(picture.size(), 640u * 480u);
    const std::map<int, int> shown = bullet_kinds::KindsShown(picture, width, pictured);
    *seen = bullet_kinds::KindsWithAtLeast(shown, 12);
    std::string named;
    for (const auto& [kind, n] : shown)
      named += " " + std::to_string(kind) + ":" + std::to_string(n);
    std::printf("frame %d: %zu kinds with pictures fly; shown (pixels)%s\n", frame, flying->size(),
                named.c_str());
  }

  std::string folder_, scratch_;
  std::map<int, std::set<uint32_t>> kinds_;
  int frames_ = 0;
};

TEST_F(ShowcasePictureTest, StageSixOnDifficultyThreeShowsBulletsOfSeveralKinds) {
  EnterStage(6);
  RunState.difficulty = 3;
  RunState.hitDetection = 0;
  LoadStageSeeded(1);
  // The ship stays where it starts. A quarter into the timeline (of some 11,000 frames) three
  // waves fire three kinds together; in its middle more kinds fly with the beams' rows (kind 21,
  // drawn by the beam sprites, which have no picture of their own on the sheet). A kind of a
  // bullet or two may lie under the others: at least three kinds show, each one that flies.
  std::set<int> flying, seen;
  for (int frame : {2750, 4480}) {
    ASSERT_NO_FATAL_FAILURE(PictureAt(frame, &flying, &seen));
    EXPECT_GE(seen.size(), 3u) << "frame " << frame;
    EXPECT_TRUE(std::includes(flying.begin(), flying.end(), seen.begin(), seen.end()))
        << "frame " << frame << ": only flying kinds show";
  }
  int beamRows = 0;
  for (const EnemyBullet& b : EnemyBullets) beamRows += b.active && b.kind == 21;
  EXPECT_GT(beamRows, 0) << "the beams' rows fly";
}

}  // namespace
