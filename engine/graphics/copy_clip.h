// Clipping of the unscaled rectangle copies of textures and surfaces (x, y, left, top, right,
// bottom): the source rectangle is cut to its own surface (moving the destination point along
// with it) and then to the destination surface.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/d3d8.h"
#include "platform/win32_types.h"

namespace vorn_copy {

struct Clipped {
  RECT source;
  POINT at;
};

// False when nothing is left to copy.
inline bool ClipCopy(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth,
                     int32_t destHeight, Clipped* out) {
  int64_t dx = x, dy = y, l = left, t = top, r = right, b = bottom;
  if (l < 0) {
    dx -= l;
    l = 0;
  }
  if (t < 0) {
    dy -= t;
    t = 0;
  }
  r = std::min<int64_t>(r, sourceWidth);
  b = std::min<int64_t>(b, sourceHeight);
  if (dx < 0) {
    l -= dx;
    dx = 0;
  }
  if (dy < 0) {
    t -= dy;
    dy = 0;
  }
  if (dx + (r - l) > destWidth) r -= dx + (r - l) - destWidth;
  if (dy + (b - t) > destHeight) b -= dy + (b - t) - destHeight;
  if (r <= l || b <= t) return false;
  out->source =
      RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
  out->at = POINT{static_cast<LONG>(dx), static_cast<LONG>(dy)};
  return true;
}

// Copies between two Direct3D surfaces through the device after clipping against both; with no
// device, a null surface or nothing left after clipping, nothing happens.
void CopySurfaceRect(IDirect3DSurface8* source, IDirect3DSurface8* dest, int32_t x, int32_t y,
                     int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace vorn_copy
