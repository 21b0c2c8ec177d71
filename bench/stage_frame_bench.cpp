// The worst frame of a boss fight (bench/full_pools.h), timed through the update passes of the
// phase, collisions included. Each iteration starts from the same full pools, restored outside
// the timed region.
#include <benchmark/benchmark.h>

#include "bench/full_pools.h"
#include "game/pools/slot_search.h"
#include "game/stage/collisions.h"

namespace {

using full_pools::FillPools;
using full_pools::PoolSnapshot;

// shortcuts 1: the shot test's broad phase and the pools' take-only sweeps; 0: every enemy
// against every shot and every free-slot search from the first slot (the same frame, for
// comparison).
void BossFightUpdatePasses(benchmark::State& state) {
  ShotBroadPhase = state.range(0) != 0;
  SlotSearch::sweepsOn = state.range(0) != 0;
  FillPools();
  static PoolSnapshot full;
  full.Take();
  for (auto _ : state) {
    state.PauseTiming();
    full.Restore();
    StagePhase = kPhaseBoss;
    state.ResumeTiming();
    RunPhasePasses(kPhaseBoss);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BossFightUpdatePasses)
    ->ArgName("shortcuts")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
