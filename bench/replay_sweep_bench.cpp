// Every stage on every difficulty, with hits on and off and a few seeds, played to its end by
// the boss-fight bot in the stage fixture (no pictures) and then played back from the replay
// block it stored, after other leftovers in the pools' free records than the recording started
// on. One run per case; a playback whose state hash leaves the recording's, or that runs
// shorter or longer, ends its case with an error naming the first different frame. The
// counters give the recorded frames and the frames of the two plays together per second of
// processor time.
// bench/replay_sweep.sh runs the cases in a few processes side by side and sums them up.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/harness/boss_bot.h"
#include "game/harness/stage_fixture.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/state_hash.h"

namespace {

// A recorded stage is ended by the game at 28,000 input frames at the latest; a run that goes
// on past this is stuck (a panel the bot does not answer).
constexpr size_t kFrameLimit = 30000;

class SweepRun : public StageFixture {
 public:
  void TestBody() override {}
  using StageFixture::SetUp;
  using StageFixture::TearDown;

  // Recorded by the bot after one set of leftovers, then played back after another. An empty
  // text when every frame agrees, else what differs.
  std::string RecordAndPlayBack(int stage, int difficulty, int hits, uint32_t seed,
                                size_t* frames) {
    platform::testing::RecordDraws(false);
    platform::testing::SkipRasterizing(true);
    LeaveInFreeRecords(0x41);
    EnterStage(stage);
    RunState.difficulty = static_cast<uint8_t>(difficulty);
    RunState.hitDetection = static_cast<uint8_t>(hits);
    LoadStageSeeded(seed);
    BossBot bot{[this](int vk, unsigned n) { HoldKey(vk, n); }};
    const StageTrace recorded = PlayStage(kFrameLimit, &bot);
    *frames = recorded.hashes.size();
    if (ScreenState == kScreenGame) return "the recording did not end";
    RunFrames(3);  // the bot's keys go up

    ReleaseStagePictures();
    ResetStageGlobals();
    LeaveInFreeRecords(0x5A);
    EnterPlayback(stage);
    RunState.difficulty = static_cast<uint8_t>(difficulty);
    const StageTrace played = PlayStage(kFrameLimit, nullptr);
    platform::testing::SkipRasterizing(false);
    const size_t n = std::min(played.hashes.size(), recorded.hashes.size());
    for (size_t i = 0; i < n; ++i)
      if (played.hashes[i] != recorded.hashes[i] || played.draws[i] != recorded.draws[i])
        return "first different frame " + std::to_string(i);
    if (played.hashes.size() != recorded.hashes.size())
      return "played back " + std::to_string(played.hashes.size()) + " frames of " +
             std::to_string(recorded.hashes.size());
    return {};
  }
};

void RecordAndPlayBack(benchmark::State& state, int hits) {
  SweepRun run;
  run.SetUp();
  std::string fault;
  size_t frames = 0;
  for (auto _ : state)
    fault =
        run.RecordAndPlayBack(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              hits, static_cast<uint32_t>(state.range(2)), &frames);
  run.TearDown();
  state.counters["frames"] = static_cast<double>(frames);
  // Per second of processor time, the figure a loaded machine leaves comparable.
  state.counters["frames_per_cpu_s"] =
      benchmark::Counter(2.0 * static_cast<double>(frames), benchmark::Counter::kIsRate);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}
void HitsOff(benchmark::State& state) { RecordAndPlayBack(state, 0); }
void HitsOn(benchmark::State& state) { RecordAndPlayBack(state, 1); }

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"stage", "difficulty", "seed"})
      ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {0, 1, 2, 3}, {7, 41, 20261214}})
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
}
BENCHMARK(HitsOff)->Apply(Cases);
BENCHMARK(HitsOn)->Apply(Cases);

}  // namespace

BENCHMARK_MAIN();
