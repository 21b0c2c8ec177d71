/*
 * Draws the active parts of a running cut-in in slot order, so a part in a higher slot covers
 * those in lower ones.
 */
#include "game/pools/cutins.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

void DrawCutIn() {
  if (!CutIn.active) return;
  for (const CutInPart& p : CutInParts) {
    // A negative timer is a start delay still running, so the part stays hidden.
    if (p.active != 1 || p.timer < 0) continue;
    const CutInCell& c = CutInCellRow(p.cell);
    if (c.w <= 0 || c.h <= 0) continue;  // a cell without a rectangle shows nothing
    const float hw = static_cast<float>(c.w) * p.scale * 0.5f;
    const float hh = static_cast<float>(c.h) * p.scale * 0.5f;
    DrawUnturned(StagePictures.cutIn, CutRect(p.x - hw, p.y - hh, p.x + hw, p.y + hh),
                 CellRect(c.x, c.y, c.w, c.h),
                 WhiteWithAlpha(static_cast<uint32_t>(CutToWhole(p.alpha * 255.0f))),
                 kVornBlendNormal);
  }
}
