/*
 * Draws the parts of a list row, each placed relative to the row's top y, plus the backdrop behind
 * the list. The record functions build on the sheet and digit helpers, which turn layout
 * rectangles into RECTs and skip a null picture. Callers pass one colour from RowColour so that
 * the pieces of a row fade together.
 */
#include "game/frontend/record_rows.h"

#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "game/data/sheet_layout.h"
#include "game/frontend/name_cells.h"

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr int32_t kRecordLeft = 130;

RECT ToRect(const SheetRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// Clamping comes before the shift because only eight bits are left for alpha: 256 shifted by 24
// would lose its top bit and give a fully transparent 0x00FFFFFF. An alpha of 128 gives
// 0x80FFFFFF, and 300 gives 0xFFFFFFFF.
uint32_t RowColour(int32_t alpha) {
  if (alpha > 255) alpha = 255;
  if (alpha < 0) alpha = 0;
  return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

void DrawSheetRect(VornTexture* picture, const SheetRect& source, const RECT& destination,
                   uint32_t colour) {
  if (!picture) return;
  const RECT from = ToRect(source);
  picture->Draw(&destination, 0.0f, &from, colour, kVornBlendNormal);
}

void DrawSheetRectTurned(VornTexture* picture, const SheetRect& source, const RECT& destination,
                         uint32_t colour) {
  if (!picture) return;
  const RECT from = ToRect(source);
  picture->DrawRotate(&destination, 0.0f, &from, 0, colour, kVornBlendNormal);
}

void DrawDigits(VornTexture* item, uint32_t value, int32_t unitsRight, int32_t top, int32_t width,
                int32_t height, uint32_t colour) {
  struct DigitCell cells[kMaxDigits];  // the layout's cells, not the sheet's
  // Only the first `count` cells are filled in; the rest of the array is uninitialised and must
  // not be read. With unitsRight 480 and width 20 the units cell spans 460 to 480, and longer
  // numbers grow to the left.
  const int count = LayoutDigits(static_cast<int32_t>(value), unitsRight, width, cells);
  for (int i = 0; i < count; ++i) {
    const RECT place{cells[i].left, top, cells[i].left + width, top + height};
    DrawSheetRectTurned(item, HudDigitCell(cells[i].digit), place, colour);
  }
}

void DrawRowBar(VornTexture* result, int32_t y, int32_t rowAlpha) {
  if (!result) return;
  const RECT from = ToRect(kHighlightBar);
  const RECT place{50, y, 600, y + 80};
  // Halving before the clamp gives a fully shown row a bar alpha of 127. The bar is as high as the
  // 80-pixel row pitch, so it fills its row without reaching into the next.
  result->DrawRotate(&place, 0.0f, &from, 0, RowColour(rowAlpha / 2), kVornBlendAdd);
}

// Each number ends at the x where its unit label begins, so the label stays put however many
// digits there are.
void DrawRecordFigures(VornTexture* item, VornTexture* result, uint32_t score, uint32_t maxChain,
                       int32_t y, uint32_t colour) {
  DrawDigits(item, score, 480, y, 20, 50, colour);
  DrawSheetRectTurned(result, kScoreUnit, RECT{480, y, 580, y + 50}, colour);
  DrawDigits(item, maxChain, 500, y + 50, 15, 30, colour);
  DrawSheetRectTurned(result, kChainUnit, RECT{500, y + 50, 560, y + 80}, colour);
}

void DrawRecordFormation(VornTexture* form, const uint8_t parts[3], int32_t y, uint32_t colour) {
  if (!form) return;
  for (int k = 0; k < 3; ++k) {
    const RECT source = PartNameSource(parts[k]);
    // The skipped part's 100-pixel column stays empty and the others keep their places: the second
    // part always spans x 230 to 330.
    if (source.right == source.left) continue;  // a part with no name cell
    const RECT place{kRecordLeft + 100 * k, y + 50, kRecordLeft + 100 + 100 * k, y + 70};
    form->Draw(&place, 0.0f, &source, colour, kVornBlendNormal);
  }
}

void DrawRecordName(VornTexture* grid, const uint8_t cells[6], int32_t y, uint32_t colour) {
  // Six cells of 30 pixels end at x 310, and the height of 45 leaves 5 pixels above the formation
  // parts at y + 50.
  DrawNameCells(grid, cells, kNameLength, kRecordLeft, y, 30, 45, colour);
}

void DrawListBackdrop(VornTexture* emblem, int32_t countdown, float angle, VornTexture* titleMenu,
                      const SheetRect& heading, const RECT& headingPlace) {
  DrawEmblem(emblem, countdown, angle);
  DrawSheetRect(titleMenu, heading, headingPlace, kOpaque);
}
