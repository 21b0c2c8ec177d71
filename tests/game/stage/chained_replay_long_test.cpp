// A story game recorded through stages 1 to 3 as they chain (each stage started on what the one
// before it left: its cut-ins, notices and panels), played by the bot with hits off; then each
// stage played back from its replay block as replay select starts it, on whatever the previous
// playback left. Every frame's state hash, the random draws and the stage's end score agree
// with the recording.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "game/harness/boss_bot.h"
#include "game/pools/pools.h"
#include "game/stage/state_hash.h"
#include "showcase_play.h"

namespace {

constexpr int kStages = 3;
constexpr int kFrameLimit = 3 * 30000;

struct Trace {
  std::vector<uint64_t> hashes;
  std::vector<uint32_t> draws;  // random draws since the seed, after each frame
};

class ChainedReplayTest : public showcase_play::Fixture {
 protected:
  // The trace of one loaded frame of stage play, or nothing between stages.
  void Note(std::map<int, Trace>* traces) {
    if (ScreenState != kScreenGame || ScreenInitPending) return;
    Trace& t = (*traces)[RunState.stage];
    t.hashes.push_back(StageStateHash());
    t.draws.push_back(GameRandom.draws);
  }
};

TEST_F(ChainedReplayTest, AStoryRunsChainedStagesPlayBackFrameForFrame) {
  EnterStage(1);
  RunState.stageChain = 1;
  RunState.difficulty = 1;
  RunState.hitDetection = 0;
  LoadStageSeeded(20261213);
  BossBot bot{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
  std::map<int, Trace> recorded;
  for (int f = 0; f < kFrameLimit && ScreenState == kScreenGame; ++f) {
    if (ScreenInitPending && RunState.stage > kStages) break;
    bot.Drive(f);
    RunFrame();
    Note(&recorded);
  }
  ASSERT_EQ(ScreenState, kScreenGame);
  ASSERT_EQ(RunState.stage, kStages + 1) << "stages 1 to 3 played to their end";
  // Stage 4 is not started: no screen runs while the bot's keys go up.
  ScreenState = 0;
  RunFrames(3);

  // Played back in another order: the first as by a program that has played nothing since its
  // start, each later one on what the one before left; stage 2 twice. Each
  // playback starts from the record as recorded, as replay select reads it from its file (the
  // end of a stage stores its live block into the record, in a playback too).
  const std::unique_ptr<ReplayRecord> record = std::make_unique<ReplayRecord>(ReplayData);
  ResetStageGlobals();
  for (int stage : {2, 3, 1, 2}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ReplayData = *record;
    const ReplayStageBlock& block = record->stages[stage - 1];
    ASSERT_EQ(block.complete, 1);
    const Trace& want = recorded[stage];
    EnterPlayback(stage);
    // As replay select takes them from the header.
    RunState.difficulty = ReplayData.difficulty;
    RunState.controlType = ReplayData.controlType;
    for (int k = 0; k < 3; ++k) RunState.formation[k] = ReplayData.formation[k];
    std::map<int, Trace> played;
    while (ScreenState == kScreenGame) {
      RunFrame();
      Note(&played);
      ASSERT_LE(played[stage].hashes.size(), want.hashes.size()) << "the playback runs on";
    }
    const Trace& got = played[stage];
    std::printf("stage %d: %zu frames, end score %u\n", stage, got.hashes.size(), block.endScore);
    ASSERT_EQ(got.hashes.size(), want.hashes.size());
    for (size_t i = 0; i < want.hashes.size(); ++i) {
      ASSERT_EQ(got.hashes[i], want.hashes[i]) << "first different frame " << i;
      ASSERT_EQ(got.draws[i], want.draws[i]) << "frame " << i;
    }
    EXPECT_EQ(RunState.score, block.endScore);
    EXPECT_EQ(ScreenState, kScreenReplaySelect);
  }
}

}  // namespace
