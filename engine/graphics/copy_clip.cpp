// The clipped copy between two Direct3D surfaces, shared by textures and surfaces.
#include "engine/graphics/copy_clip.h"

#include "engine/graphics/graphics.h"

void vorn_copy::CopySurfaceRect(IDirect3DSurface8* source, IDirect3DSurface8* dest, int32_t x,
                                int32_t y, int32_t left, int32_t top, int32_t right,
                                int32_t bottom) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  D3DSURFACE_DESC from{}, to{};
  if (!device || !source || !dest || FAILED(source->GetDesc(&from)) || FAILED(dest->GetDesc(&to)))
    return;
  Clipped c;
  // Cutting the source's left or top moves the destination point too: left = -4 with x = 10 copies
  // from column 0 to column 14, so the visible pixels stay in place.
  if (!ClipCopy(x, y, left, top, right, bottom, static_cast<int32_t>(from.Width),
                static_cast<int32_t>(from.Height), static_cast<int32_t>(to.Width),
                static_cast<int32_t>(to.Height), &c))
    return;
  // CopyRects neither stretches nor converts, so the two surfaces must share a format.
  device->CopyRects(source, &c.source, 1, dest, &c.at);
}
