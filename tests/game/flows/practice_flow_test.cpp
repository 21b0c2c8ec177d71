// A practice run from the logo to the ranking, then its replay played back from the slot the
// result screen stored it in: the real program on the demo data, driven by keys alone, with the
// hand-overs between the screens and stage play, the files they leave and the per-frame state
// of the playback checked against the recording run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/program_fixture.h"
#include "game/core/run_state.h"
#include "game/data/config.h"
#include "game/data/ranking.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/flows/flow_pilot.h"
#include "game/frontend/ranking_view.h"
#include "game/frontend/replay_select.h"
#include "game/frontend/result.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screen_kit.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int Z = 'Z', X = 'X', R = VK_RIGHT, D = VK_DOWN, U = VK_UP;
constexpr int kReplaySlot = 3;
constexpr int kFrameLimit = 40000;

// What a hand-over from one screen to the next left: the frame it happened in and the run.
struct HandOver {
  int frame = 0;
  uint32_t from = 0, to = 0;
  RunStateData run{};
  bool replayCleared = false;  // no stage block of ReplayData complete
  uint8_t stageOneComplete = 0;
  uint8_t highestCleared = 0;
};

class PracticeFlowTest : public GameProgramTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameProgramTest::SetUp());
    platform::testing::SkipRasterizing(true);
    ConfigRecord config = mkdata::SavedConfig();
    config.playerNotHittable = 1;
    ASSERT_EQ(WriteScrambledFile(PathOf("config.dat").c_str(), &config, kConfigSize), 1u);
    progress_ = mkdata::SavedProgress();
    progress_.highestClearedStage = 1;
    progress_.points = 1000;
    ASSERT_EQ(WriteScrambledFile(PathOf("system.dat").c_str(), &progress_, kProgressSize), 1u);
  }
  void TearDown() override {
    platform::testing::SkipRasterizing(false);
    GameProgramTest::TearDown();
  }

  ProgressRecord progress_{};
};

// Replay select: slot kReplaySlot's stage list, then its first stage.
int ReplayKey() {
  if (ReplayMenuLevel == kReplayStageList) return ReplayStageCursor == 0 ? Z : U;
  if (ReplayMenuLevel != kReplaySlotList) return 0;
  const int slot = ReplayPage * kReplayRowsPerPage + ReplayRow;
  return slot == kReplaySlot ? Z : slot < kReplaySlot ? D : U;
}

