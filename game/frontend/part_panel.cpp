#include "game/frontend/part_panel.h"

#include "engine/graphics/texture.h"

void ReloadPartPicture(VornTexture** picture, const char* entry) {
  if (*picture) (*picture)->Release();
  *picture = CreateTexture("stg6.dat", entry, 1, nullptr);
}

void DrawSheetQuad(VornTexture* picture, const SheetRect& source, const RECT& destination,
                   uint32_t colour, VornBlendType blend) {
  if (!picture) return;
  const RECT from{source.left, source.top, source.right, source.bottom};
  picture->Draw(&destination, 0.0f, &from, colour, blend);
}

void ReleasePictures(std::initializer_list<VornTexture**> pictures) {
  for (VornTexture** picture : pictures) {
    if (*picture) (*picture)->Release();
    *picture = nullptr;
  }
}
