/*
 * Turns float edges into whole pixels.
 */
#include "game/core/screen_rect.h"

int32_t CutToWhole(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483520;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

RECT CutRect(float left, float top, float right, float bottom) {
  return {CutToWhole(left), CutToWhole(top), CutToWhole(right), CutToWhole(bottom)};
}

// Centre (10, 10) with size 5 x 5 has edges at 7.5 and 12.5, cut to 7 and 12.
RECT CentredRect(float x, float y, float w, float h) {
  const float left = x - w * 0.5f;
  const float top = y - h * 0.5f;
  return CutRect(left, top, left + w, top + h);
}
