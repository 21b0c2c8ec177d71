// The logo screen: its timing without input, decide cutting either logo short, a held key, the
// leaving page, and frames whose scene cannot begin.
#include <gtest/gtest.h>

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/frontend/logo.h"
#include "game/frontend/screen_frame.h"
#include "game/harness/screen_fixture.h"
#include "platform/testing.h"

namespace {

constexpr int kDecide = 'Z';

class LogoTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    RunState.soundOn = 1;
    Bgm.requested = 1;  // so that the entry's request for silence shows
    EnterScreen(kScreenLogo);
  }

  // Runs up to and including frame `frame` (1 = the screen's first frame).
  void RunToFrame(int frame) {
    while (static_cast<int>(notes_.size()) < frame) Step();
  }
  // The frame (1-based) in which the release step wrote the title menu, or 0.
  int RunToRelease(int limit = 1000) {
    return RunUntilScreen(kScreenTitle, limit) ? static_cast<int>(notes_.size()) : 0;
  }
};

TEST_F(LogoTest, WithoutInputBothLogosStandTheirTimeAndTheReleaseComesInFrame402) {
  const ScreenFrameNote first = Step();
  EXPECT_EQ(first.bgmRequested, 0u) << "music 0 at entry";
  EXPECT_EQ(first.fadeMode, kFadeBlackIn);
  ASSERT_NE(LogoPictures[0], nullptr);
  ASSERT_NE(LogoPictures[1], nullptr);

  // The fade-in ends in frame 51, the count runs 51-150, the fade-out 151-201.
  RunToFrame(150);
  EXPECT_EQ(LogoPage, kLogoFirst);
  EXPECT_EQ(LogoCounter, 100);
  EXPECT_EQ(notes_[149].fadeMode, kFadeBlackOut);
  EXPECT_EQ(notes_[148].fadeMode, 0);
  RunToFrame(201);
  EXPECT_EQ(LogoPage, kLogoSecond);
  EXPECT_EQ(LogoCounter, 0);
  EXPECT_EQ(FadeMode, kFadeBlackIn);
  RunToFrame(351);
  EXPECT_EQ(LogoPage, kLogoLeaving);
  EXPECT_EQ(FadeMode, kFadeWipeOut);

  EXPECT_EQ(RunToRelease(), 402);
  EXPECT_EQ(ScreenInitPending, 1);
  EXPECT_EQ(LogoPictures[0], nullptr);
  EXPECT_EQ(LogoPictures[1], nullptr);
  for (const ScreenFrameNote& n : notes_) EXPECT_EQ(n.presents, 1u);
  EXPECT_TRUE(TakeEffectsPlayed().empty()) << "the logo plays no effect";
}

// Decide tapped in `frame`: the release frame that follows.
struct Skip {
  const char* when;
  int frame;
  int release;
};

TEST_F(LogoTest, DecideCutsTheLogoShort) {
  // clang-format off
  const Skip table[] = {
      // The second logo fades in at once (51 frames), stands 100, then the wipe (51).
      {"first fade-in", 10, 10 + 50 + 100 + 51},
      // The wipe starts at once.
      {"second fade-in", 210, 210 + 51},
      // The count stood at 100: the second logo still gets its own 100 frames.
      {"first fade-out", 170, 170 + 50 + 100 + 51},
      {"first logo standing", 100, 100 + 50 + 100 + 51},
      {"second logo standing", 300, 300 + 51},
  };
  // clang-format on
  for (const Skip& s : table) {
    SCOPED_TRACE(s.when);
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
    RunToFrame(s.frame - 1);
    Tap(kDecide);
    Step();
    EXPECT_EQ(RunToRelease(), s.release);
    EXPECT_TRUE(TakeEffectsPlayed().empty());
  }
}

TEST_F(LogoTest, AHeldDecideActsOnceAndPressesWhileLeavingChangeNothing) {
  RunToFrame(9);
  PressKeyFor(kDecide, 400);  // from frame 10 on
  Step();
  EXPECT_EQ(LogoPage, kLogoSecond);
  // Held through the second logo: it stands its time.
  EXPECT_EQ(RunToRelease(), 10 + 50 + 100 + 51);

  TearDown();
  ASSERT_NO_FATAL_FAILURE(SetUp());
  RunToFrame(299);
  Tap(kDecide);
  Step();  // frame 300
  ASSERT_EQ(LogoPage, kLogoLeaving);
  const float alpha = FadeAlpha;
  Step();
  Tap(kDecide);
  Step();
  EXPECT_EQ(FadeMode, kFadeWipeOut);
  EXPECT_FLOAT_EQ(FadeAlpha, alpha + 2 * 0.02f) << "no second fade";
  EXPECT_EQ(RunToRelease(), 300 + 51);
  EXPECT_TRUE(TakeEffectsPlayed().empty());
}

TEST_F(LogoTest, WhileTheSceneCannotBeginTheLogoStillCountsAndDecideStillActs) {
  RunToFrame(60);  // fade-in over, counting
  const unsigned presentsBefore = platform::testing::PresentCount();
  const int16_t counter = LogoCounter;
  platform::testing::FailBeginScenes(20);
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(platform::testing::PresentCount(), presentsBefore + 20) << "the last picture again";
  EXPECT_EQ(LogoCounter, counter + 20) << "the count goes on while no fade runs";

  // A running fade waits: only its draw advances it.
  RunToFrame(170);  // in the first fade-out
  const float alpha = FadeAlpha;
  platform::testing::FailBeginScenes(5);
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_FLOAT_EQ(FadeAlpha, alpha);
  Tap(kDecide);
  Step();
  EXPECT_EQ(LogoPage, kLogoSecond) << "decide acts without a picture";
  EXPECT_EQ(FadeMode, kFadeBlackIn);
  EXPECT_FLOAT_EQ(FadeAlpha, 1.0f);
}

}  // namespace
