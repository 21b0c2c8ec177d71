// What every front-end screen does the same way: the frame around its own drawing, menu input
// read as presses, menu sounds, and the fades it enters and leaves by.
#pragma once

#include <cstdint>

#include "game/core/input.h"

// The rectangle a screen's fade covers.
enum class FadeArea : uint8_t { kFullScreen, kPlayField };

// The fade modes the front end starts.
enum : uint8_t {
  kFadeBlackIn = 1,
  kFadeBlackOut = 2,
  kFadeWipeIn = 3,
  kFadeWipeOut = 4,
};

// Menu levels that mean "leaving".
enum : int8_t { kMenuLeavingByCancel = 98, kMenuLeaving = 99 };

// Opens the draw step: BeginScene, then a clear to black. When the scene cannot begin nothing
// is drawn; a screen that shows its last picture again then presents it here
// (`presentWhenRefused`). Returns whether the screen draws this frame.
bool BeginScreenDraw(bool presentWhenRefused);
// Closes the draw step: the fade over everything while one runs (which advances it), then
// EndScene and Present.
void EndScreenDraw();

// Whether a menu word went down in this frame; held keys act once.
inline bool MenuPressed(uint32_t word) { return ButtonState[word] == kInputPressed; }

// Plays a menu sound at the moment of its action; two actions in one frame give two sounds.
enum : int32_t {
  kMenuSeCursor = 15,
  kMenuSeDecide = 16,
  kMenuSeCancel = 17,
  kMenuSePurchase = 18,
  kMenuSeShopBell = 23,
};
void PlayMenuSe(int32_t id);

// A fade of the front end's speed (0.02 a frame, 51 drawn frames) over `area`.
void StartScreenFade(uint8_t mode, FadeArea area);
// The leaving fade: the tile wipe out over `area`.
inline void StartLeavingFade(FadeArea area) { StartScreenFade(kFadeWipeOut, area); }
