// The game's configuration, hot keys, main loop and screen-state machine.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "game/core/run_state.h"
#include "game/main.h"
#include "game/core/screen_driver.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "game/core/program_fixture.h"

namespace {

struct Screen {
  uint32_t state;
  const char* driver;
};

// clang-format off
const Screen kScreens[] = {
    {5, "UpdateStartSettings"},
    {12, "UpdateEndingA"},      {13, "UpdateEndingB"},   {14, "UpdateBadEnding"},
    {15, "UpdateOpeningMovie"},
};
// clang-format on

int Count(const std::string& name) { return vorn_trace::Count(name.c_str()); }

int DriverCalls() {
  int n = 0;
  for (const Screen& s : kScreens) n += Count(s.driver);
  return n;
}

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

// Stage play (10), the logo (3), the title menu (6), formation select (4), the ranking view (7),
// replay select (8), the shop (9) and the result screen (11) have their own tests; the others are
// the front end's placeholders.
TEST_F(GameMainTest, EachStateRunsItsOwnDriverAndLoadsOnlyOnItsFirstFrame) {
  for (const Screen& s : kScreens) {
    vorn_trace::Start();
    ScreenInitPending = 1;
    for (int frame = 0; frame < 3; ++frame) {
      ScreenState = s.state;
      ASSERT_TRUE(RunScreenDriver(ScreenState));
      EXPECT_EQ(DriverCalls(), frame + 1) << s.driver;
      EXPECT_EQ(Count(s.driver), frame + 1) << s.driver;
      EXPECT_EQ(Count(std::string(s.driver) + ".load"), 1) << s.driver;
      ScreenInitPending = 0;
    }
  }
  for (uint32_t outside : {0u, 1u, 2u, 16u, 0xFFFFFFFFu}) {
    vorn_trace::Start();
    EXPECT_FALSE(RunScreenDriver(outside));
    EXPECT_EQ(DriverCalls(), 0);
  }
}

TEST_F(GameMainTest, ReleaseStepsWriteTheNextStateOfTheTable) {
  struct Transition {
    uint32_t from;
    uint8_t gameMode;
    uint32_t to;
  } table[] = {
      {5, 0, 10}, {12, 0, 11}, {13, 0, 11}, {14, 0, 11}, {15, 0, 10},
  };
  for (const Transition& t : table) {
    vorn_trace::Start();
    RunState.gameMode = t.gameMode;
    ScreenState = t.from;
    ScreenInitPending = 1;
    RunScreenDriver(ScreenState);  // loads and, its first item taken, releases
    EXPECT_EQ(ScreenState, t.to) << "from " << t.from;
    EXPECT_EQ(ScreenInitPending, 1) << "from " << t.from;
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
  // select takes its three decides in frames 480, 490 and 500 and is released 51 frames later;
  // the opening movie takes its first item on its first frame, so the stage starts in frame
  // 553. Escape after it is handled by the pump of 554. The saved choice lands in the test's
  // own program folder.
  for (int frame : {409, 419, 479, 489, 499}) platform::testing::ScheduleKeyHold(frame, 'Z', 1);
  platform::testing::ScheduleKeyPress(553, VK_ESCAPE);
  EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);
  EXPECT_EQ(vorn_trace::Count("InitGameData"), 1);
  EXPECT_EQ(Count("UpdateOpeningMovie"), 1);
  EXPECT_EQ(Count("UpdateOpeningMovie.release"), 1);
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
  // The start-up report's one-second clock measurement, then paced: 553 frames of 16 ms and
  // the pump that ended the loop.
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 1000u + 554u * 16u);
}

}  // namespace
