/*
 * Finds the source rectangles of name glyphs and part names in their sheets, and draws a row of
 * glyph cells side by side.
 */
#include "game/frontend/name_cells.h"

#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "game/data/frontend_sheet_layout.h"

RECT NameGlyphSource(int32_t cell) {
  // An unknown cell becomes a blank, so the glyphs after it keep their places.
  if (cell < 0 || cell >= kNameCellCount) cell = kNameBlankCell;
  const SheetRect r = NameCell(cell);
  return RECT{r.left, r.top, r.right, r.bottom};
}

void DrawNameCells(VornTexture* grid, const uint8_t* cells, int count, int32_t left, int32_t top,
                   int32_t width, int32_t height, uint32_t colour) {
  if (!grid || !cells) return;
  for (int i = 0; i < count; ++i) {
    const RECT source = NameGlyphSource(cells[i]);
    const RECT place{left + width * i, top, left + width * (i + 1), top + height};
    grid->Draw(&place, 0.0f, &source, colour, kVornBlendNormal);
  }
}

RECT PartNameSource(int32_t part) {
  if (part < 0 || part >= 30) return RECT{0, 0, 0, 0};
  // Two names per row, each 200 by 40: part 5 is at left 200, top 80.
  return RECT{200 * (part % 2), 40 * (part / 2), 200 * (part % 2) + 200, 40 * (part / 2) + 40};
}
