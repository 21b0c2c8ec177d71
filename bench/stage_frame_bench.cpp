// The worst frame of a boss fight (bench/full_pools.h), timed through the update passes of the
// phase, collisions included. Each iteration starts from the same full pools, restored outside
// the timed region.
#include <benchmark/benchmark.h>

#include "bench/full_pools.h"

namespace {

using full_pools::FillPools;
using full_pools::PoolSnapshot;

void BossFightUpdatePasses(benchmark::State& state) {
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
BENCHMARK(BossFightUpdatePasses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
