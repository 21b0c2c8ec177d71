// The cut-in cells: rectangles of a stage's 512 x 512 cut-in sheet that the cut-in parts
// show. Rows 2 to 9 are empty (no cut-in uses them).
#pragma once

#include <cstdint>

struct CutInCell {
  int32_t x, y, w, h;
};

constexpr int kCutInCellCount = 33;

// The row, or all zero outside 0..32 (and for the empty rows).
CutInCell CutInCellTableRow(int row);
