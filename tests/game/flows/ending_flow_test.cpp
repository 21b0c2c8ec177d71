// The three endings of a story game, each entered with the run that reaches it, played on by keys
// through the result screen and the ranking view back to the title; only ending A marks the game
// as cleared in the progress file.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/program_fixture.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/flows/flow_pilot.h"
#include "game/frontend/ending.h"
#include "platform/win32.h"

namespace {

struct EndingCase {
  uint32_t screen;
  EndingScene* scene;
  uint8_t choice;
  uint8_t clearedAfter;
};

// Named in the test list by its screen, not by its bytes (which hold a pointer).
void PrintTo(const EndingCase& c, std::ostream* os) { *os << "ScreenState " << c.screen; }

class EndingFlowTest : public GameProgramTest, public ::testing::WithParamInterface<EndingCase> {
 protected:
  EndingFlowTest() : GameProgramTest(ProgramFolder::kDemoWithSaves) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameProgramTest::SetUp());
    platform::testing::SkipRasterizing(true);
  }
  void TearDown() override {
    platform::testing::SkipRasterizing(false);
    GameProgramTest::TearDown();
  }

  // Enters the ending with a story run of hard difficulty that reaches it, and plays on to the
  // title: the screens met.
  std::vector<uint32_t> PlayEnding(const EndingCase& c);
};

std::vector<uint32_t> EndingFlowTest::PlayEnding(const EndingCase& c) {
  StartIn(c.screen, [&c] {
    SystemData.highestClearedStage = 5;
    std::memset(&ReplayData, 0, sizeof(ReplayData));
    RunState.gameMode = 0;
    RunState.difficulty = 2;
    RunState.stageChain = 1;
    RunState.stage = 6;
    RunState.credits = 2;
    RunState.continuesUsed = 1;
    RunState.score = 2000000;
    RunState.maxChain = 40;
    RunState.points = 500;
    RunState.endingChoice = c.choice;
  });
  // Cancel held runs the dialogue out; decide leaves the closing picture once its flash is gone.
  bool held = false;
  FlowStep ending{c.screen, [&c] {
                    const EndingScene& e = *c.scene;
                    return e.textDone && e.flashLevel <= 0 && !e.leaving ? 'Z' : 0;
                  }};
  FlowPilot pilot({ending,
                   {kScreenResult, [] { return ResultKey(0); }},
                   Keys(kScreenRankingView, {'X'}),
                   Keys(kScreenTitle, {})});
  std::vector<uint32_t> screens;
  const ProgramEnd end = RunProgram(8000, [&] {
    const bool dialogue = ScreenState == c.screen && !ScreenInitPending && !c.scene->textDone;
    if (dialogue != held) {
      platform::testing::PostKey('X', dialogue);
      held = dialogue;
    }
    pilot.AfterFrame();
    screens.push_back(ScreenState);
    return pilot.step() == 3;
  });
  EXPECT_TRUE(end.stopped);
  return ScreenSequence(screens);
}

TEST_P(EndingFlowTest, TheEndingLeadsThroughTheResultAndTheRankingToTheTitle) {
  SKIP_UNDER_SANITIZERS();
  const EndingCase c = GetParam();
  const std::vector<uint32_t> expected = {c.screen, kScreenResult, kScreenRankingView,
                                          kScreenTitle};
  ASSERT_EQ(PlayEnding(c), expected);
  EXPECT_EQ(RunState.rankingHighlight / 10, 2) << "the hard table";
  ProgressRecord saved{};
  ASSERT_EQ(ReadScrambledFile(PathOf("system.dat").c_str(), &saved, sizeof saved), 1u);
  EXPECT_EQ(saved.highestClearedStage, c.clearedAfter);
}

// Writes that fail part-way as the result screen saves: the flow completes without a word and
// the ranking and progress files of the last good writes stay as they were.
TEST_F(EndingFlowTest, FailedWritesAtTheResultLeaveTheEarlierFilesWhole) {
  SKIP_UNDER_SANITIZERS();
  const std::string ranking = ReadFile("ranking.dat"), progress = ReadFile("system.dat");
  ASSERT_FALSE(ranking.empty());
  platform::testing::MessageBoxCapture boxes;
  platform::testing::FailWritesAfter(10);
  const std::vector<uint32_t> screens = PlayEnding({kScreenEndingB, &EndingBScene, 2, 5});
  platform::testing::FailWritesAfter(-1);
  const std::vector<uint32_t> expected = {kScreenEndingB, kScreenResult, kScreenRankingView,
                                          kScreenTitle};
  EXPECT_EQ(screens, expected);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(ReadFile("ranking.dat"), ranking);
  EXPECT_EQ(ReadFile("system.dat"), progress);
}

const EndingCase kEndings[] = {
    {kScreenEndingA, &EndingAScene, 3, 6},
    {kScreenEndingB, &EndingBScene, 2, 5},
    {kScreenBadEnding, &BadEndingScene, 1, 5},
};

std::string EndingName(const ::testing::TestParamInfo<EndingCase>& info) {
  const char* names[] = {"A", "B", "Bad"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingFlowTest, ::testing::ValuesIn(kEndings), EndingName);

}  // namespace
