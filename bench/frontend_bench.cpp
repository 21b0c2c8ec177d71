// The front end's screens on the demo data, one core, headless software device 640x480: each
// built screen's init step (with its release, so that every iteration loads afresh), one steady
// frame of its driver, drawn and rasterized, and the same frame while the scene is refused, which
// leaves the screen's logic and the presentation of the unchanged back buffer. Formation select
// also has the frame of a cursor move onto another part, which reloads the part's picture and
// window from "stg6.dat". The program's folder is a private one that links the demo data, since
// the shop's release saves the progress file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/graphics/graphics.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/core/startup_data.h"
#include "game/data/system_data.h"
#include "game/frontend/form_select.h"
#include "game/frontend/logo.h"
#include "game/frontend/screens.h"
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

}  // namespace

BENCHMARK_MAIN();
