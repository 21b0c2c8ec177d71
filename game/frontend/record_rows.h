// The rows the ranking view and the replay list share: one entry per 80-pixel row with its name
// cells, score, longest chain and formation parts, the bar under the lit row, and the emblem and
// heading both screens draw behind them.
#pragma once

#include <cstdint>

#include "game/frontend/screen_kit.h"
#include "platform/win32_types.h"

class VornTexture;
struct SheetRect;

// Row r of a five-row list is drawn from y = 60 + 80 r.
constexpr int32_t RecordRowTop(int32_t row) { return 60 + 80 * row; }
// White with alpha `alpha` (at most 255).
uint32_t RowColour(int32_t alpha);

// `source` of `picture` into `destination`, alpha blended, as a plain quad or turned by 0.
void DrawSheetRect(VornTexture* picture, const SheetRect& source, const RECT& destination,
                   uint32_t colour);
void DrawSheetRectTurned(VornTexture* picture, const SheetRect& source, const RECT& destination,
                         uint32_t colour);

// The digits of `value` (a signed 32-bit number; a negative one draws as a single 0) from the
// digit cells of "item", `width` x `height` each from `top`, the units cell ending at
// `unitsRight`; most significant first.
void DrawDigits(VornTexture* item, uint32_t value, int32_t unitsRight, int32_t top, int32_t width,
                int32_t height, uint32_t colour);

// The bar under the lit or chosen row: "result"'s bar stretched over the row, added with half
// the row's alpha.
void DrawRowBar(VornTexture* result, int32_t y, int32_t rowAlpha);
// The score (20 x 50 digits ending at x 480) and its unit, then the longest chain (15 x 30
// digits from y + 50 ending at x 500) and its unit.
void DrawRecordFigures(VornTexture* item, VornTexture* result, uint32_t score, uint32_t maxChain,
                       int32_t y, uint32_t colour);
// The three formation parts' name cells at half size from (130, y + 50), 100 pixels apart.
void DrawRecordFormation(VornTexture* form, const uint8_t parts[3], int32_t y, uint32_t colour);
// The name's six cells from (130, y), 30 x 45 each.
void DrawRecordName(VornTexture* grid, const uint8_t cells[6], int32_t y, uint32_t colour);

// The emblem behind the list and the screen's heading over it, white on the top row.
void DrawListBackdrop(VornTexture* emblem, int32_t countdown, float angle, VornTexture* titleMenu,
                      const SheetRect& heading, const RECT& headingPlace);
