// The ranking view and replay select inside the running program, over the generator's save
// files: from the title through the four ranking tables and back, then to replay select, slot
// 12 and its recorded stage, up to the frame that enters stage play with the replay's run.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/program_fixture.h"
#include "game/core/run_state.h"
#include "game/data/ranking.h"
#include "game/frontend/playback_run.h"
#include "game/frontend/ranking_view.h"
#include "game/frontend/replay_select.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

class RecordsProgramTest : public GameProgramTest {
 protected:
  RecordsProgramTest() : GameProgramTest(ProgramFolder::kDemoWithSaves) {}
};

TEST_F(RecordsProgramTest, TitleToRankingsAndBackThenAReplaysStageIntoStagePlay) {
  StartIn(kScreenTitle);
  // Title: left twice to the ranking item, decide; its wipe out ends in frame 58.
  Tap(3, VK_LEFT);
  Tap(5, VK_LEFT);
  Tap(7, kDecide);
  // Ranking view from frame 59, its wipe in over by frame 109: down through the tables, leave.
  for (unsigned f : {112u, 114u, 116u, 118u}) Tap(f, VK_DOWN);
  Tap(120, kCancel);
  // Title again from frame 172: right twice to the replay item, decide.
  Tap(174, VK_RIGHT);
  Tap(176, VK_RIGHT);
  Tap(178, kDecide);
  // Replay select from frame 230, its wipe in over by frame 280: slot 12 is page 2, row 2;
  // then stage 3, the one the practice replay recorded.
  for (unsigned f : {283u, 285u}) Tap(f, VK_RIGHT);
  for (unsigned f : {287u, 289u}) Tap(f, VK_DOWN);
  Tap(291, kDecide);
  for (unsigned f : {293u, 295u}) Tap(f, VK_DOWN);
  Tap(297, kDecide);

  std::vector<int8_t> tables;
  const RankingRecord saved = mkdata::SavedRanking();
  bool rankingAsSaved = false;
  const ProgramEnd end = RunProgram(600, [&] {
    if (ScreenState == kScreenRankingView && RankingMenuPicture) {
      if (tables.empty() || tables.back() != RankingShownTable) tables.push_back(RankingShownTable);
      rankingAsSaved = std::memcmp(&RankingData, &saved, sizeof saved) == 0;
    }
    return ScreenState == kScreenGame;
  });
  ASSERT_TRUE(end.stopped);
  EXPECT_EQ(end.frames, 297 + 51);
  std::vector<uint32_t> screens;
  for (const ScreenFrameNote& n : notes_)
    if (screens.empty() || screens.back() != n.screenState) screens.push_back(n.screenState);
  EXPECT_EQ(screens, (std::vector<uint32_t>{kScreenTitle, kScreenRankingView, kScreenTitle,
                                            kScreenReplaySelect, kScreenGame}));
  EXPECT_EQ(tables, (std::vector<int8_t>{0, 1, 2, 3, 0}));
  EXPECT_TRUE(rankingAsSaved) << "start-up read the saved ranking, the view changed nothing";
  EXPECT_EQ(notes_[119].effects, std::vector<int>{17}) << "cancel on the ranking, frame 120";
  EXPECT_EQ(notes_[290].effects, std::vector<int>{16}) << "slot 12 chosen, frame 291";
  EXPECT_EQ(notes_[296].effects, std::vector<int>{16}) << "stage 3 chosen, frame 297";

  EXPECT_EQ(notes_.back().screenInitPending, 1) << "the stage starts in the next frame";
  ExpectPlaybackOfSlot12Stage3();
}

}  // namespace
