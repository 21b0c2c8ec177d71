/*
 * Draws a timed cover over the screen, either one plain coloured rectangle or a grid of turning
 * tiles, and moves its opacity on by one step per draw. StartFade fills the shared globals,
 * DrawFade asks GetFadeQuads for the quads those globals describe, draws them with FadeTextures,
 * and only then changes FadeAlpha. The fade ends inside DrawFade, when the new alpha has left 0 to
 * 1 and FadeMode goes back to 0. LoadFadeTextures has to run before pictures can appear, and it
 * also cancels a running fade.
 */
#include "game/core/fade.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/zag.h"

uint8_t FadeMode = 0;
float FadeAlpha = 0.0f;
float FadeStep = 0.0f;
float FadeX = 0.0f, FadeY = 0.0f, FadeW = 0.0f, FadeH = 0.0f;
VornTexture* FadeTextures[4] = {};

namespace {

constexpr int32_t kTile = 80;
constexpr int32_t kPlainSource = 64;

// Drops the fraction; values beyond the int range (or NaN) are held at its ends (or 0) instead
// of overflowing.
LONG Truncate(float v) {
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31; the next float is 2^31 itself, which a LONG cannot
  // hold.
  if (v >= 2147483520.0f) return 2147483520;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<LONG>(v);
}

// Alpha 0.5 gives 127.5, cut to 127, so the colour is 0x7FFFFFFF. Values outside 0 to 1 are held
// at the ends, and NaN fails both comparisons and gives 0.
uint32_t CoverColour(float alpha) {
  const float a = alpha * 255.0f;
  const uint32_t byte = a >= 255.0f ? 255u : (a > 0.0f ? static_cast<uint32_t>(a) : 0u);
  return (byte << 24) | 0x00FFFFFFu;
}

bool PlainCover(uint8_t mode, FadeTexture* texture) {
  switch (mode) {
    case 1:
    case 2: *texture = kFadeBlack; return true;
    case 5:
    case 6: *texture = kFadeWhite; return true;
    case 7:
    case 8: *texture = kFadeRed; return true;
    default: return false;
  }
}

}  // namespace

namespace {
constexpr const char* kFadeArchive = "stg3.dat";
// The order must match the FadeTexture values, which index FadeTextures.
constexpr const char* kFadeEntries[4] = {"black", "uscreen", "white", "red"};
}  // namespace

void LoadFadeTextures() {
  FadeMode = 0;
  for (int i = 0; i < 4; ++i)
    FadeTextures[i] = CreateTexture(kFadeArchive, kFadeEntries[i], 0, nullptr);
}

void PrefetchFadePictures() {
  for (const char* entry : kFadeEntries) vorn_zag::Prefetch(kFadeArchive, entry);
}

void StartFade(uint8_t mode, float step, float x, float y, float w, float h) {
  FadeMode = mode;
  FadeX = x;
  FadeY = y;
  FadeW = w;
  FadeH = h;
  if (mode < 1 || mode > 8) return;
  // Callers pass a positive step for both directions; the sign comes from the mode's parity.
  if (mode & 1) {
    FadeAlpha = 1.0f;
    FadeStep = -step;
  } else {
    FadeAlpha = 0.0f;
    FadeStep = step;
  }
}

int GetFadeQuads(FadeQuad quads[kFadeMaxQuads]) {
  const uint32_t colour = CoverColour(FadeAlpha);
  FadeTexture texture;
  if (PlainCover(FadeMode, &texture)) {
    quads[0] = {
        texture,
        {Truncate(FadeX), Truncate(FadeY), Truncate(FadeX + FadeW), Truncate(FadeY + FadeH)},
        {0, 0, kPlainSource, kPlainSource},
        0,
        colour};
    return 1;
  }
  if ((FadeMode != 3 && FadeMode != 4) || FadeStep == 0.0f) return 0;

  // The tiles turn from edge-on to upright as the cover closes, the other way round as it opens.
  const float turn = FadeStep > 0.0f ? 180.0f : -180.0f;
  // While closing, alpha 0.25 gives 0.75 * 180 = 135 degrees, reaching 0 at alpha 1. While
  // opening, the angle runs from 0 towards -180.
  const int32_t degrees = static_cast<int32_t>(Truncate((1.0f - FadeAlpha) * turn));
  const uint32_t angle = static_cast<uint32_t>(VornMath::DegreeToAngle(degrees));
  int n = 0;
  for (int32_t r = 0; r < kFadeTileRows; ++r) {
    for (int32_t c = 0; c < kFadeTileColumns; ++c) {
      // Tile centres lie at 40, 120, 200 and so on, so 8 by 6 tiles of 80 pixels fill 640 x 480.
      // FadeX to FadeH play no part here.
      const int32_t cx = kTile / 2 + kTile * c, cy = kTile / 2 + kTile * r;
      // 9 leaves 1 when divided by 4, so each row starts one cell later than the row above and
      // equal cells form diagonals. Cells 0 to 2 lie side by side in the picture, and cell 3 is at
      // the left of the second row.
      const int32_t k = (9 * r + c) % 4;
      const int32_t cellX = k < 3 ? kTile * k : 0;
      const int32_t cellY = k < 3 ? 0 : kTile;
      quads[n++] = {kFadeTiles,
                    {cx - kTile / 2, cy - kTile / 2, cx + kTile / 2, cy + kTile / 2},
                    {cellX + kTile, cellY, cellX, cellY + kTile},
                    angle,
                    colour};
    }
  }
  return n;
}

void DrawFade() {
  FadeQuad quads[kFadeMaxQuads];
  const int n = GetFadeQuads(quads);
  for (int i = 0; i < n; ++i) {
    VornTexture* texture = FadeTextures[quads[i].texture];
    // A picture without a texture is skipped, but the fade still runs its full time.
    if (texture)
      texture->DrawRotate(&quads[i].destination, 0.0f, &quads[i].source, quads[i].angle,
                          quads[i].colour, kVornBlendNormal);
  }
  // Stepping after the draw lets the starting alpha be shown: a step of 0.25 from 0 draws 0, 0.25,
  // 0.5, 0.75 and 1, then 1.25 ends the fade. A step of 0 holds a plain cover until another fade
  // starts.
  FadeAlpha += FadeStep;
  // A step that is not a number would otherwise keep the fade running for ever.
  if (!(FadeAlpha >= 0.0f && FadeAlpha <= 1.0f)) FadeMode = 0;
}
