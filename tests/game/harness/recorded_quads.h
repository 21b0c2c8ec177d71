// The textured quads of the device's draw record, decoded back into what the game asked for:
// the picture, destination and source rectangles, colour, blend type and engine angle.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/testing.h"
#include "platform/win32_types.h"

class VornTexture;

struct RecordedQuad {
  VornTexture* texture = nullptr;  // among the pictures the caller named; null otherwise
  RECT destination{};              // unrotated, rounded to whole pixels
  RECT source{};                   // in picture pixels, rounded
  uint32_t colour = 0;             // ARGB of the first vertex
  int blend = 0;                   // 1 alpha blend, 2 additive, 0 anything else
  uint32_t angle = 0;              // engine angle, 65,536 to a turn
};

// Decodes every four-vertex textured draw of `draws`; the source rectangle is known only for
// the pictures in `pictures` (whose image size scales the texture coordinates). A destination
// given right edge first reads as one turned half a turn: such draws are read from the
// vertices themselves.
std::vector<RecordedQuad> DecodeQuads(const std::vector<platform::testing::RecordedDraw>& draws,
                                      const std::vector<VornTexture*>& pictures);
