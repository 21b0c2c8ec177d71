/*
 * Turns plain counters into menu drawing. Row fades are reset once and then stepped each frame,
 * while the emblem's countdown alone decides its place, size and alpha, and its angle is kept by
 * the caller.
 */
#include "game/frontend/screen_kit.h"

#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "game/core/game_math.h"

// For 305 with unitsRight 100 and width 20 the cells are 3 at 40, 0 at 60 and 5 at 80.
int LayoutDigits(int32_t value, int32_t unitsRight, int32_t width, DigitCell cells[kMaxDigits]) {
  int count = CountDigits(value);
  // Protects the caller's array of ten cells.
  if (count > kMaxDigits) count = kMaxDigits;
  for (int i = 0; i < count; ++i) {
    const int32_t position = count - i;  // 1 = units
    const int32_t digit = GetDigit(value, position);
    cells[i].digit = digit < 0 ? 0 : digit;
    cells[i].left = unitsRight - width * position;
  }
  return count;
}

RECT DigitSource(int32_t digit) { return RECT{25 * digit, 130, 25 * digit + 25, 180}; }

void ResetRowFades(int32_t rows[kFadeRowCount]) {
  for (int i = 0; i < kFadeRowCount; ++i) rows[i] = -50 * i;
}

void StepRowFades(int32_t* rows, int count) {
  for (int i = 0; i < count; ++i) {
    rows[i] += 5;
    // Stopping at exactly 255 matters, because the result pages wait for that value.
    if (rows[i] > 255) rows[i] = 255;
  }
}

EmblemPlacement PlaceEmblem(int32_t countdown) {
  const float share = static_cast<float>(countdown) * 0.01f;
  const int32_t a = static_cast<int32_t>(320.0f * share);
  const int32_t b = static_cast<int32_t>(240.0f * share);
  // Countdown 100 gives centre (320, 240), half size 400 and alpha 164; 0 gives (640, 0), 300 and
  // 64.
  const int32_t half = 300 + countdown;
  const int32_t x = 640 - a;
  EmblemPlacement p;
  p.destination = RECT{x - half, b - half, x + half, b + half};
  p.colour = (static_cast<uint32_t>(countdown + 64) << 24) | 0x00FFFFFFu;
  return p;
}

float TurnEmblem(float angle) {
  angle -= 0.02f;
  if (angle < 0.0f) angle += 6.2831855f;
  return angle;
}

void DrawEmblem(VornTexture* picture, int32_t countdown, float angle) {
  if (!picture) return;
  const EmblemPlacement p = PlaceEmblem(countdown);
  const RECT source{0, 0, 512, 512};
  picture->DrawRotate(&p.destination, 0.0f, &source, VornMath::RadianToAngle(angle), p.colour,
                      kVornBlendAdd);
}
