// Whole-pixel rectangles from float coordinates, as every picture of the stage and of the
// screens is placed: each edge is cut on its own by dropping its fraction.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

// Drops the fraction (toward zero). NaN gives 0; values beyond the int range are held at its
// ends instead of overflowing.
int32_t CutToWhole(float v);

// A rectangle whose float edges are each cut on their own.
RECT CutRect(float left, float top, float right, float bottom);

// Centred on (x, y) with size w x h, halves in float: left = x - w/2, right = x - w/2 + w (in
// float, then cut), the same for top and bottom.
RECT CentredRect(float x, float y, float w, float h);
