// The front end's screens on the demo data, one core, headless software device 640x480: each
// built screen's init step (with its release, so that every iteration loads afresh), one steady
// frame of its driver, drawn and rasterized, and the same frame while the scene is refused, which
// leaves the screen's logic and the presentation of the unchanged back buffer. Formation select
// also has the frame of a cursor move onto another part, which reloads the part's picture and
// window from "stg6.dat". Replay select's entry scan is measured on its own over 30 valid slot
// files (720,168 bytes each) in a folder of its own; its steady frames show 30 saved replays
// with seven-digit scores. The program's folder is a private one that links the demo data, since
// the shop's release saves the progress file.
// The result screen's init scans the demo folder's slots the same way. The endings are measured
// in their dialogue (ending A with its boss half, face and two credits on the screen) and in
// their closing flash; the opening movie's frame decodes the demo movie's picture due a
// sixtieth of a second later and stretches it over the screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/graphics/graphics.h"
#include "engine/media/media.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/core/startup_data.h"
#include "game/data/ranking.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/frontend/ending.h"
#include "game/frontend/form_select.h"
#include "game/frontend/logo.h"
#include "game/frontend/opening_movie.h"
#include "game/frontend/ranking_view.h"
#include "game/frontend/replay_select.h"
#include "game/frontend/result.h"
#include "game/frontend/screens.h"
#include "game/frontend/start_settings.h"
#include "game/frontend/title.h"
#include "game/frontend/unlock_shop.h"
#include "game/main.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// The program as GameMain leaves it before its first screen, on the demo data folder.
void StartOnce() {
  static const bool started = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::testing::UseNullAudioSink();
    platform::testing::UseVirtualClock(true);
    platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
    char pattern[] = "/tmp/halvorinth-frontend-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    static const std::filesystem::path folder = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    for (const auto& e : std::filesystem::directory_iterator(HALVORINTH_BINARY_DIR "/bin")) {
      const std::string name = e.path().filename().string();
      if (name != "system.dat" && name != "halvorinth")
        std::filesystem::create_symlink(e.path(), folder / name);
    }
    platform::testing::SetProgramPath((folder / "halvorinth").c_str());
    if (chdir(folder.c_str()) != 0) std::abort();
    ConfigureApplication();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "frontendbench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "frontendbench", "frontendbench", WS_POPUP, 0, 0, 640, 480,
                                  nullptr, nullptr, nullptr, nullptr);
    vorn_app::S().window = window;
    if (!VornGraphics::Initialize()) std::abort();
    GameWindowHandle = window;
    std::snprintf(GameDirectory, sizeof(GameDirectory), "%s", HALVORINTH_BINARY_DIR "/bin");
    InitSound();
    ResetSoundSlots();
    InitGameData();
    RunState.soundOn = 1;
    return true;
  }();
  (void)started;
}

struct Screen {
  uint32_t state;
  void (*init)();
  void (*release)();
  void (*driver)();
  void (*hold)();  // keeps the screen on its steady page between frames
};

void ReleaseTitleToFormSelect() {
  TitleChoice = kTitleToFormSelect;
  ReleaseTitle();
}

void ReleaseFormSelectUnsaved() {
  FormSelectChoice = kFormSelectCancelled;
  ReleaseFormSelect();
}

const Screen kLogo{kScreenLogo, InitLogo, ReleaseLogo, UpdateLogo, [] { LogoCounter = 0; }};
const Screen kTitle{kScreenTitle, InitTitle, ReleaseTitleToFormSelect, UpdateTitle, [] {}};
// On the slots of a formation of parts 0, 1 and 3, the cursor on part 0.
const Screen kFormSelect{kScreenFormSelect, InitFormSelect, ReleaseFormSelectUnsaved,
                         UpdateFormSelect, [] {
                           FormSelectLevel = kFormSelectSlots;
                           RunState.formation[0] = 0;
                           RunState.formation[1] = 1;
                           RunState.formation[2] = 3;
                         }};
// Browsing, the cursor on part 0.
const Screen kUnlockShop{kScreenUnlockShop, InitUnlockShop, ReleaseUnlockShop, UpdateUnlockShop,
                         [] {
                           UnlockShopPhase = kShopBrowsing;
                           UnlockShopMessage = kShopMessageBrowsing;
                         }};

