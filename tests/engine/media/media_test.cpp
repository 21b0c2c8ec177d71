/*
 * Plays small generated movies through VornMedia and checks the texture, the sound, the log and
 * the clean-up. A test starts the modules, writes a movie, opens it with CreateMediaFile and calls
 * Play; it then moves the test clock by hand and calls UpdateFrame, which brings the texture to
 * the picture due at that time. The texture is read back and compared pixel by pixel with
 * reference pictures decoded from the same file. Movies that fail to open are still objects that
 * have to be released.
 */
#include <cmath>
#include <string>
#include <vector>

#include "media_fixture.h"

namespace {

using movie_fixture::Movie;
// Rounded up on purpose of the sums below: 60 steps make 1,000,000,020 ns, just past one second,
// where 16666666 would stop 40 ns short of it.
constexpr uint64_t kSixtieth = 16666667;  // ns: one game frame

// Counts the mismatching pixels (a count reads better than 131,072 failures).
int Mismatches(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  // -1 can never be a count, so a texture of the wrong size fails the comparison with 0.
  if (got.size() != want.size()) return -1;
  int wrong = 0;
  for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i];
  return wrong;
}

TEST_F(MediaTest, FramesAreStretchedOverThePowerOfTwoTextureInBothDeviceFormats) {
  struct Case {
    D3DFORMAT device;
    int bytes;
    bool green6;
    int width, height, texWidth, texHeight;
  };
  // clang-format off
  const Case cases[] = {
      {D3DFMT_X8R8G8B8, 4, false, 320, 240, 512, 256},
      {D3DFMT_R5G6B5, 2, true, 320, 240, 512, 256},
      {D3DFMT_X8R8G8B8, 4, false, 256, 256, 256, 256},
      {D3DFMT_X1R5G5B5, 2, false, 256, 256, 256, 256},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.device) + " " + std::to_string(c.width));
    StartModules(c.device);
    const std::string path = WriteMovie("clip.avi", {c.width, c.height, 30, 440, 1});
    int w = 0, h = 0;
    const auto pictures = movie_fixture::DecodePictures(path, &w, &h);
    ASSERT_EQ(pictures.size(), 30u);
    VornMedia* media = CreateMediaFile(path.c_str(), nullptr);
    ASSERT_EQ(media->IsLoaded(), 1u);
    EXPECT_EQ(media->GetWidth(), c.width);
    EXPECT_EQ(media->GetHeight(), c.height);
    VornTexture* texture = nullptr;
    ASSERT_EQ(media->GetTexture(&texture), 1u);
    EXPECT_EQ(texture->GetImageWidth(), c.texWidth);
    EXPECT_EQ(texture->GetImageHeight(), c.texHeight);
    EXPECT_EQ(texture->GetFormat(), c.device);

    ASSERT_EQ(media->Play(0), 1u);
    // At 30 pictures a second, 510 ms is 15.3 pictures in, so picture 15 is due, 10 ms after its
    // start and well before the next one at about 533 ms.
    platform::testing::AdvanceClock(510);
    EXPECT_EQ(media->UpdateFrame(), 0u);
    const auto got = TexturePixels(texture);
    const auto want =
        Stretched(pictures[15], c.width, c.height, c.texWidth, c.texHeight, c.bytes, c.green6);
    EXPECT_EQ(Mismatches(got, want), 0);
    ASSERT_FALSE(got.empty());
    // The far corner of the texture is the far corner of the picture.
    EXPECT_EQ(got.back(),
              movie_fixture::Pack(&pictures[15][(static_cast<size_t>(c.height) * c.width - 1) * 4],
                                  c.bytes, c.green6));
    // The next case needs a device in another desktop format, so everything is taken down here:
    // first the texture and movie, then the texture module, the graphics state and the window.
    // Clearing window_ keeps the destroyed handle from being used again.
    texture->Release();
    media->Release();
    VornTexture::Finalize();
    VornGraphics::ResetState();
    platform::testing::ResetD3D8();
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
  }
}

