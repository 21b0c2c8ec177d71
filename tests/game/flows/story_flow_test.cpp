// A story game from the logo through the opening movie into stage 1 and out again by the pause
// panel, played on joystick 0 alone (F2, which only the keyboard has, aside): the run's start
// values reach stage play, and a quit run goes straight back to the title, with no tally.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/texture.h"
#include "game/core/program_fixture.h"
#include "game/core/run_state.h"
#include "game/data/config.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/flows/flow_pilot.h"
#include "game/frontend/form_select.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int Z = 'Z';
// Menu buttons of the pad other than the generator's, so that the configured ones are seen to
// count.
constexpr uint32_t kPadDecide = 5, kPadCancel = 6;

struct StoryRun {
  ProgramEnd end;
  std::vector<uint32_t> screens;  // ScreenSequence of the run
  RunStateData inStage{};         // in stage play's 30th frame
  uint8_t chosen[3] = {};         // the formation the run starts with
  int movieFrames = 0;
  int stageFrames = 0;
  bool partPictures = false;  // formation select had a part picture to show
};

const std::vector<uint32_t> kStoryScreens = {kScreenLogo,         kScreenTitle, kScreenFormSelect,
                                             kScreenOpeningMovie, kScreenGame,  kScreenTitle};

class StoryFlowTest : public GameProgramTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameProgramTest::SetUp());
    platform::testing::SkipRasterizing(true);
    ConfigRecord config = mkdata::SavedConfig();
    config.menuDecide = kPadDecide;
    config.menuCancel = kPadCancel;
    ASSERT_EQ(WriteScrambledFile(PathOf("config.dat").c_str(), &config, kConfigSize), 1u);
    PlugJoystick();
  }
  void TearDown() override {
    platform::testing::SkipRasterizing(false);
    GameProgramTest::TearDown();
  }

  // Logo, start, easy, three decides, the movie skipped after a second, F2 a second into stage
  // 1 and decide on the pause panel's first choice: back at the title. `each` runs after every
  // frame.
  StoryRun PlayStory(const std::function<void(const StoryRun&)>& each);
};

StoryRun StoryFlowTest::PlayStory(const std::function<void(const StoryRun&)>& each) {
  StoryRun run;
  FlowStep movie{kScreenOpeningMovie, [&run] { return run.movieFrames >= 60 ? Z : 0; }, true};
  bool paused = false;
  FlowStep stage{kScreenGame, [&] {
                   if (run.stageFrames < 60) return 0;
                   if (!paused) {
                     paused = true;
                     return static_cast<int>(VK_F2);
                   }
                   return PausePanel.state == kPanelOpen && PausePanel.alpha >= 255 ? Z : 0;
                 }};
  FlowPilot pilot({
      Keys(kScreenLogo, {Z, Z}, true),
      Keys(kScreenTitle, {Z, Z}),  // start, easy
      Keys(kScreenFormSelect, {Z, Z, Z}),
      movie,
      stage,
      Keys(kScreenTitle, {}),
  });
  pilot.press = JoystickPresses(kPadDecide, kPadCancel);
  std::vector<uint32_t> screens;
  run.end = RunProgram(4000, [&] {
    pilot.AfterFrame();
    run.movieFrames += ScreenState == kScreenOpeningMovie;
    if (ScreenState == kScreenGame && !ScreenInitPending && ++run.stageFrames == 30)
      run.inStage = RunState;
    if (ScreenState == kScreenFormSelect) {
      for (int i = 0; i < 3; ++i) run.chosen[i] = RunState.formation[i];
      run.partPictures |= FormSelectPartPicture && FormSelectPartPicture->IsValid();
    }
    screens.push_back(ScreenState);
    if (each) each(run);
    return pilot.step() == 5;
  });
  run.screens = ScreenSequence(screens);
  return run;
}

// The formation the run started with is the one saved in the progress file.
std::vector<uint8_t> SavedFormation(const std::string& path) {
  ProgressRecord saved{};
  if (ReadScrambledFile(path.c_str(), &saved, sizeof saved) != 1) return {};
  const uint8_t* f = saved.savedFormations[FormSelectFormation];
  return {f, f + 3};
}

