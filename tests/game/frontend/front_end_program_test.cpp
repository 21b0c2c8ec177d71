// The front end inside the running program: the logo leading to the title menu, and the title
// menu ending the program, through the real start-up and main loop on the demo data.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/app.h"
#include "game/core/music.h"
#include "game/core/program_fixture.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/data/system_data.h"
#include "game/frontend/logo.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/title.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int kDecide = 'Z';

using FrontEndProgramTest = GameProgramTest;

TEST_F(FrontEndProgramTest, TheLogoLeadsToTheTitleMenuInFrame402) {
  // The first logo stands in frame 100, its picture shown over black.
  int lit = 0;
  At(101, [&lit] {
    const platform::testing::PresentedFrame shown = platform::testing::LastPresentedFrame();
    for (uint32_t pixel : shown.pixels) lit += (pixel & 0xFFFFFF) != 0;
  });
  const ProgramEnd end = RunProgram(1000, ScreenIs(kScreenTitle));
  ASSERT_TRUE(end.stopped);
  EXPECT_EQ(end.frames, 402);
  EXPECT_EQ(notes_.back().screenInitPending, 1) << "the title loads in the next frame";
  EXPECT_EQ(notes_.front().bgmRequested, 0u);
  EXPECT_EQ(notes_.front().fadeMode, kFadeBlackIn);
  EXPECT_EQ(notes_[350].fadeMode, kFadeWipeOut) << "frame 351";
  for (const ScreenFrameNote& n : notes_) {
    ASSERT_EQ(n.screenState == kScreenTitle, &n == &notes_.back());
    EXPECT_EQ(n.presents, 1u);
    EXPECT_TRUE(n.effects.empty());
  }
  EXPECT_FALSE(VornApp::IsQuitRequested());
  EXPECT_GT(lit, 640 * 480 / 2);
  EXPECT_EQ(LogoPictures[0], nullptr) << "released with the device at the program's end";
}

// A decide tapped in frame 10 (the first fade-in) acts in that frame; a held key is in the key
// state of exactly its frames.
TEST_F(FrontEndProgramTest, ScriptedKeysReachTheScreenInTheirFrames) {
  Tap(10, kDecide);
  std::vector<uint8_t> pages;
  const ProgramEnd end = RunProgram(1000, [&] {
    pages.push_back(LogoPage);
    return ScreenState == kScreenTitle;
  });
  ASSERT_TRUE(end.stopped);
  EXPECT_EQ(pages[8], kLogoFirst);
  EXPECT_EQ(pages[9], kLogoSecond) << "decided in frame 10";
  EXPECT_EQ(end.frames, 10 + 50 + 100 + 51);

  TearDown();
  ASSERT_NO_FATAL_FAILURE(SetUp());
  Hold(5, VK_LEFT, 3);
  std::vector<bool> down(9);
  for (unsigned frame = 1; frame <= 9; ++frame)
    At(frame, [&down, frame] { down[frame - 1] = (GetKeyState(VK_LEFT) & 0x8000) != 0; });
  RunProgram(9);
  const std::vector<bool> expected = {false, false, false, false, true, true, true, false, false};
  EXPECT_EQ(down, expected);
}

// The title entered at start-up over the generator's save files; left twice to quit, decide:
// the program ends by itself in the release frame, with no next screen.
class TitleProgramTest : public GameProgramTest {
 protected:
  TitleProgramTest() : GameProgramTest(ProgramFolder::kDemoWithSaves) {}
};

TEST_F(TitleProgramTest, QuitEndsTheProgramInItsReleaseFrame) {
  uint32_t pointsAtStart = 0;
  StartIn(kScreenTitle, [&] { pointsAtStart = SystemData.points; });
  Tap(3, VK_LEFT);
  Tap(5, kDecide);
  const ProgramEnd end = RunProgram(200);
  EXPECT_FALSE(end.stopped);
  EXPECT_EQ(end.result, 0);
  EXPECT_EQ(pointsAtStart, mkdata::SavedProgress().points) << "start-up read the saves";
  ASSERT_EQ(end.frames, 5 + 51);
  EXPECT_TRUE(VornApp::IsQuitRequested());
  EXPECT_EQ(TitleChoice, kTitleToQuit);
  EXPECT_EQ(notes_.front().bgmRequested, 1u);
  EXPECT_EQ(notes_.front().fadeMode, kFadeWipeIn);
  EXPECT_EQ(notes_[2].effects, std::vector<int>{kMenuSeCursor});
  EXPECT_EQ(notes_[4].effects, std::vector<int>{kMenuSeDecide});
  EXPECT_EQ(notes_[4].fadeMode, kFadeWipeOut);
  EXPECT_EQ(notes_.back().screenState, kScreenTitle) << "no next screen";
  EXPECT_TRUE(HasFile("ranking.dat"));
  EXPECT_TRUE(HasFile("replay/kvrpy_00.rpy"));
}

TEST_F(TitleProgramTest, JoystickZeroMovesAndDecides) {
  PlugJoystick();
  StartIn(kScreenTitle);
  std::vector<int8_t> cursors, levels;
  HoldStick(3, 32767, 0);
  HoldJoystickButton(5, 0);
  RunProgram(6, [&] {
    cursors.push_back(TitleCursor);
    levels.push_back(TitleMenuLevel);
    return false;
  });
  ASSERT_EQ(cursors.size(), 6u);
  EXPECT_EQ(cursors[1], 0);
  EXPECT_EQ(cursors[2], 1) << "the stick right in frame 3";
  EXPECT_EQ(levels[3], kTitleMain);
  EXPECT_NE(levels[4], kTitleMain) << "button 0 in frame 5";
}

}  // namespace
