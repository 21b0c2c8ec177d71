// A story stage of the demo data on each difficulty, played by a bot with hits off and recorded,
// then played back from its replay block: frame for frame the same state and the same number of
// random draws. Each stage is one whose scripts draw random numbers in many variants (stages 5
// and 6 have the most).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/harness/boss_bot.h"
#include "game/harness/emit_log.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "platform/win32.h"
#include "showcase_play.h"

namespace {

struct Replayed {
  int stage;
  int difficulty;
};

bool PlayedUnderSanitizers(const Replayed& r) {
#if defined(__SANITIZE_ADDRESS__)
  return r.difficulty == 3;
#else
  (void)r;
  return true;
#endif
}

class ShowcaseReplayTest : public showcase_play::Fixture,
                           public ::testing::WithParamInterface<Replayed> {};

TEST_P(ShowcaseReplayTest, ARecordedStagePlaysBackWithTheSameStateAndDraws) {
  const Replayed r = GetParam();
  if (!PlayedUnderSanitizers(r)) GTEST_SKIP() << "played in the plain build";

  EnterStage(r.stage);
  RunState.difficulty = static_cast<uint8_t>(r.difficulty);
  RunState.hitDetection = 0;
  LoadStageSeeded(7u + static_cast<uint32_t>(r.stage * 10 + r.difficulty));
  emit_log::Start();
  BossBot bot{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
  constexpr size_t kLimit = 30000;
  const StageTrace recorded = PlayStage(kLimit, &bot);
  emit_log::Stop();
  std::printf("stage %d d%d: %zu frames recorded, %d variants drew random numbers\n", r.stage,
              r.difficulty, recorded.hashes.size(), emit_log::DrawingCount());
  EXPECT_GE(emit_log::DrawingCount(), 8) << "a stage of many random scripts";
  ASSERT_NE(ScreenState, kScreenGame) << "FinishStage stores the replay block";
  RunFrames(3);  // the bot's keys go up

  // The stage once more from its replay block, as the replay-select screen starts it.
  ReleaseStagePictures();
  ResetStageGlobals();
  EnterPlayback(r.stage);
  RunState.difficulty = static_cast<uint8_t>(r.difficulty);
  RunState.hitDetection = 0;
  const StageTrace played = PlayStage(recorded.hashes.size(), nullptr);

  ASSERT_EQ(played.hashes.size(), recorded.hashes.size());
  for (size_t i = 0; i < recorded.hashes.size(); ++i) {
    ASSERT_EQ(played.hashes[i], recorded.hashes[i]) << "first different frame " << i;
    ASSERT_EQ(played.draws[i], recorded.draws[i]) << "frame " << i;
  }
}

constexpr Replayed kReplayed[] = {{5, 0}, {6, 1}, {5, 2}, {6, 3}};

INSTANTIATE_TEST_SUITE_P(Stages, ShowcaseReplayTest, ::testing::ValuesIn(kReplayed),
                         [](const ::testing::TestParamInfo<Replayed>& info) {
                           return "Stage" + std::to_string(info.param.stage) + "D" +
                                  std::to_string(info.param.difficulty);
                         });

}  // namespace
