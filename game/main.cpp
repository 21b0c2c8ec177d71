// The game's configuration, main loop, screen-state machine and hot keys.
#include "game/main.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/core/app.h"
#include "engine/app/app_hooks.h"
#include "engine/graphics/graphics.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/core/startup_data.h"
#include "game/frontend/screens.h"
#include "game/stage/game.h"

namespace {
// The number of the next screenshot. It is not kept between runs; instead every shot skips the
// numbers whose files already exist, so that a new run never overwrites earlier screenshots.
uint32_t g_screenshotCount = 0;

void FormatScreenshotPath(char* path, size_t size, uint32_t number) {
  std::snprintf(path, size, "screen\\screen%u.bmp", number);
}

// The driver of each screen state; states without one run nothing.
using ScreenDriver = void (*)();
constexpr ScreenDriver kScreenDrivers[] = {
    nullptr,
    nullptr,
    nullptr,
    UpdateLogo,           // kScreenLogo
    UpdateFormSelect,     // kScreenFormSelect
    UpdateStartSettings,  // kScreenStartSettings
    UpdateTitle,          // kScreenTitle
    UpdateRankingView,    // kScreenRankingView
    UpdateReplaySelect,   // kScreenReplaySelect
    UpdateUnlockShop,     // kScreenUnlockShop
    UpdateGame,           // kScreenGame
    UpdateResult,         // kScreenResult
    UpdateEndingA,        // kScreenEndingA
    UpdateEndingB,        // kScreenEndingB
    UpdateBadEnding,      // kScreenBadEnding
    UpdateOpeningMovie,   // kScreenOpeningMovie
};
static_assert(std::size(kScreenDrivers) == kScreenOpeningMovie + 1);
}  // namespace

void ConfigureApplication() {
  VornApp::SetApplicationName("halvorinth");
  VornApp::SetScreenSize(640, 480);
  VornApp::SetFrameRate(60);
  VornApp::SetWindowMode(1);
  VornApp::SetShowCursor(0);
  VornApp::SetDrawTitleInfo(0);
  VornApp::AddMessageProc(WM_KEYDOWN, OnHotKey);
  VornApp::SetUseOption(kVornOptionGraphics | kVornOptionInput | kVornOptionAudio);
  VornApp::SetDrawStartupText(0);
}

uint32_t OnHotKey(uint32_t wParam, uint32_t) {
  if (wParam == VK_ESCAPE) {
    ReleaseAllSounds();
    VornApp::Exit();
  } else if (wParam == VK_SPACE) {
    char path[64];
    FormatScreenshotPath(path, sizeof(path), g_screenshotCount);
    while (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && g_screenshotCount != UINT32_MAX)
      FormatScreenshotPath(path, sizeof(path), ++g_screenshotCount);
    // A shot that cannot be written is not retried; its number is used up all the same.
    VornGraphics::SaveScreenShot(path);
    ++g_screenshotCount;
  }
  return 0;
}

bool RunScreenDriver(uint32_t state) {
  if (state >= std::size(kScreenDrivers) || !kScreenDrivers[state]) return false;
  kScreenDrivers[state]();
  return true;
}

int GameMain(int, char**) {
  GameWindowHandle = VornApp::GetWindowHandle();
  std::memcpy(GameDirectory, VornApp::GetExeDirectory(), sizeof(GameDirectory));

  InitSound();
  ResetSoundSlots();

  VornGraphics::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);

  InitGameData();

  ScreenInitPending = 1;
  ScreenState = kScreenLogo;
  while (VornApp::Run()) RunScreenDriver(ScreenState);
  return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, char*, int) { return VornApp::Main(instance); }