TEST_F(MediaTest, UpdateFrameReportsTheEndOnceOrLoopsFromTheFirstFrame) {
  StartModules();
  const std::string path = WriteMovie("clip.avi", {64, 48, 30, 440, 1});
  int w = 0, h = 0;
  const auto pictures = movie_fixture::DecodePictures(path, &w, &h);
  VornMedia* media = CreateMediaFile(path.c_str(), nullptr);
  ASSERT_EQ(media->IsLoaded(), 1u);
  EXPECT_EQ(media->UpdateFrame(), 0u);  // not playing
  ASSERT_EQ(media->Play(0), 1u);
  int endedAt = -1, ends = 0;
  // 120 calls cover two seconds of a one-second movie, so an end reported a second time would be
  // counted.
  for (int call = 1; call <= 120; ++call) {
    platform::testing::AdvanceClockNanoseconds(kSixtieth);
    if (media->UpdateFrame()) {
      ++ends;
      if (endedAt < 0) endedAt = call;
    }
  }
  EXPECT_EQ(ends, 1);
  // One second of movie at 60 game frames a second.
  EXPECT_GE(endedAt, 60);
  EXPECT_LE(endedAt, 61);
  EXPECT_EQ(media->IsPlaying(), 0u);

  ASSERT_EQ(media->Play(1), 1u);
  VornTexture* texture = nullptr;
  ASSERT_EQ(media->GetTexture(&texture), 1u);
  bool wrapped = false;
  // Both runs take the same clock steps from Play, so the movie wraps at the call where the first
  // run ended. One call later about 17 ms have passed, less than the 33 ms of a picture, so the
  // first picture is still due. A looping movie reports no end in any of the 200 calls.
  for (int call = 1; call <= 200; ++call) {
    platform::testing::AdvanceClockNanoseconds(kSixtieth);
    ASSERT_EQ(media->UpdateFrame(), 0u) << call;
    if (call == endedAt) wrapped = true;
    if (call == endedAt + 1) {
      // The call after the wrap shows the first picture again.
      EXPECT_EQ(
          Mismatches(TexturePixels(texture), Stretched(pictures[0], 64, 48, 64, 64, 4, false)), 0);
    }
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(media->Stop(), 1u);
  EXPECT_EQ(media->IsPlaying(), 0u);
  EXPECT_EQ(media->UpdateFrame(), 0u);
  // Stopping a movie that is already stopped succeeds too.
  EXPECT_EQ(media->Stop(), 1u);
  texture->Release();
}

TEST_F(MediaTest, MoviesThatDoNotOpenStayUnloadedAndReleaseEverything) {
  StartModules();
  // Counted after the modules have started, so that only handles left by the movies would change
  // the number.
  const size_t handles = platform::testing::OpenKernelHandleCount();
  const auto good = movie_fixture::MovieBytes({64, 48, 10, 440, 0.5});
  const std::string cut = dir_.File("cut.avi");
  movie_fixture::WriteFile(
      cut, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 20)));
  const std::string text = dir_.File("text.avi");
  movie_fixture::WriteFile(text, {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
  const std::string tooLong = dir_.Path() + "/" + std::string(300, 'x') + ".avi";
  const std::vector<std::string> paths = {WriteMovie("silent.avi", {64, 48, 10, 0, 0}),
                                          WriteMovie("blind.avi", {64, 48, 0, 440, 0.5}),
                                          cut,
                                          text,
                                          dir_.File("missing.avi"),
                                          tooLong};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path.substr(0, 80));
    VornApp::SetLogFile("media.log");
    VornMedia* media = CreateMediaFile(path.c_str(), nullptr);
    // A failed open still returns a listed object, which the caller has to release; only IsLoaded
    // tells the failure.
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->IsLoaded(), 0u);
    EXPECT_EQ(media->Play(0), 0u);
    EXPECT_EQ(media->UpdateFrame(), 0u);
    VornTexture* texture = nullptr;
    EXPECT_EQ(media->GetTexture(&texture), 0u);
    EXPECT_EQ(texture, nullptr);
    // The log shows the low 32 bits of the object's address as eight hex digits, so the expected
    // text cuts the pointer the same way. The whole log is compared, which works because it was
    // started afresh for this path.
    EXPECT_EQ(
        Log(), "○ CreateMediaFile / ID [0x" +
                   [&] {
                     char id[16];
                     std::snprintf(id, sizeof(id), "%08X",
                                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(media)));
                     return std::string(id);
                   }() +
                   "] / " + path + " / エラー : ファイルが開けません\n");
    EXPECT_EQ(media->Release(), 0);
  }
  EXPECT_EQ(VornMedia::List().GetCount(), 0u);
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handles);
}