TEST_F(StoryFlowTest, AStoryGameOnThePadPassesTheMovieAndQuitsFromStageOne) {
  SKIP_UNDER_SANITIZERS();
  const StoryRun run = PlayStory(nullptr);
  ASSERT_TRUE(run.end.stopped);
  ASSERT_EQ(run.screens, kStoryScreens) << "stopped in frame " << run.end.frames;
  EXPECT_GE(run.movieFrames, 60);
  EXPECT_TRUE(run.partPictures);
  EXPECT_EQ(run.inStage.gameMode, 0);
  EXPECT_EQ(run.inStage.difficulty, 0);
  EXPECT_EQ(run.inStage.stage, 1);
  EXPECT_EQ(run.inStage.stageChain, 1);
  EXPECT_EQ(run.inStage.credits, 3);
  EXPECT_EQ(RunState.stage, 100) << "quit from the pause panel: no tally, no result";
  EXPECT_EQ(SavedFormation(PathOf("system.dat")), std::vector<uint8_t>(run.chosen, run.chosen + 3));
}

// The device lost and held for half a second: during the logo's first fade, a third of a second
// into the movie and in stage play. Each time the game goes on once the device is back.
TEST_F(StoryFlowTest, TheFlowGoesOnAfterTheDeviceIsLostInAFadeTheMovieAndStagePlay) {
  SKIP_UNDER_SANITIZERS();
  int frame = 0, lost = 0;
  unsigned presentsBack = 0;  // presents in frames after each loss was released
  const StoryRun run = PlayStory([&](const StoryRun& r) {
    ++frame;
    const bool start =
        frame == 5 || (r.movieFrames == 20 && lost == 1) || (r.stageFrames == 10 && lost == 2);
    if (start) {
      platform::testing::LoseDevices(true);
      ++lost;
      frame = 1000 * lost;
    }
    if (frame == 1000 * lost + 30) platform::testing::ReleaseDeviceLoss();
    if (frame > 1000 * lost + 32 && frame < 1000 * lost + 40)
      presentsBack += notes_.back().presents;
  });
  ASSERT_TRUE(run.end.stopped);
  EXPECT_EQ(lost, 3);
  EXPECT_EQ(run.screens, kStoryScreens) << "stopped in frame " << run.end.frames;
  EXPECT_GE(presentsBack, 3u * 5u) << "frames are shown again after each loss";
  EXPECT_EQ(RunState.stage, 100);
}

// BeginScene refused on random frames (a fixed seed): the same screens and the same file.
TEST_F(StoryFlowTest, RefusedScenesChangeNeitherTheScreensNorTheFiles) {
  SKIP_UNDER_SANITIZERS();
  std::mt19937 random(20261213);
  int refused = 0;
  const StoryRun run = PlayStory([&](const StoryRun&) {
    if (random() % 8 == 0) {
      platform::testing::FailBeginScenes(1);
      ++refused;
    }
  });
  ASSERT_TRUE(run.end.stopped);
  EXPECT_GT(refused, 20);
  EXPECT_EQ(run.screens, kStoryScreens) << "stopped in frame " << run.end.frames;
  EXPECT_EQ(RunState.stage, 100);
  EXPECT_EQ(SavedFormation(PathOf("system.dat")), std::vector<uint8_t>(run.chosen, run.chosen + 3));
}

// Without the part pictures' archive formation select shows none, and the run goes on.
TEST_F(StoryFlowTest, WithoutThePartPicturesTheFlowCompletes) {
  SKIP_UNDER_SANITIZERS();
  ASSERT_TRUE(std::filesystem::remove(PathOf("stg6.dat")));
  const StoryRun run = PlayStory(nullptr);
  ASSERT_TRUE(run.end.stopped);
  EXPECT_EQ(run.screens, kStoryScreens) << "stopped in frame " << run.end.frames;
  EXPECT_FALSE(run.partPictures);
  EXPECT_EQ(run.inStage.stage, 1);
}

// Writes that fail part-way: the flow completes without a word, and the progress file of the
// last good write stays as it was.
TEST_F(StoryFlowTest, FailedWritesLeaveTheEarlierFileWholeAndReportNothing) {
  SKIP_UNDER_SANITIZERS();
  ProgressRecord before = mkdata::SavedProgress();
  ASSERT_EQ(WriteScrambledFile(PathOf("system.dat").c_str(), &before, kProgressSize), 1u);
  const std::string bytes = ReadFile("system.dat");
  platform::testing::MessageBoxCapture boxes;
  platform::testing::FailWritesAfter(10);
  const StoryRun run = PlayStory(nullptr);
  platform::testing::FailWritesAfter(-1);
  ASSERT_TRUE(run.end.stopped);
  EXPECT_EQ(run.screens, kStoryScreens) << "stopped in frame " << run.end.frames;
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(ReadFile("system.dat"), bytes);
}

}  // namespace
