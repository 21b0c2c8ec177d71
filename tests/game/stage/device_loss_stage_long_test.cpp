// A whole stage recorded by the bot, then played back from its replay block with the device
// lost every 7 frames (each loss reset by the next Present): the game's state does not depend on
// drawing, so every frame's state hash is the recording's, and every video-memory object that
// the losses had rebuilt is gone again once the stage has released its pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/harness/boss_bot.h"
#include "game/stage/state_hash.h"
#include "platform/testing.h"
#include "showcase_play.h"

namespace {

constexpr size_t kFrameLimit = 30000;
constexpr int kLossEvery = 7;

class DeviceLossStageTest : public showcase_play::Fixture {
 protected:
  // Frames until the stage is left; `each` runs before every frame.
  template <typename Each>
  std::vector<uint64_t> Play(Each each) {
    std::vector<uint64_t> hashes;
    for (int f = 0; hashes.size() < kFrameLimit && ScreenState == kScreenGame; ++f) {
      each(f);
      RunFrame();
      if (ScreenState != kScreenGame) break;
      hashes.push_back(StageStateHash());
    }
    return hashes;
  }
};

TEST_F(DeviceLossStageTest, AStagePlayedBackThroughLossesEvery7FramesEndsInTheSameState) {
  EnterStage(1);
  RunState.hitDetection = 0;
  LoadStageSeeded(777);
  BossBot bot{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
  const std::vector<uint64_t> recorded = Play([&](int f) { bot.Drive(f); });
  ASSERT_NE(ScreenState, kScreenGame) << "the stage ran to its end";
  ASSERT_EQ(ReplayData.stages[0].complete, 1);
  RunFrames(3);  // the bot's keys go up

  const unsigned liveAtStart = platform::testing::LiveD3D8Resources();
  const unsigned resetsBefore = platform::testing::ResetCalls();
  EnterPlayback(1);
  RunState.difficulty = ReplayData.difficulty;
  int losses = 0;
  const std::vector<uint64_t> played = Play([&](int f) {
    if (f % kLossEvery == kLossEvery - 1) {
      platform::testing::LoseDevices(false);
      ++losses;
    }
  });
  const unsigned resets = platform::testing::ResetCalls() - resetsBefore;
  std::printf("%zu frames, %d losses, %u resets\n", played.size(), losses, resets);

  ASSERT_EQ(played.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i)
    ASSERT_EQ(played[i], recorded[i]) << "first different frame " << i;
  EXPECT_EQ(RunState.score, ReplayData.stages[0].endScore);
  EXPECT_EQ(resets, static_cast<unsigned>(losses)) << "each loss is reset once, at the first try";
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), liveAtStart);
}

}  // namespace
