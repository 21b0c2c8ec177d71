/*
 * Turns the ship's height into the HUD's alphas, and an angle into the size of a waving digit.
 * Both alphas switch at the same line, so the HUD and the chain count dim together.
 */
#include "game/stage/hud_shared.h"

#include <cmath>

#include "game/data/angle.h"
#include "game/pools/player.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/stage_pictures.h"

namespace {

constexpr float kDimLine = 200.0f;

}  // namespace

RECT SheetSource(const SheetRect& r) { return {r.left, r.top, r.right, r.bottom}; }

uint32_t HudAlpha() { return PlayerState.y >= kDimLine ? 255u : 100u; }

uint32_t ChainAlpha() { return PlayerState.y >= kDimLine ? 160u : 64u; }

float Swell(float base, int32_t degrees) {
  return base + std::sin(DegToRad(degrees)) * base / 6.0f;
}

RECT HudDigitSource(int32_t d) { return SheetSource(HudDigitCell(d < 0 ? 0 : d)); }

void DrawWavingDigit(int32_t digit, int32_t x, int32_t centreY, int32_t degrees, uint32_t alpha) {
  // Only the height swells, about 58 at 90 degrees and 42 at 270; halving it around the centre
  // keeps the digit's middle on its row.
  const float h = Swell(static_cast<float>(kDigitHeight), degrees);
  const float left = static_cast<float>(x);
  const float centre = static_cast<float>(centreY);
  DrawTurned(
      StagePictures.item,
      CutRect(left, centre - h * 0.5f, left + static_cast<float>(kDigitWidth), centre + h * 0.5f),
      HudDigitSource(digit), 0, WhiteWithAlpha(alpha), kVornBlendNormal);
}
