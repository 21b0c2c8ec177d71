// Pixel formats of the colour surfaces and the clears of colour and depth surfaces.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/format.h"
#include "platform/d3d8/raster.h"

namespace d3d8raster {
namespace {

// Widening repeats the high bits, so that full scale stays full scale (31 -> 255).
inline DWORD Widen5(DWORD v) { return (v << 3) | (v >> 2); }
// 63 becomes 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
inline DWORD Widen6(DWORD v) { return (v << 2) | (v >> 4); }
// Multiplying by 17 puts the same four bits in both halves: 10 (0xA) becomes 170 (0xAA).
inline DWORD Widen4(DWORD v) { return v * 17; }

// Copied with memcpy because a pixel address need not be aligned for a WORD; the same holds for
// the other load and store helpers.
inline WORD Load16(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }
inline DWORD Load32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }

// 4x4 ordered (Bayer) thresholds, 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Narrows an 8-bit channel to `bits` bits, adding threshold/16 of one output step first; a
// value that is an exact multiple of the step never changes.
inline DWORD NarrowDithered(DWORD v, int bits, int threshold) {
  // Works in sixteenths of an 8-bit unit. For v = 100 at 5 bits the step is 8, so v is 12.5 steps:
  // threshold 7 gives 1656 >> 7 = 12, threshold 8 gives 1664 >> 7 = 13. Threshold 0 is plain
  // truncation.
  const int shift = 8 - bits;
  const DWORD max = (1u << bits) - 1;
  const DWORD n = ((v << 4) + (static_cast<DWORD>(threshold) << shift)) >> (4 + shift);
  // Near full scale the threshold can carry past the top: 255 at 5 bits with threshold 2 gives 32,
  // which would spill into the neighbouring channel without this limit.
  return std::min(n, max);
}

// Shared by the plain and dithered entry points. The threshold affects only the 16-bit formats,
// and there only r, g and b; a format not listed leaves the pixel untouched.
void Pack(D3DFORMAT format, D3DCOLOR color, int threshold, BYTE* pixel) {
  const DWORD a = color >> 24, r = (color >> 16) & 0xff, g = (color >> 8) & 0xff, b = color & 0xff;
  switch (format) {
    case D3DFMT_A8R8G8B8: Store32(pixel, color); break;
    case D3DFMT_X8R8G8B8: Store32(pixel, color | 0xff000000u); break;
    case D3DFMT_R8G8B8:
      // Blue has the lowest address, matching the byte order the 32-bit formats have in memory.
      pixel[0] = static_cast<BYTE>(b);
      pixel[1] = static_cast<BYTE>(g);
      pixel[2] = static_cast<BYTE>(r);
      break;
    case D3DFMT_R5G6B5:
      Store16(pixel, static_cast<WORD>((NarrowDithered(r, 5, threshold) << 11) |
                                       (NarrowDithered(g, 6, threshold) << 5) |
                                       NarrowDithered(b, 5, threshold)));
      break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      // One-bit alpha is the top bit of the 8-bit value, undithered: 128 stores 1 and 127 stores
      // 0.
      const DWORD top = format == D3DFMT_X1R5G5B5 ? 1u : (a >> 7);
      Store16(pixel, static_cast<WORD>((top << 15) | (NarrowDithered(r, 5, threshold) << 10) |
                                       (NarrowDithered(g, 5, threshold) << 5) |
                                       NarrowDithered(b, 5, threshold)));
      break;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      const DWORD top = format == D3DFMT_X4R4G4B4 ? 0xfu : (a >> 4);
      Store16(pixel, static_cast<WORD>((top << 12) | (NarrowDithered(r, 4, threshold) << 8) |
                                       (NarrowDithered(g, 4, threshold) << 4) |
                                       NarrowDithered(b, 4, threshold)));
      break;
    }
    default: break;
  }
}

}  // namespace

int BytesPerPixel(D3DFORMAT format) {
  return d3d8dev::IsImageFormat(format) ? static_cast<int>(d3d8dev::FormatBytes(format)) : 0;
}

D3DCOLOR UnpackColor(D3DFORMAT format, const BYTE* pixel) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return Load32(pixel);
    case D3DFMT_X8R8G8B8: return Load32(pixel) | 0xff000000u;
    case D3DFMT_R8G8B8:
      return 0xff000000u | (DWORD(pixel[2]) << 16) | (DWORD(pixel[1]) << 8) | pixel[0];
    case D3DFMT_R5G6B5: {
      // Load16 zero-extends, so v >> 11 holds red alone and needs no mask, unlike green and blue.
      const DWORD v = Load16(pixel);
      return 0xff000000u | (Widen5(v >> 11) << 16) | (Widen6((v >> 5) & 0x3f) << 8) |
             Widen5(v & 0x1f);
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      const DWORD v = Load16(pixel);
      // One-bit alpha widens to 0 or 255; the X format ignores its stored bit and reads opaque.
      const DWORD a = (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 0xffu : 0u;
      return (a << 24) | (Widen5((v >> 10) & 0x1f) << 16) | (Widen5((v >> 5) & 0x1f) << 8) |
             Widen5(v & 0x1f);
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      const DWORD v = Load16(pixel);
      const DWORD a = format == D3DFMT_X4R4G4B4 ? 0xffu : Widen4(v >> 12);
      return (a << 24) | (Widen4((v >> 8) & 0xf) << 16) | (Widen4((v >> 4) & 0xf) << 8) |
             Widen4(v & 0xf);
    }
    default: return 0;
  }
}

