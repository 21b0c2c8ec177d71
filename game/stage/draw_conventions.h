// The drawing conventions every draw pass of the field shares: float coordinates become whole
// pixels by dropping the fraction of each edge on its own, centred destinations, plain source
// cells, and white colours that carry only an alpha byte.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"
#include "platform/win32_types.h"

class VornTexture;

// Drops the fraction (toward zero). NaN gives 0; values beyond the int range are held at its
// ends instead of overflowing.
int32_t CutToWhole(float v);

// A rectangle whose float edges are each cut on their own.
RECT CutRect(float left, float top, float right, float bottom);

// Centred on (x, y) with size w x h, halves in float: left = x - w/2, right = x - w/2 + w (in
// float, then cut), the same for top and bottom.
RECT CentredRect(float x, float y, float w, float h);

// The same with whole halves: w/2 and h/2 are the integer halves of the whole sizes, so an odd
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
