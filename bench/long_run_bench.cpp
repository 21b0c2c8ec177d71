// The whole game played over and over for a given time, uncapped (the virtual clock: frames never
// wait), by the in-process flows' pilot: the logo once, then loops of a practice run of stage 1
// by the boss-fight bot (the player not hittable), the result with its name and replay, the
// ranking view, replay select and the playback of that replay, back to the title. The program's
// memory is printed every `HALVORINTH_LONG_RUN_SAMPLE` seconds (default 30) and at the end of
// every loop: the resident set (and its anonymous and file-backed parts), the live heap and what
// the allocator holds from the system (the sanitizer's counts in an ASan build, malloc's
// otherwise), with whether the window is active (an inactive one holds the frames). With
// `HALVORINTH_LONG_RUN_TRIM` set the allocator's free pages are returned to the system at each
// loop's end, the figures sampled before and after. bench/long_run.sh runs it under ASan on a
// virtual display and judges the figures.
//
//   HALVORINTH_LONG_RUN_SECONDS=1800 build/asan/bench/long_run_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "bench/program_run.h"
#include "engine/core/app.h"
#include "game/core/run_state.h"
#include "game/data/config.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/flows/flow_pilot.h"
#include "game/frontend/replay_select.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator figures (g++ ships no header declaring them).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

constexpr int Z = 'Z', X = 'X', R = VK_RIGHT, D = VK_DOWN, U = VK_UP;
constexpr int kSlot = 3;

double EnvSeconds(const char* name, double fallback) {
  const char* value = getenv(name);
  const double seconds = value ? atof(value) : 0.0;
  return seconds > 0 ? seconds : fallback;
}

// The program's memory at one moment, in KB.
struct Memory {
  long resident = -1;  // resident set
  long anon = -1;      // of which anonymous pages (heap, stacks, the allocators' own)
  long file = -1;      // of which mapped files (the program's code and libraries)
  long heap = -1;      // live heap blocks
  long held = -1;      // what the allocator holds from the system, live or free
};

Memory ReadMemory() {
  Memory m;
  if (FILE* f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f)) {
      long kb = 0;
      if (sscanf(line, "VmRSS: %ld", &kb) == 1) m.resident = kb;
      if (sscanf(line, "RssAnon: %ld", &kb) == 1) m.anon = kb;
      if (sscanf(line, "RssFile: %ld", &kb) == 1) m.file = kb;
    }
    fclose(f);
  }
#if defined(__SANITIZE_ADDRESS__)
  m.heap = static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
  m.held = static_cast<long>(__sanitizer_get_heap_size() / 1024);
#else
  // Blocks above the mapping threshold are mapped one by one and counted apart.
  const struct mallinfo2 info = mallinfo2();
  m.heap = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
  m.held = static_cast<long>((info.arena + info.hblkhd) / 1024);
#endif
  return m;
}

// Gives the allocator's free pages back to the system.
void ReturnFreeMemory() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
#else
  malloc_trim(0);
#endif
}

// Replay select: slot kSlot's stage list, then its first stage.
int ReplayKey() {
  if (ReplayMenuLevel == kReplayStageList) return ReplayStageCursor == 0 ? Z : U;
  if (ReplayMenuLevel != kReplaySlotList) return 0;
  const int slot = ReplayPage * kReplayRowsPerPage + ReplayRow;
  return slot == kSlot ? Z : slot < kSlot ? D : U;
}

constexpr size_t kStepsPerLoop = 9;

std::vector<FlowStep> Loops(int loops) {
  std::vector<FlowStep> steps = {Keys(kScreenLogo, {Z, Z}, true)};
  for (int i = 0; i < loops; ++i) {
    for (FlowStep& s : std::vector<FlowStep>{
             Keys(kScreenTitle, {R, Z, R, Z, R, Z}),  // practice, normal, stage 1
             Keys(kScreenFormSelect, {Z, Z, Z}),
             Bot(),
             {kScreenResult, [] { return ResultKey(kSlot); }},
             Keys(kScreenRankingView, {X}),
             Keys(kScreenTitle, {R, R, Z}),  // replays
             {kScreenReplaySelect, ReplayKey},
             Keys(kScreenGame, {}),  // the playback plays itself
             Keys(kScreenReplaySelect, {X, X}),
         })
      steps.push_back(std::move(s));
  }
  return steps;
}

void BM_LongRun(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // On a display when there is one (the script's virtual one); headless otherwise.
  const bool display = getenv("DISPLAY") != nullptr;
  const double seconds = EnvSeconds("HALVORINTH_LONG_RUN_SECONDS", 60);
  const double every = EnvSeconds("HALVORINTH_LONG_RUN_SAMPLE", 30);
  const bool trim = getenv("HALVORINTH_LONG_RUN_TRIM") != nullptr;
  int loopsDone = 0;
  long frames = 0;
  for (auto _ : state) {
    ProgramRun run;
    run.SetUp();
    if (display) setenv("SDL_VIDEODRIVER", "x11", 1);
    ConfigRecord config = mkdata::SavedConfig();
    config.playerNotHittable = 1;
    WriteScrambledFile(run.PathOf("config.dat").c_str(), &config, kConfigSize);
    ProgressRecord progress = mkdata::SavedProgress();
    progress.highestClearedStage = 1;
    WriteScrambledFile(run.PathOf("system.dat").c_str(), &progress, kProgressSize);

    FlowPilot pilot(Loops(static_cast<int>(seconds) + 10));
    const double start = Now();
    double nextSample = start;
    std::printf(
        "memory: seconds frames loop screen resident_kb heap_kb stage_frames active anon_kb "
        "file_kb held_kb (%s)\n",
        display ? "on a display" : "headless");
    auto sample = [&](const char* what) {
      const Memory m = ReadMemory();
      std::printf("%s %.0f %ld %d %u %ld %ld %d %u %ld %ld %ld\n", what, Now() - start, frames,
                  loopsDone, ScreenState, m.resident, m.heap, pilot.stageFrames(),
                  VornApp::IsActive(), m.anon, m.file, m.held);
      std::fflush(stdout);
    };
    const ProgramEnd end = run.RunProgram(INT_MAX, [&] {
      // The fixture notes every frame; a run of hours keeps only the last.
      run.notes_.clear();
      ++frames;
      const size_t before = pilot.step();
      pilot.AfterFrame();
      if (pilot.step() != before && pilot.step() > 1 && (pilot.step() - 1) % kStepsPerLoop == 0) {
        ++loopsDone;
        if (trim) {
          sample("untrimmed");
          ReturnFreeMemory();
        }
        sample("loop");
      }
      const double now = Now();
      if (now >= nextSample) {
        sample("sample");
        nextSample = now + every;
      }
      return now - start >= seconds || pilot.done();
    });
    sample("end");
    if (!end.stopped) state.SkipWithError("the program ended by itself");
    run.TearDown();
  }
  state.counters["loops"] = loopsDone;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LongRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