void PackColor(D3DFORMAT format, D3DCOLOR color, BYTE* pixel) { Pack(format, color, 0, pixel); }

void PackColorDithered(D3DFORMAT format, D3DCOLOR color, int x, int y, BYTE* pixel) {
  // The table repeats every four pixels each way, so a given screen position gets the same
  // threshold on each draw: (5, 2) uses row 2, column 1, which is 11.
  Pack(format, color, kBayer[y & 3][x & 3], pixel);
}

namespace {

// The part of rect inside a width x height surface; false when nothing is left.
bool ClipRect(RECT* rect, int width, int height) {
  rect->left = std::max<LONG>(rect->left, 0);
  rect->top = std::max<LONG>(rect->top, 0);
  rect->right = std::min<LONG>(rect->right, width);
  rect->bottom = std::min<LONG>(rect->bottom, height);
  // Also rejects rectangles passed in empty or inverted, so the callers' loops can rely on a
  // positive width and height.
  return rect->left < rect->right && rect->top < rect->bottom;
}

}  // namespace

void Fill(const Target& target, RECT rect, D3DCOLOR color) {
  const int bpp = BytesPerPixel(target.format);
  // rect is a by-value copy, so clipping it here does not change the caller's rectangle.
  if (target.bits == nullptr || bpp == 0 || !ClipRect(&rect, target.width, target.height)) return;
  BYTE packed[4] = {};
  PackColor(target.format, color, packed);
  const LONG width = rect.right - rect.left;
  // A row of whole pixels is built once and copied; rows need not be aligned.
  BYTE line[4 * 256];
  // line has room for 256 pixels of the widest format, 4 bytes each. Only the part a narrower
  // rectangle needs is built.
  const LONG chunk = std::min<LONG>(width, 256);
  for (LONG x = 0; x < chunk; ++x) std::memcpy(line + x * bpp, packed, static_cast<size_t>(bpp));
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    // The row offset is computed in ptrdiff_t so that y * pitch is not limited to 32 bits on a
    // 64-bit build.
    BYTE* p = target.bits + static_cast<ptrdiff_t>(y) * target.pitch + rect.left * bpp;
    for (LONG x = 0; x < width; x += chunk) {
      // The last copy is cut to what remains: a width of 600 goes as 256, 256 and 88 pixels.
      const LONG n = std::min(chunk, width - x);
      std::memcpy(p + x * bpp, line, static_cast<size_t>(n) * static_cast<size_t>(bpp));
    }
  }
}

void FillDepth(const Target& depth, RECT rect, float z, DWORD stencil) {
  if (depth.bits == nullptr || !ClipRect(&rect, depth.width, depth.height)) return;
  // Double precision matters for D32: a float cannot hold 4294967295 exactly and would round it up
  // to 2^32, which does not fit a DWORD.
  const double zc = std::clamp(static_cast<double>(z), 0.0, 1.0);
  int bpp = 0;
  DWORD value = 0;
  switch (depth.format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      bpp = 2;
      // Adding 0.5 before the cast rounds to nearest: z = 0.5 gives 32768, and z = 1 still gives
      // 65535.
      value = static_cast<DWORD>(zc * 65535.0 + 0.5);
      break;
    case D3DFMT_D32:
      bpp = 4;
      value = static_cast<DWORD>(zc * 4294967295.0 + 0.5);
      break;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
      bpp = 4;
      // Depth takes the upper 24 bits and stencil the low 8: z = 0.5 with stencil 1 stores
      // 0x80000001. Both are overwritten together, so the old stencil is not kept.
      value = (static_cast<DWORD>(zc * 16777215.0 + 0.5) << 8) |
              (depth.format == D3DFMT_D24S8 ? (stencil & 0xff) : 0u);
      break;
    default: return;
  }
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    BYTE* p = depth.bits + static_cast<ptrdiff_t>(y) * depth.pitch + rect.left * bpp;
    // p already starts at rect.left and advances with x, one depth value at a time.
    for (LONG x = rect.left; x < rect.right; ++x, p += bpp) {
      if (bpp == 2)
        Store16(p, static_cast<WORD>(value));
      else
        Store32(p, value);
    }
  }
}

}  // namespace d3d8raster
