// Cost of the enemy scripts: one runner call for each variant at the first t at which it emits
// (pools emptied before each call), and the worst frame of stage 1's scripts: 300 enemies
// firing the 120-bullet ring of script 5 on difficulty 3, into an empty and into a full bullet
// pool, against the 16 ms frame; the two largest volleys of scripts 22-42 (22 and 36 on
// difficulty 3), 155's widest fan, the two-beam calls of 175 and 176 (120 life-1 bullets on every
// frame once charged) and 163 on difficulty 2 in a step that sends both upper groups, each into an
// empty and a full bullet pool; a frame with both beams of 137 and 148 firing; and, per stage, the
// busiest frame of the whole-stage runs.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "bench/frame_state.h"
#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"
#include "game/stage/bullet_pass.h"
#include "game/stage/enemy_passes.h"

namespace {

constexpr int kSlot = 20;

// Seconds on the monotonic clock (<chrono> does not build under the game's execution
// character set).
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void EmptyPools() {
  std::memset(Enemies, 0, sizeof Enemies);
  std::memset(EnemyBullets, 0, sizeof EnemyBullets);
  std::memset(Effects, 0, sizeof Effects);
}

void PlaceEnemy(int slot, float x, float y, int t) {
  Enemy& e = Enemies[slot];
  e.active = 1;
  e.hp = e.maxHp = 5;
  e.angle = e.moveAngle = 1.5707964f;
  e.x = x;
  e.y = y;
  e.stepTimer = static_cast<int16_t>(t);
}

void PlacePlayer() {
  PlayerState.state = kShipPlaying;
  PlayerState.x = 320;
  PlayerState.y = 400;
}

// Empties the pools, places the running enemy and the one in slot 0.
void PlaceScene(int t) {
  EmptyPools();
  PlaceEnemy(0, 200, 100, 0);
  PlaceEnemy(kSlot, 320, 120, t);
  PlacePlayer();
}

int emitted = 0;
int bulletsEmitted = 0;
int enemiesEmitted = 0;
void CountBullet(int16_t, int16_t, int16_t, float, float, float, float, float, float, float, float,
                 float, float, float, float, int16_t) {
  ++emitted;
  ++bulletsEmitted;
}
int32_t CountEnemy(int32_t, float, float, float, float, int32_t slot) {
  ++emitted;
  ++enemiesEmitted;
  return slot < 0 ? 10 : slot;
}
void CountEffect(int32_t, float, float, float, int32_t) { ++emitted; }
void CountSound(int32_t) { ++emitted; }

// The first t in 1..600 at which the variant asks for anything, or 0.
void UseCountingDoor() {
  ScriptCallOuts counting = kRealScriptCallOuts;
  counting.fireBullet = CountBullet;
  counting.spawnEnemy = CountEnemy;
  counting.spawnEffect = CountEffect;
  counting.playSe = CountSound;
  ScriptDoor = counting;
}

int FirstEmittingT(int16_t base, int difficulty) {
  UseCountingDoor();
  RunState.difficulty = static_cast<uint8_t>(difficulty);
  int found = 0;
  for (int t = 1; t <= 600 && found == 0; ++t) {
    PlaceScene(t);
    emitted = 0;
    RunEnemyScript(kSlot, base, 0);
    if (emitted > 0) found = t;
  }
  ScriptDoor = kRealScriptCallOuts;
  return found;
}

void VariantCall(benchmark::State& state, int16_t base, int difficulty, int t) {
  RunState.difficulty = static_cast<uint8_t>(difficulty);
  SeedRandom(1);
  for (auto _ : state) {
    PlaceScene(t);
    const double start = Now();
    RunEnemyScript(kSlot, base, 0);
    const double stop = Now();
    state.SetIterationTime(stop - start);
  }
  int bullets = 0;
  for (const EnemyBullet& b : EnemyBullets) bullets += b.active;
  state.counters["t"] = t;
  state.counters["bullets"] = bullets;
}

// state.range(0): 1 starts each frame with every bullet slot live, 0 with none.
void WorstFrame(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  RunState.difficulty = 3;
  SeedRandom(1);
  for (auto _ : state) {
    EmptyPools();
    for (int slot = 0; slot < kEnemyCount; ++slot)
      PlaceEnemy(slot, 130.0f + static_cast<float>(slot % 30) * 12.0f,
                 20.0f + static_cast<float>(slot / 30) * 40.0f, 20);
    PlacePlayer();
    if (full)
      for (EnemyBullet& b : EnemyBullets) b.active = 1;
    const double start = Now();
    for (int slot = 0; slot < kEnemyCount; ++slot) RunEnemyScript(slot, 5, 0);
    const double stop = Now();
    state.SetIterationTime(stop - start);
  }
  state.counters["enemies"] = kEnemyCount;
  state.counters["calls_of_FireEnemyBullet"] = kEnemyCount * 120;
  state.counters["frame_budget_ms"] = 16;
}
BENCHMARK(WorstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One volley of a variant at t (a firing frame), the running enemy in motion step `step`;
// state.range(0): 1 starts it with every bullet slot live (each new bullet overwrites slot 0),
// 0 with none.
void Volley(benchmark::State& state, int16_t base, int difficulty, int t, int step = 0) {
  const bool full = state.range(0) != 0;
  RunState.difficulty = static_cast<uint8_t>(difficulty);
  SeedRandom(1);
  UseCountingDoor();
  bulletsEmitted = enemiesEmitted = 0;
  PlaceScene(t);
  Enemies[kSlot].step = static_cast<int8_t>(step);
  RunEnemyScript(kSlot, base, 0);
  ScriptDoor = kRealScriptCallOuts;
  for (auto _ : state) {
    PlaceScene(t);
    Enemies[kSlot].step = static_cast<int8_t>(step);
    if (full)
      for (EnemyBullet& b : EnemyBullets) b.active = 1;
    const double start = Now();
    RunEnemyScript(kSlot, base, 0);
    const double stop = Now();
    state.SetIterationTime(stop - start);
  }
  state.counters["t"] = t;
  state.counters["enemies"] = enemiesEmitted;
  state.counters["bullets"] = bulletsEmitted;
}
BENCHMARK_CAPTURE(Volley, 3022, 22, 3, 10)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Volley, 3036, 36, 3, 40)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// 155 on difficulty 3 at t 32,760: a fan of 2 x 6552 bullets that fills the pool and then
// overwrites slot 0 for the rest.
BENCHMARK_CAPTURE(Volley, 3155, 155, 3, 32760)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Both beams charged (t 60 also brings 175's sound and its pair of kind-115 enemies).
BENCHMARK_CAPTURE(Volley, 175, 175, 0, 60)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Volley, 175_t61, 175, 0, 61)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Volley, 176, 176, 0, 61)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Volley, 2163_step12, 163, 2, 70, 12)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A frame with both beams firing: 137 and 148, each past its switch, in two slots; each lays its
// sprites and a row of one-frame bullets (60 and 2 x 48). state.range(0) as for Volley.
void BeamFrame(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  constexpr int kSecondSlot = kSlot + 1;
  RunState.difficulty = 0;
  SeedRandom(1);
  for (auto _ : state) {
    PlaceScene(101);
    PlaceEnemy(kSecondSlot, 260, 100, 101);
    if (full)
      for (EnemyBullet& b : EnemyBullets) b.active = 1;
    const double start = Now();
    RunEnemyScript(kSlot, 137, 0);
    RunEnemyScript(kSecondSlot, 148, 0);
    const double stop = Now();
    state.SetIterationTime(stop - start);
  }
  int bullets = 0;
  for (const EnemyBullet& b : EnemyBullets) bullets += b.active;
  state.counters["bullets"] = bullets;
}
BENCHMARK(BeamFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The frame of the whole-stage runs of a stage with the most enemies and bullets live, from its
// fixture (tests/fixtures/bench/frame_stage<stage>.bin.gz, the state before the frame); the
// template table comes from the built "stg.dat". state.range(0): 0 times RunEnemyScripts, 1
// UpdateEnemyBullets, 2 both in a row; every iteration starts from the fixture's state.
bool ReadFrameFixture(const std::string& path, frame_state::State& s) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  const int n = gzread(f, &s, sizeof s);
  char extra = 0;
  const bool one = n == static_cast<int>(sizeof s) && gzread(f, &extra, 1) == 0;
  gzclose(f);
  return one && frame_state::Valid(s);
}

