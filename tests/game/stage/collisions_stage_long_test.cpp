// Whole stages of the demo data recorded by a bot with the shot test's broad phase and the pools'
// take-only sweeps, then played back from their replay blocks with every enemy testing every
// shot and every free-slot search starting at the first slot. The state hashes agree frame by
// frame: the same hits in the same order, the same slots taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/harness/boss_bot.h"
#include "game/pools/slot_search.h"
#include "game/stage/collisions.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "showcase_play.h"

namespace {

struct Played {
  int stage;
  int difficulty;
};

bool PlayedUnderSanitizers(const Played& p) {
#if defined(__SANITIZE_ADDRESS__)
  return p.stage == 1 || p.stage == 6;
#else
  (void)p;
  return true;
#endif
}

class CollisionsStageTest : public showcase_play::Fixture,
                            public ::testing::WithParamInterface<Played> {
 protected:
  void TearDown() override {
    ShotBroadPhase = true;
    SlotSearch::sweepsOn = true;
    showcase_play::Fixture::TearDown();
  }

  // Frames until the stage is left (at most `frames`); the state hash after each.
  std::vector<uint64_t> Play(size_t frames, BossBot* bot) {
    std::vector<uint64_t> hashes;
    for (int f = 0; hashes.size() < frames && ScreenState == kScreenGame; ++f) {
      if (bot) bot->Drive(f);
      RunFrame();
      if (ScreenState != kScreenGame) break;
      hashes.push_back(StageStateHash());
    }
    return hashes;
  }
};

// Recorded by a bot with the shortcuts, then played back from the replay block without them.
TEST_P(CollisionsStageTest, TheShortcutsKeepEveryFrameOfAWholeStage) {
  const Played p = GetParam();
  if (!PlayedUnderSanitizers(p)) GTEST_SKIP() << "played in the plain build";
  EnterStage(p.stage);
  RunState.difficulty = static_cast<uint8_t>(p.difficulty);
  RunState.hitDetection = 0;
  LoadStageSeeded(11u + static_cast<uint32_t>(p.stage * 10 + p.difficulty));
  BossBot bot{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
  const std::vector<uint64_t> fast = Play(30000, &bot);
  ASSERT_NE(ScreenState, kScreenGame) << "FinishStage stores the replay block";
  RunFrames(3);  // the bot's keys go up

  ShotBroadPhase = false;
  SlotSearch::sweepsOn = false;
  ReleaseStagePictures();
  ResetStageGlobals();
  EnterPlayback(p.stage);
  RunState.difficulty = static_cast<uint8_t>(p.difficulty);
  RunState.hitDetection = 0;
  const std::vector<uint64_t> plain = Play(fast.size(), nullptr);

  std::printf("stage %d d%d: %zu frames\n", p.stage, p.difficulty, fast.size());
  ASSERT_GT(fast.size(), 1000u) << "a whole stage";
  ASSERT_EQ(plain.size(), fast.size());
  for (size_t i = 0; i < fast.size(); ++i)
    ASSERT_EQ(plain[i], fast[i]) << "first different frame " << i;
}

constexpr Played kPlayed[] = {{1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 3}, {6, 3}};

INSTANTIATE_TEST_SUITE_P(Stages, CollisionsStageTest, ::testing::ValuesIn(kPlayed),
                         [](const ::testing::TestParamInfo<Played>& info) {
                           return "Stage" + std::to_string(info.param.stage) + "D" +
                                  std::to_string(info.param.difficulty);
                         });

}  // namespace
