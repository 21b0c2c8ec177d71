// The frame texture on screen: the copy's guards (a surface that cannot be locked or holds
// pixels of another size is not copied, the texture is still uploaded) and device loss.
#include <cstdlib>
#include <string>
#include <vector>

#include "media_fixture.h"

namespace {

using movie_fixture::Near;

// Draws the texture 1:1 at the top-left corner and presents.
void Show(VornTexture* texture) {
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  const RECT rect{0, 0, texture->GetWidth(), texture->GetHeight()};
  texture->Draw(&rect, 0.0f, &rect, 0xFFFFFFFFu, kVornBlendNone);
  VornGraphics::EndScene();
  VornGraphics::Present();
}

// Pixels of the presented frame, every 8th across and down inside the picture, that are not
// within the tolerance of the reference picture (the device filters between texels).
int PresentedMismatches(const std::vector<uint8_t>& bgra, int width, int height) {
  const auto frame = platform::testing::LastPresentedFrame();
  int wrong = 0;
  for (int y = 4; y < height - 4; y += 8)
    for (int x = 4; x < width - 4; x += 8)
      wrong +=
          !Near(frame.At(x, y),
                movie_fixture::Pack(&bgra[(static_cast<size_t>(y) * width + x) * 4], 4, false), 12);
  return wrong;
}

class MediaDrawTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    StartModules();
    path_ = WriteMovie("clip.avi", {64, 64, 30, 440, 1});
    int w = 0, h = 0;
    pictures_ = movie_fixture::DecodePictures(path_, &w, &h);
    ASSERT_EQ(pictures_.size(), 30u);
    media_ = CreateMediaFile(path_.c_str(), nullptr);
    ASSERT_EQ(media_->IsLoaded(), 1u);
    ASSERT_EQ(media_->GetTexture(&texture_), 1u);
  }
  void TearDown() override {
    if (texture_) texture_->Release();
    MediaTest::TearDown();
  }
  std::string path_;
  std::vector<std::vector<uint8_t>> pictures_;
  VornMedia* media_ = nullptr;
  VornTexture* texture_ = nullptr;
};

TEST_F(MediaDrawTest, ASurfaceThatCannotBeCopiedLeavesTheTextureAsItWasButUploaded) {
  const uint32_t marker = 0xFF336699u;
  for (int guard = 0; guard < 2; ++guard) {
    SCOPED_TRACE(guard == 0 ? "lock fails" : "16-bit surface, 32-bit texture");
    media_->Release();
    platform::testing::FailMovieSurfaceLock(guard == 0);
    platform::testing::SetMovieSurfaceFormat(guard == 0 ? D3DFMT_UNKNOWN : D3DFMT_R5G6B5);
    media_ = CreateMediaFile(path_.c_str(), nullptr);
    texture_->Release();
    ASSERT_EQ(media_->GetTexture(&texture_), 1u);
    texture_->Fill(marker);  // in the backup only: the next upload shows it
    ASSERT_EQ(media_->Play(0), 1u);
    platform::testing::AdvanceClock(100);
    media_->UpdateFrame();
    Show(texture_);
    EXPECT_TRUE(Near(platform::testing::LastPresentedFrame().At(32, 32), marker, 0));
  }
}

TEST_F(MediaDrawTest, AfterADeviceLossTheNextFramesShowTheMovieAgain) {
  ASSERT_EQ(media_->Play(0), 1u);
  platform::testing::AdvanceClock(110);
  media_->UpdateFrame();
  Show(texture_);
  EXPECT_EQ(PresentedMismatches(pictures_[3], 64, 64), 0);

  platform::testing::LoseDevices(false);
  Show(texture_);  // the present finds the loss and resets the device
  ASSERT_EQ(platform::testing::ResetCalls(), 1u);
  platform::testing::AdvanceClock(400);
  media_->UpdateFrame();
  Show(texture_);
  EXPECT_EQ(PresentedMismatches(pictures_[15], 64, 64), 0);
}

}  // namespace