// The ranking view on its table 2 with its row 1 lit, every row shown.
const Screen kRanking{kScreenRankingView,
                      [] {
                        RunState.rankingHighlight = 21;
                        InitRankingView();
                      },
                      ReleaseRankingView, UpdateRankingView,
                      [] {
                        for (int32_t& a : RankingRowAlpha) a = 255;
                      }};

// Thirty saved replays, each of six recorded stages, as the scan would list them.
void FillSummaries() {
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot) {
    ReplaySummary& s = ReplaySummaries[slot];
    s.valid = 1;
    s.difficulty = static_cast<uint8_t>(slot % 4);
    for (int k = 0; k < 6; ++k) s.name[k] = static_cast<uint8_t>((slot + 5 * k) % 40);
    s.score = 1234567u + 1000u * slot;
    s.maxChain = 250u + slot;
    for (int k = 0; k < 3; ++k) s.formation[k] = static_cast<uint8_t>((slot + 7 * k) % 24);
    for (int n = 0; n < 6; ++n) {
      s.stageComplete[n] = 1;
      s.stageScore[n] = 200000 + n;
      s.stageMaxChain[n] = 40u + n;
    }
  }
}

void ReleaseReplayToTitle() {
  ReplayChoice = kReplayToTitle;
  ReleaseReplaySelect();
}

const Screen kReplayList{kScreenReplaySelect, InitReplaySelect, ReleaseReplayToTitle,
                         UpdateReplaySelect, [] {
                           FillSummaries();
                           ReplayMenuLevel = kReplaySlotList;
                           for (int32_t& a : ReplayRowAlpha) a = 255;
                         }};
const Screen kReplayStages{kScreenReplaySelect, InitReplaySelect, ReleaseReplayToTitle,
                           UpdateReplaySelect, [] {
                             FillSummaries();
                             ReplayMenuLevel = kReplayStageList;
                             ReplayChosenSlot = 12;
                           }};

// The result screen held on one page with every row faded in; its init scans the 30 slots (and
// its release here frees the pictures only: the ranking and progress files stay as they are).
void HoldResultPage(uint8_t page) {
  ResultScreen.subState = page;
  ResultScreen.leaving = 0;
  ResultScreen.namePos = 3;
  ResultScreen.rankReached = 1;
  for (int32_t& a : ResultScreen.rowFade) a = 255;
  if (page == kResultSlotList) FillSummaries();
}
const Screen kResultScore{kScreenResult, InitResult, ReleaseResultPictures, UpdateResult,
                          [] { HoldResultPage(kResultScorePage); }};
const Screen kResultName{kScreenResult, InitResult, ReleaseResultPictures, UpdateResult,
                         [] { HoldResultPage(kResultNameEntry); }};
const Screen kResultSlots{kScreenResult, InitResult, ReleaseResultPictures, UpdateResult,
                          [] { HoldResultPage(kResultSlotList); }};

// An ending held in its dialogue at `timer`, or in its closing phase with the flash half gone.
void HoldEndingText(EndingScene& scene, int32_t timer) {
  scene.textTimer = timer;
  scene.textDone = 0;
}
void HoldEndingClosing(EndingScene& scene, int32_t textFrames) {
  if (scene.textDone == 0) scene.textTimer = textFrames - 1;
  scene.flashLevel = 128;
  scene.leaving = 0;
}
const Screen kEndingAText{kScreenEndingA, InitEndingA, ReleaseEndingA, UpdateEndingA,
                          [] { HoldEndingText(EndingAScene, 20 * 134 + 100); }};
const Screen kEndingAClosing{kScreenEndingA, InitEndingA, ReleaseEndingA, UpdateEndingA,
                             [] { HoldEndingClosing(EndingAScene, 7370); }};
const Screen kBadEndingText{kScreenBadEnding, InitBadEnding, ReleaseBadEnding, UpdateBadEnding,
                            [] { HoldEndingText(BadEndingScene, 5 * 130 + 50); }};
const Screen kBadEndingClosing{kScreenBadEnding, InitBadEnding, ReleaseBadEnding, UpdateBadEnding,
                               [] { HoldEndingClosing(BadEndingScene, 1300); }};

// The movie a sixtieth of a second on each frame, rewound before it ends.
void InitMovie() {
  CoInitialize(nullptr);
  InitOpeningMovie();
}
const Screen kOpeningMovie{kScreenOpeningMovie, InitMovie, ReleaseOpeningMovie, UpdateOpeningMovie,
                           [] {
                             static int frames = 0;
                             platform::testing::AdvanceClockNanoseconds(16'666'667);
                             if (++frames % 200 == 0 && OpeningMovie) OpeningMovie->Play(0);
                           }};
