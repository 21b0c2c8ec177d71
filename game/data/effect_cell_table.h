// The effect cells: rectangles of the "effect" sheet that the effect records draw. Row 0 is
// all zero. The stage's InitEffects copies the table; the demo-data generator paints from it.
#pragma once

#include <cstdint>

struct EffectCell {
  int32_t x, y, w, h;
};

constexpr int kEffectCellCount = 30;

// The row, or all zero outside 0..29.
EffectCell EffectCellTableRow(int row);
