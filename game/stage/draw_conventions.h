// The drawing conventions every draw pass of the field shares: float coordinates become whole
// pixels by dropping the fraction of each edge on its own (game/core/screen_rect.h), centred
// destinations, plain source cells, and white colours that carry only an alpha byte.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"
#include "game/core/screen_rect.h"
#include "platform/win32_types.h"

class VornTexture;

// CentredRect with whole halves: w/2 and h/2 are the integer halves of the whole sizes, so an odd
// size leaves its extra pixel on the right or bottom.
RECT CentredRectWholeHalves(float x, float y, int32_t w, int32_t h);

// The cell (x, y)-(x + w, y + h) of a picture.
RECT CellRect(int32_t x, int32_t y, int32_t w, int32_t h);

// White with the low byte of `alpha` as its alpha: 0xAAFFFFFF.
uint32_t WhiteWithAlpha(uint32_t alpha);

// One picture quad turned by an engine angle at depth 0; a missing picture draws nothing.
void DrawTurned(VornTexture* picture, const RECT& destination, const RECT& source, uint32_t angle,
                uint32_t colour, VornBlendType blend);
// One picture quad without the angle at depth 0; a missing picture draws nothing.
void DrawUnturned(VornTexture* picture, const RECT& destination, const RECT& source,
                  uint32_t colour, VornBlendType blend);