const Screen kStartSettings{kScreenStartSettings, InitStartSettings, ReleaseStartSettings,
                            UpdateStartSettings, [] {}};

void InitStep(benchmark::State& state, const Screen& s) {
  StartOnce();
  for (auto _ : state) {
    s.init();
    s.release();
  }
  FadeMode = 0;
}

// Enters the screen and runs past its entry fade.
void Enter(const Screen& s) {
  ScreenState = s.state;
  ScreenInitPending = 1;
  for (int i = 0; i < 60; ++i) {
    s.driver();
    s.hold();
  }
}

void SteadyFrame(benchmark::State& state, const Screen& s, bool refused) {
  StartOnce();
  Enter(s);
  for (auto _ : state) {
    if (refused) platform::testing::FailBeginScenes(1);
    s.driver();
    s.hold();
  }
  s.release();
  FadeMode = 0;
}

// ScanReplaySlots over 30 valid slot files, in a folder of the benchmark's own.
void ReplayScan(benchmark::State& state) {
  StartOnce();
  char pattern[] = "/tmp/halvorinth-replays-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  const std::string folder = pattern;
  std::filesystem::create_directory(folder + "/replay");
  auto record = std::make_unique<ReplayRecord>();
  std::memset(record.get(), 0, sizeof(ReplayRecord));
  for (ReplayStageBlock& b : record->stages) b.complete = 1;
  const std::string back = std::filesystem::current_path().string();
  if (chdir(folder.c_str()) != 0) std::abort();
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot)
    if (!WriteScrambledFile(ReplaySlotFileName(slot).text, record.get(), sizeof(ReplayRecord)))
      std::abort();
  for (auto _ : state) ScanReplaySlots();
  for (const ReplaySummary& s : ReplaySummaries)
    if (!s.valid) state.SkipWithError("a slot did not list");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReplaySlots *
                          static_cast<int64_t>(4 + sizeof(ReplayRecord)));
  if (chdir(back.c_str()) != 0) std::abort();
  std::filesystem::remove_all(folder);
}

// The cursor moves between two slots of other parts every frame: each frame reloads both.
void CursorMoveFrame(benchmark::State& state) {
  StartOnce();
  Enter(kFormSelect);
  int8_t slot = 0;
  int64_t reloads = 0;
  for (auto _ : state) {
    slot = static_cast<int8_t>(2 - slot);  // parts 3 and 0
    FormSelectCursor = slot;
    const uint8_t shown = FormSelectShownPart;
    kFormSelect.driver();
    kFormSelect.hold();
    reloads += FormSelectShownPart != shown;
  }
  state.counters["reloads_per_frame"] =
      static_cast<double>(reloads) / static_cast<double>(state.iterations());
  kFormSelect.release();
  FadeMode = 0;
}

BENCHMARK_CAPTURE(InitStep, logo, kLogo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, logo, kLogo, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, logo_scene_refused, kLogo, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(InitStep, title, kTitle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, title, kTitle, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, title_scene_refused, kTitle, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(InitStep, ranking, kRanking)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, ranking, kRanking, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, ranking_scene_refused, kRanking, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(InitStep, replay_select, kReplayList)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, replay_list, kReplayList, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, replay_list_scene_refused, kReplayList, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SteadyFrame, replay_stages, kReplayStages, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InitStep, result, kResultScore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, result_score, kResultScore, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, result_name_entry, kResultName, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, result_slot_list, kResultSlots, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, result_scene_refused, kResultName, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplayScan)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InitStep, form_select, kFormSelect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, form_select, kFormSelect, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, form_select_scene_refused, kFormSelect, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CursorMoveFrame)
    ->Name("CursorMoveFrame/form_select_part_reload")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InitStep, unlock_shop, kUnlockShop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, unlock_shop, kUnlockShop, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, unlock_shop_scene_refused, kUnlockShop, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(InitStep, ending_a, kEndingAText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, ending_a_text, kEndingAText, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, ending_a_closing, kEndingAClosing, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, bad_ending_text, kBadEndingText, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, bad_ending_closing, kBadEndingClosing, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InitStep, opening_movie, kOpeningMovie)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, opening_movie, kOpeningMovie, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyFrame, start_settings, kStartSettings, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
