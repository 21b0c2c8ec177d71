// Clipping of a glyph box against its destination and the blitters that copy one glyph into
// the destination's pixels.
#include <cstring>

#include "engine/graphics/font.h"

namespace {

uint32_t Red(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return c & 0xFF; }

// The highest bit of a byte is the leftmost pixel. Column 10 reads byte 1 and shifts it right by 7
// - 2 = 5, which leaves that pixel's bit lowest.
bool MonoBit(const uint8_t* row, int32_t column) {
  return (row[column >> 3] >> (7 - (column & 7))) & 1;
}

// Grey levels above 16 do not occur in GDI's output; they are taken as full coverage.
uint8_t Alpha(uint8_t level) { return VornFontAlphaTable[level > 16 ? 16 : level]; }

// The row number is widened before the multiplication so that the byte offset is computed at
// pointer width.
uint8_t* DstRow(const VornBlitRect& dst, int32_t y) {
  return dst.bits + static_cast<intptr_t>(y) * dst.pitch;
}
const uint8_t* SrcRow(const VornBlitRect& src, int32_t y) {
  return src.bits + static_cast<intptr_t>(y) * src.pitch;
}

template <class Pixel>
void Store(uint8_t* at, Pixel value) {
  // Copying the bytes makes no demand on the alignment of the address or on the type behind it.
  std::memcpy(at, &value, sizeof(Pixel));
}

// Writes `pixel` wherever the one-bit source is set.
template <class Pixel>
void BlitMono(Pixel pixel, const VornBlitRect& dst, const VornBlitRect& src) {
  // ClipRect lets a box of zero width or height through; the loops then run zero times and nothing
  // is written.
  const int32_t width = dst.right - dst.left;
  for (int32_t y = 0; y < dst.bottom - dst.top; ++y) {
    uint8_t* out = DstRow(dst, dst.top + y) + static_cast<intptr_t>(dst.left) * sizeof(Pixel);
    const uint8_t* in = SrcRow(src, src.top + y);
    for (int32_t x = 0; x < width; ++x)
      if (MonoBit(in, src.left + x)) Store(out + static_cast<intptr_t>(x) * sizeof(Pixel), pixel);
  }
}

// Writes every pixel of the box: the colour bits with the level's alpha.
template <class Pixel, class Make>
void BlitGrey(const VornBlitRect& dst, const VornBlitRect& src, Make make) {
  const int32_t width = dst.right - dst.left;
  for (int32_t y = 0; y < dst.bottom - dst.top; ++y) {
    uint8_t* out = DstRow(dst, dst.top + y) + static_cast<intptr_t>(dst.left) * sizeof(Pixel);
    // A grey source has one byte a pixel, so the clipped left edge can be added to the pointer.
    // BlitMono has to carry it into the bit index instead.
    const uint8_t* in = SrcRow(src, src.top + y) + src.left;
    for (int32_t x = 0; x < width; ++x)
      Store(out + static_cast<intptr_t>(x) * sizeof(Pixel), static_cast<Pixel>(make(Alpha(in[x]))));
  }
}

}  // namespace

// Both rectangles are changed in place and must start with equal sizes. With dst from -3 to 5,
// src's left moves from 0 to 3, so the first three glyph columns are skipped. A box from -10 to -2
// becomes 0 to -2, and the crossed edges give the result 0.
uint32_t VornFont::ClipRect(VornBlitRect* dst, VornBlitRect* src, int32_t width, int32_t height) {
  if (dst->left < 0) {
    src->left -= dst->left;
    dst->left = 0;
  }
  if (dst->right > width) {
    src->right -= dst->right - width;
    dst->right = width;
  }
  if (dst->top < 0) {
    src->top -= dst->top;
    dst->top = 0;
  }
  if (dst->bottom > height) {
    src->bottom -= dst->bottom - height;
    dst->bottom = height;
  }
  return dst->right < dst->left || dst->bottom < dst->top ? 0 : 1;
}

void VornFont::BlitMono1555(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src) {
  // The top bit is set so that the pixel is opaque where the format has alpha. Colour 0xFF8040
  // gives 0x7C00, 0x0200 and 0x0008, stored as 0xFE08.
  BlitMono(static_cast<uint16_t>(0x8000 | (Red(colour) >> 3) << 10 | (Green(colour) >> 3) << 5 |
                                 Blue(colour) >> 3),
           dst, src);
}

void VornFont::BlitMono565(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src) {
  // Green keeps six bits here, red and blue five: 0xFF8040 becomes 0xFC08.
  BlitMono(static_cast<uint16_t>((Red(colour) >> 3) << 11 | (Green(colour) >> 2) << 5 |
                                 Blue(colour) >> 3),
           dst, src);
}

void VornFont::BlitMono4444(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src) {
  BlitMono(static_cast<uint16_t>(0xF000 | (Red(colour) >> 4) << 8 | (Green(colour) >> 4) << 4 |
                                 Blue(colour) >> 4),
           dst, src);
}

void VornFont::BlitMono8888(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src) {
  // The top byte of the caller's colour has no effect, as it is forced to 0xFF.
  BlitMono(static_cast<uint32_t>(colour | 0xFF000000u), dst, src);
}

void VornFont::BlitAlpha4444(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src) {
  const uint32_t rgb = (Red(colour) >> 4) << 8 | (Green(colour) >> 4) << 4 | Blue(colour) >> 4;
  // Only the upper four bits of the alpha survive: level 8 maps to 127 (0x7F), which is stored as
  // 0x7000 above the colour.
  BlitGrey<uint16_t>(dst, src, [rgb](uint8_t alpha) { return (alpha & 0xF0u) << 8 | rgb; });
}

void VornFont::BlitAlpha8888(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src) {
  const uint32_t rgb = colour & 0xFFFFFF;
  // Level 0 is written too, as the text colour with alpha 0, so the old pixels of the box are
  // replaced.
  BlitGrey<uint32_t>(dst, src,
                     [rgb](uint8_t alpha) { return static_cast<uint32_t>(alpha) << 24 | rgb; });
}