TEST_F(MediaTest, CreationLogsEachStepAndAFailedSampleLeavesTheMovieUnloaded) {
  StartModules();
  const std::string path = WriteMovie("clip.avi", {320, 240, 10, 440, 0.5});
  int calls = 0;
  // The callback is a plain function pointer and cannot capture, so it reaches the local count
  // through this static pointer, which must be set before the movie is created.
  static int* counter = nullptr;
  counter = &calls;
  VornMedia* media =
      CreateMediaFile(path.c_str(), [](uint32_t) -> uint32_t { return ++*counter, 0u; });
  ASSERT_EQ(media->IsLoaded(), 1u);
  EXPECT_GE(calls, 9);
  const std::string log = Log();
  EXPECT_NE(log.find(" / " + path + " / {\n\t"), std::string::npos) << log;
  EXPECT_NE(log.find("} 320x240 / Complete!\n"), std::string::npos) << log;
  EXPECT_EQ(VornMedia::List().GetEnd(), media);
  VornMedia* second = CreateMediaFile(path.c_str(), nullptr);
  EXPECT_EQ(VornMedia::List().GetEnd(), second);  // new movies at the back

  VornApp::SetLogFile("media.log");
  platform::testing::FailMovieCreateSample(E_OUTOFMEMORY);
  VornMedia* failed = CreateMediaFile(path.c_str(), nullptr);
  EXPECT_EQ(failed->IsLoaded(), 0u);
  EXPECT_EQ(failed->Play(1), 0u);
  const std::string failedLog = Log();
  // Only the end of the log is compared, since the id, path and earlier steps come before it.
  // strlen counts bytes, as size does, so the multi-byte text lines up.
  EXPECT_EQ(failedLog.substr(failedLog.size() - std::strlen("エラー : 初期化に失敗しました\n")),
            "エラー : 初期化に失敗しました\n");
}

TEST_F(MediaTest, TheTextureOutlivesItsMovieUntilItsOwnRelease) {
  StartModules();
  VornMedia* media =
      CreateMediaFile(WriteMovie("clip.avi", {64, 48, 10, 440, 0.5}).c_str(), nullptr);
  VornTexture* texture = nullptr;
  ASSERT_EQ(media->GetTexture(&texture), 1u);
  // One reference belongs to the movie and one to the caller of GetTexture; releasing the movie
  // gives up only the first.
  EXPECT_EQ(texture->GetRefCount(), 2u);
  EXPECT_EQ(media->Release(), 0);
  EXPECT_EQ(texture->GetRefCount(), 1u);
  EXPECT_EQ(texture->IsValid(), 1u);
  EXPECT_EQ(texture->GetImageWidth(), 64);
  EXPECT_EQ(texture->Release(), 0);
}

TEST_F(MediaTest, TheSoundPlaysWhilePlayingAndStopsWithStop) {
  StartModules();
  VornMedia* media = CreateMediaFile(WriteMovie("tone.avi", {64, 48, 30, 441, 1}).c_str(), nullptr);
  ASSERT_EQ(media->IsLoaded(), 1u);
  const uint32_t rate = platform::testing::AudioOutputRate();
  ASSERT_EQ(media->Play(0), 1u);
  double hz = 0, rms = 0;
  // Half a second of sound is rendered from a one-second tone, so the movie is still playing
  // throughout.
  movie_fixture::Measure(platform::testing::RenderAudio(rate / 2), rate, &hz, &rms);
  EXPECT_NEAR(hz, 441, 5);
  // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
  EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02);
  ASSERT_EQ(media->Stop(), 1u);
  movie_fixture::Measure(platform::testing::RenderAudio(rate / 4), rate, &hz, &rms);
  EXPECT_EQ(rms, 0.0);
}

}  // namespace
