// Screen fades: one shared transition, a cover drawn over the picture whose opacity runs by a
// fixed step per frame. Modes:
//
//   1 black 1 -> 0   2 black 0 -> 1   3 tile wipe 1 -> 0   4 tile wipe 0 -> 1
//   5 white 1 -> 0   6 white 0 -> 1   7 red 1 -> 0         8 red 0 -> 1
//
// Callers start a fade with StartFade, call DrawFade once a frame as the last thing they draw
// while FadeMode is not 0, and take FadeMode's return to 0 as the end of the transition. The
// state is global and single: a new fade replaces a running one.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

class VornTexture;

extern uint8_t FadeMode;  // 0 none, 1-8 as above; other values draw nothing
extern float FadeAlpha;   // cover opacity, 0 transparent to 1 opaque
extern float FadeStep;    // added to FadeAlpha after each draw
// The covered rectangle in screen pixels (plain covers only).
extern float FadeX, FadeY, FadeW, FadeH;

// The fade pictures of "stg3.dat", kept for the whole run.
enum FadeTexture : int { kFadeBlack = 0, kFadeTiles = 1, kFadeWhite = 2, kFadeRed = 3 };
extern VornTexture* FadeTextures[4];

// Sets the mode to 0 and loads "black", "uscreen", "white" and "red" from "stg3.dat" in the
// format without alpha.
void LoadFadeTextures();
// Decodes those pictures ahead (any thread), for LoadFadeTextures to find them decoded.
void PrefetchFadePictures();

// Odd modes start opaque and step down, even modes start clear and step up. Any other mode
// number is stored but leaves alpha and step as they were.
void StartFade(uint8_t mode, float step, float x, float y, float w, float h);

// Draws the cover at the current alpha (alpha-blended white-modulated quads), then advances
// alpha; once it leaves 0..1 the mode is 0. A fade of step s draws about 1/s + 1 frames.
void DrawFade();

// One quad of the cover as DrawFade draws it.
struct FadeQuad {
  FadeTexture texture;
  RECT destination;  // screen pixels
  RECT source;       // picture pixels; the wipe's cells run right to left (mirrored)
  uint32_t angle;    // engine angle about the destination's centre
  uint32_t colour;   // white with the alpha byte of FadeAlpha
};
constexpr int kFadeTileRows = 6;
constexpr int kFadeTileColumns = 8;
constexpr int kFadeMaxQuads = kFadeTileRows * kFadeTileColumns;

// The quads DrawFade would draw now (none for a mode without a cover, and no tiles while the
// step is 0). Returns their count.
int GetFadeQuads(FadeQuad quads[kFadeMaxQuads]);
