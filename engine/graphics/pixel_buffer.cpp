// Copies between locked pixel buffers: unscaled to a point, and stretched with nearest-pixel
// sampling. Neither converts between pixel formats.
#include <algorithm>
#include <cstring>

#include "engine/graphics/graphics.h"

namespace {

bool HasSize(const VornPixelBuffer* b) { return b->width > 0 && b->height > 0; }

// Nearest-pixel stretch in 16.16 steps, one pixel type at a time (a movie frame a game frame:
// the loop must not call memcpy per pixel).
template <class Pixel>
void StretchRows(const VornPixelBuffer* dest, const VornPixelBuffer* source, int32_t stepX,
                 int32_t stepY, VornProgressCallback callback) {
  uint32_t pixels = 0;
  int64_t sy = 0;
  for (int32_t y = 0; y < dest->height; ++y, sy += stepY) {
    uint8_t* to = static_cast<uint8_t*>(dest->bits) + static_cast<int64_t>(y) * dest->pitch;
    const uint8_t* row = static_cast<const uint8_t*>(source->bits) + (sy >> 16) * source->pitch;
    int64_t sx = 0;
    for (int32_t x = 0; x < dest->width; ++x, sx += stepX) {
      Pixel p;
      std::memcpy(&p, row + (sx >> 16) * static_cast<int64_t>(sizeof(Pixel)), sizeof(Pixel));
      std::memcpy(to + x * static_cast<int64_t>(sizeof(Pixel)), &p, sizeof(Pixel));
      if (callback && (++pixels & 0xFFFF) == 0) callback(0);
    }
  }
}

}  // namespace

uint32_t vorn_pixels::RgbBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return VornGraphics::GetFormatBytes(format);
    default: return 0;
  }
}

// A buffer that states its size (width and height above 0) is never read or written outside
// it: the rectangle is cut to both such buffers first. A buffer of size 0 x 0 is taken as
// large enough, as callers that only have a pointer and a pitch pass it.
uint32_t VornGraphics::CopyPixelRectAt(const VornPixelBuffer* dest, int32_t x, int32_t y,
                                       const VornPixelBuffer* source, const RECT* sourceRect,
                                       D3DFORMAT format, VornProgressCallback callback) {
  if (!dest || !source || !dest->bits || !source->bits || !sourceRect) return 0;
  const int32_t bpp = static_cast<int32_t>(vorn_pixels::RgbBytes(format));
  if (bpp == 0) return 1;
  int64_t left = sourceRect->left, top = sourceRect->top;
  int64_t right = sourceRect->right, bottom = sourceRect->bottom;
  int64_t dx = x, dy = y;
  if (HasSize(source)) {
    if (left < 0) {
      dx -= left;
      left = 0;
    }
    if (top < 0) {
      dy -= top;
      top = 0;
    }
    right = std::min<int64_t>(right, source->width);
    bottom = std::min<int64_t>(bottom, source->height);
  }
  if (HasSize(dest)) {
    if (dx < 0) {
      left -= dx;
      dx = 0;
    }
    if (dy < 0) {
      top -= dy;
      dy = 0;
    }
    right = std::min<int64_t>(right, left + (dest->width - dx));
    bottom = std::min<int64_t>(bottom, top + (dest->height - dy));
  }
  if (right <= left || bottom <= top) return 1;

  const size_t rowBytes = static_cast<size_t>(right - left) * bpp;
  uint8_t* to = static_cast<uint8_t*>(dest->bits) + dy * dest->pitch + dx * bpp;
  const uint8_t* from =
      static_cast<const uint8_t*>(source->bits) + top * source->pitch + left * bpp;
  for (int64_t row = 0; row < bottom - top; ++row) {
    std::memcpy(to, from, rowBytes);
    to += dest->pitch;
    from += source->pitch;
    if (callback && ((row + 1) & 0xFFFF) == 0) callback(0);
  }
  return 1;
}

uint32_t VornGraphics::CopyPixelRect(const VornPixelBuffer* dest, const VornPixelBuffer* source,
                                     D3DFORMAT format, VornProgressCallback callback) {
  if (!dest || !source || !dest->bits || !source->bits) return 0;
  const int32_t bpp = static_cast<int32_t>(vorn_pixels::RgbBytes(format));
  if (bpp == 0) return 1;
  // An empty picture on either side has nothing to give or take (and no step to divide by).
  if (!HasSize(dest) || !HasSize(source)) return 1;
  if (dest->pitch == source->pitch && dest->width == source->width &&
      dest->height == source->height) {
    std::memcpy(dest->bits, source->bits, static_cast<size_t>(dest->height) * dest->pitch);
    return 1;
  }
  const int32_t stepX =
      static_cast<int32_t>((static_cast<int64_t>(source->width) << 16) / dest->width);
  const int32_t stepY =
      static_cast<int32_t>((static_cast<int64_t>(source->height) << 16) / dest->height);
  if (bpp == 4)
    StretchRows<uint32_t>(dest, source, stepX, stepY, callback);
  else
    StretchRows<uint16_t>(dest, source, stepX, stepY, callback);
  return 1;
}
