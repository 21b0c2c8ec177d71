#include "game/data/effect_cell_table.h"

#include "game/data/table_row.h"

namespace {

// The 32- and 64-pixel cells are one pixel narrower than their grid, and row 19 starts at x 1.
// clang-format off
constexpr EffectCell kCells[kEffectCellCount] = {
    {0, 0, 0, 0},        {0, 64, 31, 31},     {32, 64, 31, 31},    {64, 64, 31, 31},
    {96, 64, 31, 31},    {0, 0, 63, 63},      {64, 0, 63, 63},     {128, 0, 63, 63},
    {192, 0, 63, 63},    {256, 0, 63, 63},    {320, 0, 63, 63},    {384, 0, 63, 63},
    {448, 0, 63, 63},    {256, 64, 63, 63},   {320, 64, 63, 63},   {384, 64, 63, 63},
    {448, 64, 63, 63},   {128, 64, 127, 127}, {0, 96, 127, 127},   {1, 224, 127, 63},
    {128, 192, 127, 127}, {256, 128, 63, 63}, {0, 288, 31, 31},    {256, 192, 255, 127},
    {320, 128, 64, 64},  {32, 288, 32, 32},   {256, 320, 128, 128}, {384, 128, 64, 64},
    {128, 320, 128, 128}, {384, 320, 128, 128},
};
// clang-format on

}  // namespace

EffectCell EffectCellTableRow(int row) { return BoundedRow(kCells, row); }
