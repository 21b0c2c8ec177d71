/*
 * Builds the rectangles and white colours of the draw passes and hands their quads to the engine.
 */
#include "game/stage/draw_conventions.h"

#include "engine/graphics/texture.h"

RECT CentredRectWholeHalves(float x, float y, int32_t w, int32_t h) {
  // Only the left and top edges use the half: x 100 with w 5 gives 98 to 103.
  const float left = x - static_cast<float>(w / 2);
  const float top = y - static_cast<float>(h / 2);
  return CutRect(left, top, left + static_cast<float>(w), top + static_cast<float>(h));
}

RECT CellRect(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

// An alpha above 255 wraps instead of being clamped: 256 becomes 0.
uint32_t WhiteWithAlpha(uint32_t alpha) { return (alpha & 0xFFu) << 24 | 0x00FFFFFFu; }

void DrawTurned(VornTexture* picture, const RECT& destination, const RECT& source, uint32_t angle,
                uint32_t colour, VornBlendType blend) {
  if (picture) picture->DrawRotate(&destination, 0.0f, &source, angle, colour, blend);
}

void DrawUnturned(VornTexture* picture, const RECT& destination, const RECT& source,
                  uint32_t colour, VornBlendType blend) {
  if (picture) picture->Draw(&destination, 0.0f, &source, colour, blend);
}
