/*
 * Small helpers that reload, draw and release textures held in the caller's pointers; the drawing
 * ones do nothing when the picture is null.
 */
#include "game/frontend/part_panel.h"

#include "engine/graphics/texture.h"
#include "game/frontend/name_cells.h"

void ReloadPartPicture(VornTexture** picture, const char* entry) {
  // The pointer must be null or hold a live reference, because the old texture is given up before
  // the new one is created.
  if (*picture) (*picture)->Release();
  *picture = CreateTexture("stg6.dat", entry, 1, nullptr);
}

void DrawSheetQuad(VornTexture* picture, const SheetRect& source, const RECT& destination,
                   uint32_t colour, VornBlendType blend) {
  if (!picture) return;
  const RECT from{source.left, source.top, source.right, source.bottom};
  picture->Draw(&destination, 0.0f, &from, colour, blend);
}

void DrawPartNameCell(VornTexture* names, int32_t part, const RECT& destination, uint32_t colour) {
  if (!names) return;
  const RECT source = PartNameSource(part);
  names->Draw(&destination, 0.0f, &source, colour, kVornBlendNormal);
}

// Taking the pointers' addresses lets the loop clear the callers' own variables, so a second call
// finds null and does not release twice.
void ReleasePictures(std::initializer_list<VornTexture**> pictures) {
  for (VornTexture** picture : pictures) {
    if (*picture) (*picture)->Release();
    *picture = nullptr;
  }
}
