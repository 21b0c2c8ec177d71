// The opening movie: the generator's check opens it through the platform, and the engine plays
// it headless onto the screen as the game draws it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/media/media_fixture.h"
#include "folder_helpers.h"
#include "tools/mkdata/mkdata.h"

namespace {

using movie_fixture::Near;

using mkdatatest::OnDisk;
using mkdatatest::TempFolder;

TEST(MkdataMovie, CheckNeedsBothStreamsAndALength) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());
  ASSERT_TRUE(mkdata::CheckFolder(folder.path()).empty());
  const std::string movie = OnDisk(folder.path(), "se\\op.avi");
  const std::vector<uint8_t> bytes = mkdatatest::ReadBytes(movie);
  // Four seconds of MJPEG pictures and PCM sound stay under a megabyte.
  EXPECT_LT(bytes.size(), 1u << 20);
  mkdatatest::WriteBytes(movie, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2000));
  const mkdata::Problems problems = mkdata::CheckFolder(folder.path());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("se\\op.avi: ", 0), 0u) << problems[0];
}

TEST_F(MediaTest, TheDemoMovieOneSecondInIsOnScreenAsDecoded) {
  mkdatatest::LinkBuildFolder(dir_.Path());
  StartModules();
  const std::string path = dir_.Path() + "\\se\\op.avi";
  int width = 0, height = 0;
  const auto pictures = movie_fixture::DecodePictures(dir_.File("se/op.avi"), &width, &height);
  ASSERT_EQ(pictures.size(), 120u);
  ASSERT_EQ(width, 320);

  VornMedia* media = CreateMediaFile(path.c_str(), nullptr);
  ASSERT_EQ(media->IsLoaded(), 1u);
  VornTexture* texture = nullptr;
  ASSERT_EQ(media->GetTexture(&texture), 1u);
  EXPECT_EQ(texture->GetImageWidth(), 512);
  EXPECT_EQ(texture->GetImageHeight(), 256);
  ASSERT_EQ(media->Play(0), 1u);
  // Game frames at 60 a second up to one second in (a little past, so picture 30 is due).
  for (int frame = 0; frame < 60; ++frame) {
    platform::testing::AdvanceClockNanoseconds(16666667);
    ASSERT_EQ(media->UpdateFrame(), 0u);
  }
  platform::testing::AdvanceClock(5);
  ASSERT_EQ(media->UpdateFrame(), 0u);
  // Drawn as the game draws it: the movie's size, the whole texture.
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  const RECT dest{0, 0, 320, 240};
  const RECT source{0, 0, 512, 256};
  texture->Draw(&dest, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNone);
  VornGraphics::EndScene();
  VornGraphics::Present();
  const auto frame = platform::testing::LastPresentedFrame();
  ASSERT_GE(frame.width, 320);
  // Stretched twice (to the texture, back to the screen) and filtered: every 4th pixel within a
  // tolerance, but for some on the sharp edges of the shapes and letters; and no neighbouring
  // picture matches as well.
  auto misses = [&](int picture) {
    int wrong = 0;
    for (int y = 2; y < 238; y += 4)
      for (int x = 2; x < 318; x += 4)
        wrong += !Near(frame.At(x, y),
                       movie_fixture::Pack(
                           &pictures[picture][(static_cast<size_t>(y) * 320 + x) * 4], 4, false),
                       16);
    return wrong;
  };
  const int checked = 79 * 59;
  const int atOneSecond = misses(30);
  EXPECT_LT(atOneSecond * 12, checked) << atOneSecond << " of " << checked;
  for (int other : {28, 29, 31, 32}) EXPECT_GT(misses(other), atOneSecond) << other;
  texture->Release();
}

}  // namespace
