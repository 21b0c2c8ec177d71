// The whole game loop over a practice run, headless on the demo data: logo, title, formation
// select, stage 1 played to its end by the boss-fight bot (the player not hittable), the result
// with its name and replay, the ranking view and back to the title, as the in-process flow
// tests run it. Frames per second of the front end's screens and of stage play are counted
// apart, with the device's rasterizing switched off (the game's own work) and on. Run it on one
// core: taskset -c 2 build/release/bench/flow_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <time.h>

#include "bench/program_run.h"
#include "game/core/run_state.h"
#include "game/data/config.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/flows/flow_pilot.h"
#include "tools/mkdata/save_files.h"

namespace {

struct FrameTimes {
  double frontSeconds = 0, stageSeconds = 0;
  int frontFrames = 0, stageFrames = 0;
};

FrameTimes PlayPracticeRun(bool rasterize) {
  ProgramRun run;
  run.SetUp();
  ConfigRecord config = mkdata::SavedConfig();
  config.playerNotHittable = 1;
  WriteScrambledFile(run.PathOf("config.dat").c_str(), &config, kConfigSize);
  ProgressRecord progress = mkdata::SavedProgress();
  progress.highestClearedStage = 1;
  WriteScrambledFile(run.PathOf("system.dat").c_str(), &progress, kProgressSize);
  platform::testing::SkipRasterizing(!rasterize);

  FlowPilot pilot(PracticeRunSteps(3));
  FrameTimes t;
  double last = Now();
  run.RunProgram(40000, [&] {
    const double now = Now();
    const double seconds = now - last;
    last = now;
    if (ScreenState == kScreenGame && !ScreenInitPending) {
      t.stageSeconds += seconds;
      ++t.stageFrames;
    } else {
      t.frontSeconds += seconds;
      ++t.frontFrames;
    }
    pilot.AfterFrame();
    return pilot.done();
  });
  platform::testing::SkipRasterizing(false);
  run.TearDown();
  return t;
}

void BM_PracticeRun(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const bool rasterize = state.range(0) != 0;
  FrameTimes t;
  for (auto _ : state) t = PlayPracticeRun(rasterize);
  const double frames = t.frontFrames + t.stageFrames;
  const double seconds = t.frontSeconds + t.stageSeconds;
  state.counters["front_fps"] = t.frontFrames / t.frontSeconds;
  state.counters["stage_fps"] = t.stageFrames / t.stageSeconds;
  state.counters["all_fps"] = frames / seconds;
  state.counters["x_real_time"] = frames / seconds / 60.0;
  state.counters["front_frames"] = t.frontFrames;
  state.counters["stage_frames"] = t.stageFrames;
}
BENCHMARK(BM_PracticeRun)
    ->ArgName("rasterize")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
