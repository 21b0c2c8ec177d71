// DrawGame over the worst frame of a boss fight (bench/full_pools.h) on stage 1's pictures: once
// with the device's rasterizing switched off, which leaves the game's draw passes, the engine's
// quads and the device's setup, and once drawn whole. Each iteration draws the same full pools.
// The same frame with empty pools is the fixed cost of every frame (clear, background, panels,
// present), to be taken from the first figure for the passes alone.
#include <benchmark/benchmark.h>

#include "bench/full_pools.h"
#include "game/harness/stage_fixture.h"
#include "game/stage/draw_game.h"
#include "platform/testing/d3d8.h"

namespace {

// The stage fixture outside a test: a window, the device, the game data and stage 1 loaded.
class BenchStage : public StageFixture {
 public:
  void Start() {
    SetUp();
    EnterStage(1);
    LoadStageSeeded(1);
    platform::testing::RecordDraws(false);
    full_pools::FillPools();
  }
  void EmptyPools() {
    for (Enemy& e : Enemies) e.active = 0;
    for (EnemyBullet& b : EnemyBullets) b.active = 0;
    for (PlayerShot& p : PlayerShots) p.active = 0;
    for (Item& i : Items) i.active = 0;
    for (ScorePopup& p : ScorePopups) p.active = 0;
    for (Notice& n : Notices) n.active = 0;
    for (Effect& e : Effects) e.active = 0;
  }
  void Stop() { TearDown(); }
  void TestBody() override {}
};

void DrawBossFight(benchmark::State& state, bool rasterize, bool empty = false) {
  BenchStage stage;
  stage.Start();
  if (empty) stage.EmptyPools();
  platform::testing::SkipRasterizing(!rasterize);
  for (auto _ : state) DrawGame();
  platform::testing::SkipRasterizing(false);
  stage.Stop();
}

void BossFightDrawPassesWithoutRasterizing(benchmark::State& state) { DrawBossFight(state, false); }
void BossFightDrawnWhole(benchmark::State& state) { DrawBossFight(state, true); }
void EmptyFrameWithoutRasterizing(benchmark::State& state) { DrawBossFight(state, false, true); }
BENCHMARK(BossFightDrawPassesWithoutRasterizing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BossFightDrawnWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyFrameWithoutRasterizing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
