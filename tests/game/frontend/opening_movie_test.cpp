// The opening movie: decide or the movie's end leaves in the same frame, the movie covers the
// whole screen, no fade of its own, and a movie that cannot be opened leaves the background
// waiting for decide.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/call_record.h"
#include "engine/graphics/texture.h"
#include "engine/media/media.h"
#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/frontend/opening_movie.h"
#include "game/harness/screen_fixture.h"
#include "named_quads.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

constexpr int kDecide = 'Z';

class OpeningMovieTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    CoInitialize(nullptr);  // as the program's start does
    Bgm.requested = 1;
  }
  void TearDown() override {
    if (ScreenState == kScreenOpeningMovie && ScreenInitPending == 0) ReleaseOpeningMovie();
    platform::testing::ResetMovieControls();
    ScreenFixture::TearDown();
    CoUninitialize();
  }
  // One frame a sixtieth of a second after the last: the movie's clock is the program's.
  ScreenFrameNote Frame() {
    platform::testing::AdvanceClockNanoseconds(16'666'667);
    return Step();
  }
};

TEST_F(OpeningMovieTest, DecideInTheFirstFrameStartsStagePlayOnTheNext) {
  EnterScreen(kScreenOpeningMovie);
  Tap(kDecide);
  const ScreenFrameNote first = Step();
  EXPECT_EQ(first.bgmRequested, 0u);
  EXPECT_EQ(first.fadeMode, 0);
  EXPECT_EQ(first.presents, 1u);
  EXPECT_EQ(ScreenState, kScreenGame);
  EXPECT_EQ(ScreenInitPending, 1);
  EXPECT_EQ(OpeningMovie, nullptr);
  EXPECT_EQ(OpeningFrame, nullptr);
  EXPECT_EQ(FadeMode, 0) << "no fade on the way out";
}

TEST_F(OpeningMovieTest, WithoutInputTheFrameThatEndsTheMovieIsTheLast) {
  EnterScreen(kScreenOpeningMovie);
  Step();
  ASSERT_NE(OpeningFrame, nullptr);
  // The frame texture is a power of two over the movie's 320 x 240; the quad fills the screen.
  const std::vector<NamedQuad> quads = NamedQuads({{OpeningFrame, "movie"}});
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0],
            (NamedQuad{"movie",
                       {0, 0, OpeningFrame->GetImageWidth(), OpeningFrame->GetImageHeight()},
                       {0, 0, 640, 480},
                       0xFFFFFFFFu,
                       0}));
  EXPECT_EQ(OpeningMovie->GetWidth(), 320);
  EXPECT_EQ(OpeningFrame->GetImageWidth(), 512);

  int frames = 1;
  while (ScreenState == kScreenOpeningMovie && frames < 1000) {
    ASSERT_EQ(OpeningMovie->IsPlaying(), 1u) << "frame " << frames + 1;
    const ScreenFrameNote note = Frame();
    EXPECT_EQ(note.fadeMode, 0);
    ++frames;
  }
  EXPECT_EQ(ScreenState, kScreenGame);
  // Four seconds of movie at 60 frames a second.
  EXPECT_NEAR(frames, 240, 3);
  EXPECT_EQ(OpeningBackground, nullptr);
}

TEST_F(OpeningMovieTest, WithoutTheMovieTheBackgroundWaitsForDecide) {
  platform::testing::FailMovieOpenFile(E_FAIL);
  vorn_record::Start();
  EnterScreen(kScreenOpeningMovie);
  Step();
  EXPECT_EQ(OpeningFrame, nullptr);
  ASSERT_NE(OpeningMovie, nullptr);
  for (int i = 0; i < 400; ++i) Frame();
  EXPECT_EQ(ScreenState, kScreenOpeningMovie) << "the movie never ends";
  platform::testing::ClearRecordedDraws();
  vorn_record::Take();
  Step();
  std::vector<vorn_record::Call> blits;
  for (const vorn_record::Call& c : vorn_record::Take())
    if (c.name == "VornSurface::Blit") blits.push_back(c);
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].object, OpeningBackground);
  EXPECT_EQ(blits[0].args, (std::vector<int64_t>{0, 0, 0, 0, 640, 480}));
  EXPECT_TRUE(DecodeQuads(platform::testing::RecordedDraws(), {}).empty()) << "no movie quad";

  Tap(kDecide);
  Step();
  EXPECT_EQ(ScreenState, kScreenGame);
  EXPECT_EQ(OpeningMovie, nullptr);
  vorn_record::Stop();
}

}  // namespace
