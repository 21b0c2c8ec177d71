/*
 * Shows two pictures in turn, with LogoPage choosing the picture and the input handler, and
 * LogoCounter timing each one. UpdateLogo draws first, then lets the current page count, react to
 * decide or change page, and releases once the leaving fade is over. Counting waits while FadeMode
 * is non-zero, so fades do not shorten the time a logo stands.
 */
#include "game/frontend/logo.h"

#include "engine/graphics/surface.h"
#include "engine/graphics/zag.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

uint8_t LogoPage = kLogoFirst;
int16_t LogoCounter = 0;
VornSurface* LogoPictures[2] = {};

namespace {

// The second logo always starts counting from 0, also when decide cut the first one short (its
// count may already stand at 100, which would leave the second logo without its time-out).
void EnterSecondLogo() {
  LogoPage = kLogoSecond;
  LogoCounter = 0;
  StartScreenFade(kFadeBlackIn, FadeArea::kFullScreen);
}

void LeaveLogo() {
  LogoPage = kLogoLeaving;
  StartLeavingFade(FadeArea::kFullScreen);
}

void UpdateFirstLogo() {
  UpdateMenuInput();
  if (MenuPressed(kButtonDecide)) EnterSecondLogo();
  // Also ends the call after decide has started the second logo's fade-in, so the lines below do
  // not count for the wrong page.
  if (FadeMode != 0) return;
  if (LogoCounter < kLogoStandFrames) {
    if (++LogoCounter == kLogoStandFrames) StartScreenFade(kFadeBlackOut, FadeArea::kFullScreen);
  } else {
    // Reached with the count at 100 and the fade to black finished.
    EnterSecondLogo();
  }
}

void UpdateSecondLogo() {
  UpdateMenuInput();
  if (MenuPressed(kButtonDecide)) LeaveLogo();
  if (FadeMode == 0 && LogoCounter < kLogoStandFrames) {
    // The count stays at 100 afterwards, so the time-out fires once.
    if (++LogoCounter == kLogoStandFrames) LeaveLogo();
  }
}

constexpr const char* kLogoArchive = "stg3.dat";
constexpr const char* kLogoEntries[2] = {"rogo", "rogo2"};

}  // namespace

void PrefetchLogoPictures() {
  for (const char* entry : kLogoEntries) vorn_zag::Prefetch(kLogoArchive, entry);
}

void InitLogo() {
  for (int i = 0; i < 2; ++i)
    LogoPictures[i] = CreateSurface(kLogoArchive, kLogoEntries[i], 1, nullptr);
  LogoPage = kLogoFirst;
  LogoCounter = 0;
  RequestBgm(0);
  StartScreenFade(kFadeBlackIn, FadeArea::kFullScreen);
}

void DrawLogo() {
  if (!BeginScreenDraw(true)) return;
  // While leaving, the second logo stays under the wipe.
  VornSurface* picture = LogoPictures[LogoPage == kLogoFirst ? 0 : 1];
  if (picture) picture->Blit(0, 0, 0, 0, 640, 480);
  EndScreenDraw();
}

void ReleaseLogo() {
  for (VornSurface*& picture : LogoPictures) {
    if (picture) picture->Release();
    picture = nullptr;
  }
  LeaveScreen(kScreenTitle);
}

void UpdateLogo() {
  if (ScreenInitPending == 1) {
    InitLogo();
    ScreenInitPending = 0;
  }
  DrawLogo();
  // The else matters: a press that ends the first logo is not also handled by the second in the
  // same call.
  if (LogoPage == kLogoFirst)
    UpdateFirstLogo();
  else if (LogoPage == kLogoSecond)
    UpdateSecondLogo();
  if (LogoPage == kLogoLeaving && FadeMode == 0) ReleaseLogo();
  UpdateBgm();
}
