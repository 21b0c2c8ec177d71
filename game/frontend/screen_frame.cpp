/*
 * Brackets a screen's drawing: EndScreenDraw belongs only after a true return from
 * BeginScreenDraw, and it draws a running fade last, still inside the scene, so the fade covers
 * the picture before it is presented.
 */
#include "game/frontend/screen_frame.h"

#include "engine/graphics/graphics.h"
#include "game/core/fade.h"
#include "game/core/sound_effects.h"

namespace {
constexpr float kScreenFadeStep = 0.02f;
}

bool BeginScreenDraw(bool presentWhenRefused) {
  if (!VornGraphics::BeginScene()) {
    // No scene was opened, so there is none to end.
    if (presentWhenRefused) VornGraphics::Present();
    return false;
  }
  VornGraphics::Clear(0);
  return true;
}

void EndScreenDraw() {
  if (FadeMode != 0) DrawFade();
  VornGraphics::EndScene();
  VornGraphics::Present();
}

void PlayMenuSe(int32_t id) {
  SePlayFlags[id] = 1;
  PlayRequestedSe(id);
}

void StartScreenFade(uint8_t mode, FadeArea area) {
  if (area == FadeArea::kPlayField)
    StartFade(mode, kScreenFadeStep, 120.0f, 0.0f, 400.0f, 480.0f);
  else
    StartFade(mode, kScreenFadeStep, 0.0f, 0.0f, 640.0f, 480.0f);
}