void BusiestStageFrame(benchmark::State& state, int stage) {
  static frame_state::State s;
  const std::string path = std::string(HALVORINTH_SOURCE_DIR "/tests/fixtures/bench/frame_stage") +
                           std::to_string(stage) + ".bin.gz";
  if (!ReadFrameFixture(path, s) || chdir(HALVORINTH_BINARY_DIR "/bin") != 0) {
    state.SkipWithError(("no fixture " + path + " or no built stg.dat").c_str());
    return;
  }
  frame_state::Restore(s);
  const int passes = static_cast<int>(state.range(0));
  int bullets = 0, enemies = 0;
  for (const EnemyBullet& b : EnemyBullets) bullets += b.active;
  for (const Enemy& e : Enemies) enemies += e.active;
  for (auto _ : state) {
    frame_state::RestorePools(s);
    const double start = Now();
    if (passes != 1) RunEnemyScripts();
    if (passes != 0) UpdateEnemyBullets();
    const double stop = Now();
    state.SetIterationTime(stop - start);
  }
  state.counters["difficulty"] = s.difficulty;
  state.counters["bullets"] = bullets;
  state.counters["enemies"] = enemies;
}
BENCHMARK_CAPTURE(BusiestStageFrame, stage1, 1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusiestStageFrame, stage2, 2)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusiestStageFrame, stage3, 3)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusiestStageFrame, stage4, 4)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusiestStageFrame, stage5, 5)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusiestStageFrame, stage6, 6)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (int base = 1; base <= kScriptBaseIds; ++base)
    for (int d = 0; d < kScriptDifficulties; ++d) {
      if (FindScriptBody(base + 1000 * d) == nullptr) continue;
      const int t = FirstEmittingT(static_cast<int16_t>(base), d);
      if (t == 0) continue;
      const std::string name = "Variant/" + std::to_string(base + 1000 * d);
      benchmark::RegisterBenchmark(name.c_str(), VariantCall, static_cast<int16_t>(base), d, t)
          ->UseManualTime()
          ->Unit(benchmark::kNanosecond);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
