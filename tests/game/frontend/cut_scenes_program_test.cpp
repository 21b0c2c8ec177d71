// The cut scenes in the real program on the demo data: a story game started from the title
// runs the opening movie before stage 1, and ending A plays to its closing picture and on to
// the result screen.
#include <gtest/gtest.h>

#include "game/core/program_fixture.h"
#include "game/core/run_state.h"
#include "game/data/system_data.h"
#include "game/frontend/ending.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "presented_share.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';
constexpr uint32_t kFormSelectViolet = 0x8246A0;  // "bgp_fm"
constexpr uint32_t kClosingBlue = 0x5AA0D2;       // "ed_bgp02"

class CutScenesProgramTest : public GameProgramTest {};

// Title: start and the easiest difficulty (released in frame 61). Formation select: three
// decides (released in frame 131). The movie from frame 132; decide in frame 200.
TEST_F(CutScenesProgramTest, AStoryGameOpensWithTheMovieAndDecideStartsStageOne) {
  StartIn(kScreenTitle);
  Tap(5, kDecide);
  Tap(10, kDecide);
  for (unsigned f : {70u, 75u, 80u}) Tap(f, kDecide);
  Tap(200, kDecide);
  platform::testing::PresentedFrame midMovie;
  At(181, [&] { midMovie = platform::testing::LastPresentedFrame(); });
  const ProgramEnd end = RunProgram(400, ScreenIs(kScreenGame));
  ASSERT_TRUE(end.stopped);
  EXPECT_EQ(notes_[130].screenState, kScreenOpeningMovie) << "formation select released";
  EXPECT_EQ(notes_[131].fadeMode, 0) << "the movie starts without a fade";
  EXPECT_EQ(end.frames, 200) << "decide leaves in its own frame";
  EXPECT_EQ(ScreenInitPending, 1);

  // Mid-movie the movie covers the whole picture: none of "bgp_fm" shows.
  EXPECT_EQ(Share(midMovie, kFormSelectViolet), 0);
  EXPECT_LT(Share(midMovie, 0x000000), 50) << "a picture, not black";

  EXPECT_EQ(RunState.gameMode, 0);
  EXPECT_EQ(RunState.difficulty, 0);
  EXPECT_EQ(RunState.stage, 1);
  EXPECT_EQ(RunState.stageChain, 1);
  EXPECT_EQ(RunState.lives, 5);
  EXPECT_EQ(RunState.credits, 3);
}

// Cancel held from frame 2 runs the dialogue (7,370 steps) out in frame 1476; the flash is
// gone in frame 1602; decide in 1650 leaves, released 51 frames later.
TEST_F(CutScenesProgramTest, EndingAPlaysToItsClosingPictureAndLeavesForTheResult) {
  StartIn(kScreenEndingA, [] { SystemData.highestClearedStage = 2; });
  Hold(2, kCancel, 1499);
  Tap(1650, kDecide);
  platform::testing::PresentedFrame dialogue, closing;
  uint8_t doneAt1476 = 0, doneAt1475 = 9;
  At(1476, [&] { doneAt1475 = EndingAScene.textDone; });
  At(1477, [&] { doneAt1476 = EndingAScene.textDone; });
  At(600, [&] { dialogue = platform::testing::LastPresentedFrame(); });
  At(1640, [&] { closing = platform::testing::LastPresentedFrame(); });
  const ProgramEnd end = RunProgram(2000, ScreenIs(kScreenResult));
  ASSERT_TRUE(end.stopped);
  EXPECT_EQ(doneAt1475, 0);
  EXPECT_EQ(doneAt1476, 1);
  EXPECT_EQ(end.frames, 1701);
  EXPECT_EQ(SystemData.highestClearedStage, 6);
  EXPECT_EQ(Share(dialogue, kClosingBlue), 0);
  EXPECT_GE(Share(closing, kClosingBlue), 50) << "the closing picture, the flash gone";
}

}  // namespace
