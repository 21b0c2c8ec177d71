// The result screen inside the running program: a finished practice run of normal difficulty
// enters a name, stores its replay in slot 7 under a name of its own, opens the ranking view on
// its row and goes back to the title; the files it leaves are read back as the program would.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "game/core/program_fixture.h"
#include "game/core/run_state.h"
#include "game/data/ranking.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/frontend/ranking_view.h"
#include "game/frontend/result.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

class ResultProgramTest : public GameProgramTest {
 protected:
  ResultProgramTest() : GameProgramTest(ProgramFolder::kDemoWithSaves) {}

  // Taps `keys` two frames apart from frame `frame`; returns the frame after the last.
  unsigned TapAll(unsigned frame, const std::vector<int>& keys) {
    for (int key : keys) {
      Tap(frame, key);
      frame += 2;
    }
    return frame;
  }
};

TEST_F(ResultProgramTest, APracticeRunEntersItsNameSavesItsReplayAndIsRanked) {
  StartIn(kScreenResult, [] {
    std::filesystem::remove("ranking.dat");
    SetDefaultRanking();
    std::memset(&ReplayData, 0, sizeof(ReplayData));
    ReplayData.difficulty = 1;
    ReplayData.gameMode = 1;
    ReplayData.controlType = 1;
    for (uint8_t& cell : ReplayData.name) cell = 38;
    ReplayData.score = 950;
    ReplayData.stages[0].complete = 1;
    RunState.difficulty = 1;
    RunState.gameMode = 1;
    RunState.credits = 0;
    RunState.score = 950;
    RunState.maxChain = 12;
    RunState.points = 300;
    ResultScreen.replaySlot = 0;  // as after the program's start
  });
  const int R = VK_RIGHT, L = VK_LEFT, U = VK_UP, D = VK_DOWN, Z = kDecide;
  // The tally takes decide on its 132nd frame; "ABCDEF" and the confirming decide.
  Tap(132, kDecide);
  unsigned f = TapAll(134, {Z, R, Z, R, Z, R, Z, R, Z, R, Z, Z});
  // Yes; slot 7; "REPLAY" (cells 17, 4, 15, 11, 0, 24) and the confirming decide.
  f = TapAll(f, {Z, D, D, D, D, D, D, D, Z});
  f = TapAll(f, {D, R, R, R, R, R, R, R, Z, U, L, L, L, Z, D, R, Z,
                 L, L, L, L, Z, U, L, Z, D, D, R, R, R, R, Z, Z});
  // The wipe out, the ranking view's wipe in, then cancel until the title.
  for (unsigned c = f + 60; c < f + 200; c += 4) Tap(c, kCancel);

  bool rankingShown = false;
  const ProgramEnd end = RunProgram(f + 300, [&] {
    if (ScreenState == kScreenRankingView && RankingMenuPicture)
      rankingShown = rankingShown || (RankingShownTable == 1 && RunState.rankingHighlight == 11);
    return ScreenState == kScreenTitle;
  });
  ASSERT_TRUE(end.stopped);
  EXPECT_EQ(ScreenState, kScreenTitle);
  EXPECT_TRUE(rankingShown) << "table 1 with row 1 lit";

  LoadRankingFile(PathOf("ranking.dat").c_str());
  const uint8_t abcdef[6] = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(RankingData.score[11], 950u);
  EXPECT_EQ(RankingData.maxChain[11], 12u);
  EXPECT_EQ(0, std::memcmp(RankingData.name[11], abcdef, 6));
  EXPECT_EQ(RankingData.score[12], 900u);

  ProgressRecord progress{};
  ASSERT_EQ(ReadScrambledFile(PathOf("system.dat").c_str(), &progress, sizeof(progress)), 1u);
  EXPECT_EQ(progress.points, mkdata::SavedProgress().points + 300);
  EXPECT_EQ(progress.points, 12645u);

  auto saved = std::make_unique<ReplayRecord>();
  ASSERT_EQ(
      ReadScrambledFile(PathOf("replay/kvrpy_07.rpy").c_str(), saved.get(), sizeof(ReplayRecord)),
      1u);
  const uint8_t replay[6] = {17, 4, 15, 11, 0, 24};
  EXPECT_EQ(0, std::memcmp(saved->name, replay, 6));
  EXPECT_EQ(saved->score, 950u);
  ScanReplaySlots();
  EXPECT_EQ(ReplaySummaries[7].valid, 1);
  EXPECT_EQ(0, std::memcmp(ReplaySummaries[7].name, replay, 6));
}

}  // namespace