TEST_F(PracticeFlowTest, APracticeRunReachesTheRankingAndItsReplayPlaysBackInStep) {
  std::vector<FlowStep> steps = PracticeRunSteps(kReplaySlot);
  for (FlowStep& more : std::vector<FlowStep>{
           Keys(kScreenTitle, {R, R, Z}),  // replays
           {kScreenReplaySelect, ReplayKey},
           Keys(kScreenGame, {}),  // the playback plays itself
           Keys(kScreenReplaySelect, {X, X}),
           Keys(kScreenTitle, {R, Z, R, Z, R, Z}),  // practice, normal, stage 1
           Keys(kScreenFormSelect, {Z, Z, Z}),
           Keys(kScreenGame, {}),
       })
    steps.push_back(std::move(more));
  FlowPilot pilot(std::move(steps));
  StageHashes hashes;
  std::vector<uint32_t> screens;
  std::vector<HandOver> handOvers;
  std::map<uint32_t, std::set<int>> effects;  // per screen
  std::map<uint32_t, std::set<uint32_t>> music;
  platform::testing::PresentedFrame resultShown;
  int peek = 0;  // 1: the result's next frame is rasterized for its pixels
  int8_t rankReached = kRankNone;
  uint8_t replayName[6] = {};
  bool rankingLit = false;
  int8_t levelAfterPlayback = -1, slotAfterPlayback = -1;

  const ProgramEnd end = RunProgram(kFrameLimit, [&] {
    const ScreenFrameNote& note = notes_.back();
    pilot.AfterFrame();
    if (pilot.step() < 10) hashes.AfterFrame();
    if (!screens.empty() && screens.back() != ScreenState) {
      HandOver h{pilot.frame(), screens.back(), ScreenState, RunState};
      h.replayCleared = true;
      for (const ReplayStageBlock& b : ReplayData.stages) h.replayCleared &= b.complete == 0;
      h.stageOneComplete = ReplayData.stages[0].complete;
      h.highestCleared = SystemData.highestClearedStage;
      handOvers.push_back(h);
    }
    screens.push_back(ScreenState);
    effects[note.screenState].insert(note.effects.begin(), note.effects.end());
    music[note.screenState].insert(note.bgmRequested);

    if (ScreenState == kScreenResult) {
      rankReached = ResultScreen.rankReached;
      std::memcpy(replayName, ResultScreen.replayName, 6);
      if (peek == 1) {
        resultShown = platform::testing::LastPresentedFrame();
        platform::testing::SkipRasterizing(true);
        peek = 2;
      } else if (peek == 0 && !ScreenInitPending && ResultScreen.subState == kResultNameEntry &&
                 FadeMode == 0) {
        platform::testing::SkipRasterizing(false);
        peek = 1;
      }
    }
    if (ScreenState == kScreenReplaySelect && pilot.step() == 9 && levelAfterPlayback < 0 &&
        !ScreenInitPending) {
      levelAfterPlayback = ReplayMenuLevel;
      slotAfterPlayback = ReplayChosenSlot;
    }
    if (ScreenState == kScreenRankingView && RankingMenuLevel == 0)
      rankingLit |= RankingShownTable == 1 && RunState.rankingHighlight == 10 + rankReached;
    return pilot.step() + 1 == 13 && ScreenState == kScreenGame && !ScreenInitPending;
  });
  std::printf("%d frames, %d of stage play\n", end.frames, pilot.stageFrames());
  ASSERT_TRUE(end.stopped);
  ASSERT_LT(end.frames, kFrameLimit)
      << "stopped at screen " << ScreenState << ", step " << pilot.step();

  const std::vector<uint32_t> expected = {
      kScreenLogo,        kScreenTitle,      kScreenFormSelect,   kScreenGame, kScreenResult,
      kScreenRankingView, kScreenTitle,      kScreenReplaySelect, kScreenGame, kScreenReplaySelect,
      kScreenTitle,       kScreenFormSelect, kScreenGame};
  ASSERT_EQ(ScreenSequence(screens), expected);
  ASSERT_EQ(handOvers.size(), expected.size() - 1);

  // Formation select starts a practice run of stage 1 alone on normal, the record cleared.
  const HandOver& start = handOvers[2];
  EXPECT_EQ(start.run.gameMode, 1);
  EXPECT_EQ(start.run.difficulty, 1);
  EXPECT_EQ(start.run.stage, 1);
  EXPECT_EQ(start.run.stageChain, 0);
  EXPECT_EQ(start.run.credits, 0);
  EXPECT_EQ(start.run.hitDetection, 0) << "config.dat: not hittable";
  EXPECT_TRUE(start.replayCleared);
  // FinishStage hands the cleared stage to the result screen.
  const HandOver& finish = handOvers[3];
  EXPECT_EQ(finish.from, kScreenGame);
  EXPECT_EQ(finish.to, kScreenResult);
  EXPECT_EQ(finish.stageOneComplete, 1);
  EXPECT_GT(finish.run.score, 0u);
  EXPECT_GE(finish.highestCleared, 1);
  EXPECT_LT(rankReached, kRankEntrySlotOnly) << "a placed run enters its name";
  EXPECT_TRUE(rankingLit) << "the normal table with the run's row lit";

  // The sounds and the music of the screens met.
  EXPECT_TRUE(effects[kScreenTitle].count(kMenuSeCursor));
  EXPECT_TRUE(effects[kScreenTitle].count(kMenuSeDecide));
  EXPECT_TRUE(effects[kScreenResult].count(kMenuSeDecide));
  EXPECT_FALSE(effects[kScreenGame].empty());
  EXPECT_TRUE(music[kScreenTitle].count(1u));
  EXPECT_GT(music[kScreenGame].size(), 1u) << "stage play asks for its own music";

  // The result's own picture is on screen.
  EXPECT_GT(SignatureShare(resultShown, "bgp_re"), 0.3);
  EXPECT_EQ(DominantPicture(resultShown), "bgp_re");

  // The files, read back with the game's readers.
  LoadRankingFile(PathOf("ranking.dat").c_str());
  ASSERT_LT(rankReached, kRankEntrySlotOnly);
  EXPECT_EQ(RankingData.score[10 + rankReached], finish.run.score);
  ProgressRecord saved{};
  ASSERT_EQ(ReadScrambledFile(PathOf("system.dat").c_str(), &saved, sizeof saved), 1u);
  EXPECT_EQ(saved.points, AddProgressPoints(progress_.points, finish.run.points));
  EXPECT_GT(saved.points, progress_.points);
  EXPECT_EQ(saved.highestClearedStage, 1);
  auto replay = std::make_unique<ReplayRecord>();
  ASSERT_EQ(
      ReadScrambledFile(PathOf("replay/kvrpy_03.rpy").c_str(), replay.get(), sizeof(ReplayRecord)),
      1u);
  EXPECT_EQ(replay->stages[0].complete, 1);
  EXPECT_EQ(replay->score, finish.run.score);
  EXPECT_EQ(0, std::memcmp(replay->name, replayName, 6));
  EXPECT_NE(replay->name[0], kResultBlankCell) << "the replay was named";

  // The playback ran stage 1 as it was played, and went back to the slot's stage list.
  const HandOver& back = handOvers[8];
  EXPECT_EQ(back.from, kScreenGame);
  EXPECT_EQ(back.to, kScreenReplaySelect);
  EXPECT_EQ(levelAfterPlayback, kReplayStageList);
  EXPECT_EQ(slotAfterPlayback, kReplaySlot);
  ASSERT_GT(hashes.recorded.size(), 1000u);
  const long differs = FirstDifference(hashes.recorded, hashes.played);
  EXPECT_EQ(differs, -1) << "first differing frame of stage play: " << differs << " (recorded "
                         << hashes.recorded.size() << " frames, played " << hashes.played.size()
                         << ")";

  // The next practice run owes nothing to the playback.
  EXPECT_EQ(RunState.stageChain, 0);
  EXPECT_EQ(RunState.gameMode, 1);
  EXPECT_EQ(RunState.hitDetection, 0);
  EXPECT_EQ(RunState.continuesUsed, 0);
  EXPECT_EQ(RunState.credits, 0);
}

}  // namespace
