// The game's configuration, main loop, screen-state machine and hot keys.
#include "game/core/main.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/app/app_hooks.h"
#include "engine/graphics/graphics.h"
#include "game/core/music.h"
#include "game/core/sound_effects.h"
#include "game/core/startup_data.h"
#include "game/frontend/screens.h"
#include "game/stage/game.h"

uint32_t ScreenState = 0;
uint8_t ScreenInitPending = 0;
RunStateData RunState = {};
HWND GameWindowHandle = nullptr;
char GameDirectory[256] = {};

namespace {
// The number of the next screenshot. It is not kept between runs; instead every shot skips the
// numbers whose files already exist, so that a new run never overwrites earlier screenshots.
uint32_t g_screenshotCount = 0;

// The longest number has ten digits, which makes a path of 27 characters and fits the caller's 64
// bytes. The path is relative, so it depends on the current directory.
void FormatScreenshotPath(char* path, size_t size, uint32_t number) {
  std::snprintf(path, size, "screen\\screen%u.bmp", number);
}
}  // namespace

void ConfigureApplication() {
  VornApp::SetApplicationName("halvorinth");
  VornApp::SetScreenSize(640, 480);
  VornApp::SetFrameRate(60);
  VornApp::SetWindowMode(1);
  VornApp::SetShowCursor(0);
  VornApp::SetDrawTitleInfo(0);
  // This is how key presses reach OnHotKey, apart from the per-frame button words that the screens
  // read.
  VornApp::AddMessageProc(WM_KEYDOWN, OnHotKey);
  VornApp::SetUseOption(kVornOptionGraphics | kVornOptionInput | kVornOptionAudio);
  VornApp::SetDrawStartupText(0);
}

uint32_t OnHotKey(uint32_t wParam, uint32_t) {
  if (wParam == VK_ESCAPE) {
    // This also clears Sound.ready, so slot calls made by a frame that still runs after it find no
    // slot and do nothing.
    ReleaseAllSounds();
    VornApp::Exit();
  } else if (wParam == VK_SPACE) {
    char path[64];
    FormatScreenshotPath(path, sizeof(path), g_screenshotCount);
    // With screen0 to screen2 on disk and the counter at 0, the loop stops at 3, the shot becomes
    // screen3.bmp and the counter moves on to 4. The UINT32_MAX test keeps the search from
    // wrapping round and running for ever.
    while (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && g_screenshotCount != UINT32_MAX)
      FormatScreenshotPath(path, sizeof(path), ++g_screenshotCount);
    // A shot that cannot be written is not retried; its number is used up all the same.
    VornGraphics::SaveScreenShot(path);
    ++g_screenshotCount;
  }
  return 0;
}

// Returns false for a number without a driver. GameMain ignores the result, so such a state simply
// passes the frame without running a screen.
bool RunScreenDriver(uint32_t state) {
  switch (state) {
    case kScreenLogo: UpdateLogo(); return true;
    case kScreenFormSelect: UpdateFormSelect(); return true;
    case kScreenStartSettings: UpdateStartSettings(); return true;
    case kScreenTitle: UpdateTitle(); return true;
    case kScreenRankingView: UpdateRankingView(); return true;
    case kScreenReplaySelect: UpdateReplaySelect(); return true;
    case kScreenUnlockShop: UpdateUnlockShop(); return true;
    case kScreenGame: UpdateGame(); return true;
    case kScreenResult: UpdateResult(); return true;
    case kScreenEndingA: UpdateEndingA(); return true;
    case kScreenEndingB: UpdateEndingB(); return true;
    case kScreenBadEnding: UpdateBadEnding(); return true;
    case kScreenOpeningMovie: UpdateOpeningMovie(); return true;
    default: return false;
  }
}

int GameMain(int, char**) {
  // The handle and the folder must be stored before the sound set-up and the data loading:
  // InitSound gives the handle to SetCooperativeLevel, and MakeSoundPath puts GameDirectory in
  // front of every sound name.
  GameWindowHandle = VornApp::GetWindowHandle();
  std::memcpy(GameDirectory, VornApp::GetExeDirectory(), sizeof(GameDirectory));

  InitSound();
  // Comes after InitSound, which nulls the voice pointers that this call carries over while it
  // clears the rest of each slot.
  ResetSoundSlots();

  VornGraphics::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // At stage 0, D3DTA_CURRENT is the diffuse colour, so each texel is multiplied by the vertex
  // colour. The alpha lines below do the same for opacity, which lets a colour's alpha byte fade a
  // picture.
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
