// The game's configuration, hot keys, main loop and screen-state machine.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "game/core/run_state.h"
#include "game/main.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "game/core/program_fixture.h"

namespace {

class GameMainTest : public GameProgramTest {
 protected:
  GameMainTest() : GameProgramTest(ProgramFolder::kEmpty) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameProgramTest::SetUp());
    vorn_trace::Start();
  }
  void TearDown() override {
    vorn_trace::Stop();
    GameProgramTest::TearDown();
  }
};

TEST_F(GameMainTest, ConfigurationIsExactlyTheGames) {
  ConfigureApplication();
  EXPECT_STREQ(VornApp::GetApplicationName(), "halvorinth");
  int32_t w = 0, h = 0;
  VornApp::GetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(VornApp::GetFrameRate(), 60);
  EXPECT_EQ(VornApp::IsWindowMode(), 1u);
  EXPECT_EQ(VornApp::IsShowCursor(), 0u);
  EXPECT_EQ(VornApp::IsDrawTitleInfo(), 0u);
  EXPECT_EQ(VornApp::GetUseOption(), 0x13u);
  EXPECT_EQ(VornApp::IsDrawStartupText(), 0u);
  EXPECT_EQ(VornApp::IsEventMode(), 0u);
  EXPECT_EQ(VornApp::IsWindowFrame(), 1u);
}

// Every state 3-15 has its driver, each with its own tests; no other value runs one.
TEST_F(GameMainTest, StatesOutsideTheScreensRunNoDriver) {
  for (uint32_t outside : {0u, 1u, 2u, 16u, 0xFFFFFFFFu}) {
    ScreenState = outside;
    ScreenInitPending = 1;
    EXPECT_FALSE(RunScreenDriver(outside));
    EXPECT_EQ(ScreenState, outside);
    EXPECT_EQ(ScreenInitPending, 1);
  }
}

TEST_F(GameMainTest, HotKeys) {
  OnHotKey(VK_SPACE, 0);
  OnHotKey(VK_SPACE, 0);
  OnHotKey('A', 0);
  EXPECT_EQ(vorn_trace::Count("VornGraphics::SaveScreenShot"), 2);
  EXPECT_FALSE(VornApp::IsQuitRequested());
  OnHotKey(VK_ESCAPE, 0);
  EXPECT_TRUE(VornApp::IsQuitRequested());
}

TEST_F(GameMainTest, TheProgramPassesThroughTheFrontEndIntoStageOne) {
  // The logo stands its 402 frames; on the title decide opens the difficulty page in frame
  // 410 and decide on the easiest leaves in frame 420, released 51 frames later. Formation
  // select takes its three decides in frames 480, 490 and 500 and is released 51 frames later.
  // The opening movie's first frame (552) still sees formation select's last decide as held;
  // decide pressed in its second frame leaves it, so the stage starts in frame 554. Escape
  // after it is handled by the pump of 555. The saved choice lands in the test's own program
  // folder.
  for (int frame : {409, 419, 479, 489, 499, 552})
    platform::testing::ScheduleKeyHold(frame, 'Z', 1);
  platform::testing::ScheduleKeyPress(554, VK_ESCAPE);
  EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);
  EXPECT_EQ(vorn_trace::Count("InitGameData"), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/system.dat")) << "the formation was saved";
  EXPECT_TRUE(VornApp::IsQuitRequested());
  EXPECT_EQ(ScreenState, 10u);
  EXPECT_EQ(ScreenInitPending, 0) << "the stage has started";
  EXPECT_EQ(RunState.stage, 1);
  EXPECT_EQ(RunState.stageChain, 1);
  EXPECT_EQ(RunState.gameMode, 0);
  EXPECT_EQ(RunState.difficulty, 0);
  EXPECT_EQ(RunState.lives, 5);
  EXPECT_EQ(RunState.options, 6);
  EXPECT_EQ(RunState.credits, 3);
  EXPECT_EQ(RunState.extendCount, 1);
  EXPECT_EQ(RunState.rankingHighlight, 20);
  EXPECT_NE(GameWindowHandle, nullptr);
  EXPECT_STREQ(GameDirectory, VornApp::GetExeDirectory());
  // The start-up report's one-second clock measurement, then paced: 554 frames of 16 ms and
  // the pump that ended the loop.
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 1000u + 555u * 16u);
}

}  // namespace
