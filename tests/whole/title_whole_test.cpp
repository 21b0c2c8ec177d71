// The real executable, headless on the virtual clock, in a folder of its own with the demo data
// written there: the logo and the title show their pictures, and the title's quit item ends the
// program with code 0 without writing the progress file.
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

#include "whole_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The pixels (0x00RRGGBB) of a 24-bit screenshot as the game writes it; empty when it is not one.
std::vector<uint32_t> ReadShot(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  std::vector<uint32_t> pixels;
  if (b.size() != 54u + kWidth * kHeight * 3u) return pixels;
  for (size_t i = 54; i + 2 < b.size(); i += 3)
    pixels.push_back(b[i] | b[i + 1] << 8 | static_cast<uint32_t>(b[i + 2]) << 16);
  return pixels;
}

int Share(const std::vector<uint32_t>& pixels, uint32_t colour) {
  size_t n = 0;
  for (uint32_t p : pixels) n += p == colour;
  return pixels.empty() ? 0 : static_cast<int>(100 * n / pixels.size());
}

class TitleWholeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.Home().empty()) << "the demo data"; }

  int Run(const std::string& input) { return folder_.Run(input); }
  std::string Output() const { return folder_.Output(); }

  whole::DemoFolder folder_;
  const fs::path& home_ = folder_.Home();
};

TEST_F(TitleWholeTest, LogoAndTitleShowTheirPicturesAndQuitWritesNothing) {
  // Space on the first logo (standing after its 51-frame fade-in) and on the title once its
  // wipe is over (it enters in frame 403); left to quit, decide, and the wipe out ends it.
  ASSERT_EQ(Run("120:0x20,470:0x20,480:0x25,490:0x5A"), 0) << Output();
  const std::vector<uint32_t> logo = ReadShot(home_ / "screen" / "screen0.bmp");
  const std::vector<uint32_t> title = ReadShot(home_ / "screen" / "screen1.bmp");
  ASSERT_FALSE(logo.empty()) << Output();
  ASSERT_FALSE(title.empty()) << Output();
  EXPECT_GE(Share(logo, 0x1E3C96), 40) << "the first logo's blue";
  EXPECT_EQ(Share(logo, 0x287846), 0);
  EXPECT_GE(Share(title, 0x287846), 15) << "the title's green";
  EXPECT_EQ(Share(title, 0x1E3C96), 0);
  EXPECT_FALSE(fs::exists(home_ / "system.dat")) << "nothing was saved";
  EXPECT_FALSE(fs::exists(home_ / "system.dat.bad"));
}

}  // namespace
