// Text metrics, glyph bitmaps in GDI's buffer layouts, ABC widths and text output.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32/gdi_objects.h"
#include "platform/win32_text.h"

using namespace platform::gdi;

namespace {

// 16.16 fixed point: value 1 with fract 0x8000 gives 98304, which is 1.5. The fraction counts
// upwards even under a negative value, so -1 with 0x8000 gives -32768, which is -0.5.
long FixedToLong(const FIXED& f) { return static_cast<long>(f.value) * 65536 + f.fract; }

// The off-diagonal members cross over: eM21 feeds xy and eM12 feeds yx. Pairing them by their
// digits instead would transpose the matrix and turn rotations the other way.
GlyphTransform TransformOf(const MAT2& m) {
  GlyphTransform t;
  t.xx = FixedToLong(m.eM11);
  t.xy = FixedToLong(m.eM21);
  t.yx = FixedToLong(m.eM12);
  t.yy = FixedToLong(m.eM22);
  return t;
}

// Null for an unknown context as well as for one without a live font, so callers need one check.
// Lock() must be held for as long as the result is used.
Font* FontOf(HDC hdc) {
  DcObject* dc = FindDc(hdc);
  return dc ? SelectedFont(*dc) : nullptr;
}

// Rows are padded to whole DWORDs. One bit per pixel for GGO_BITMAP: 33 pixels take 8 bytes. One
// byte per pixel otherwise: 5 pixels take 8 bytes.
DWORD RowBytes(UINT format, int width) {
  const auto w = static_cast<DWORD>(width);
  return format == GGO_BITMAP ? (w + 31) / 32 * 4 : (w + 3) & ~3u;
}

// COLORREF keeps red in the low byte and the canvas keeps it in bits 16 to 23, so red and blue
// swap: 0x0000FF becomes 0xFF0000.
uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// dst moves towards src by level / 16, per channel.
uint32_t Mix(uint32_t dst, uint32_t src, unsigned level) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((dst >> shift) & 0xFF),
              s = static_cast<int>((src >> shift) & 0xFF);
    // Signed arithmetic, because s - d is negative when the channel darkens: from 200 to 100 at
    // level 4 is 200 - 400 / 16 = 175. Level 16 gives exactly s.
    const int v = d + (s - d) * static_cast<int>(level) / 16;
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

// right and bottom are exclusive. Clipping a span of -3 to 5 at the left edge fills columns 0 to
// 4.
void FillRect(Canvas& canvas, int left, int top, int right, int bottom, uint32_t pixel) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, canvas.width);
  bottom = std::min(bottom, canvas.height);
  for (int y = top; y < bottom; ++y)
    std::fill_n(&canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) +
                               static_cast<size_t>(left)],
                std::max(0, right - left), pixel);
}

// left and top may be negative or past the canvas: each pixel is clipped by itself, so a glyph can
// hang over an edge.
void BlendGlyph(Canvas& canvas, const GlyphImage& glyph, int left, int top, uint32_t pixel) {
  for (int gy = 0; gy < glyph.height; ++gy) {
    const int y = top + gy;
    if (y < 0 || y >= canvas.height) continue;
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int x = left + gx;
      if (x < 0 || x >= canvas.width) continue;
      const unsigned level =
          glyph.pixels[static_cast<size_t>(gy) * static_cast<size_t>(glyph.width) +
                       static_cast<size_t>(gx)];
      if (level == 0) continue;
      uint32_t& dst = canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) +
                                    static_cast<size_t>(x)];
      dst = Mix(dst, pixel, level);
    }
  }
}

}  // namespace

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
  if (!lptm) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  Font* font = FontOf(hdc);
  if (!font) return FALSE;
  *lptm = font->Metrics();
  return TRUE;
}

// Serves the usual two calls: one without a buffer returns the size needed, the next fills the
// buffer. The metrics are written before the buffer is looked at, so even a call that fails for a
// short buffer has filled lpgm.
DWORD GetGlyphOutlineA(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm, DWORD cjBuffer,
                       LPVOID pvBuffer, const MAT2* lpmat2) {
  if (!lpgm || !lpmat2) return GDI_ERROR;
  if (fuFormat != GGO_METRICS && fuFormat != GGO_BITMAP && fuFormat != GGO_GRAY4_BITMAP)
    return GDI_ERROR;
  const GlyphTransform transform = TransformOf(*lpmat2);
  std::lock_guard<std::mutex> lock(Lock());
  Font* font = FontOf(hdc);
  if (!font) return GDI_ERROR;
  GlyphImage glyph;
  const GlyphMode mode = fuFormat == GGO_BITMAP ? GlyphMode::kMono : GlyphMode::kGray;
  if (!font->Render(uChar, mode, &transform, &glyph)) return GDI_ERROR;

  lpgm->gmBlackBoxX = static_cast<UINT>(glyph.width);
  lpgm->gmBlackBoxY = static_cast<UINT>(glyph.height);
  lpgm->gmptGlyphOrigin.x = glyph.originX;
  lpgm->gmptGlyphOrigin.y = glyph.originY;
  lpgm->gmCellIncX = static_cast<SHORT>(glyph.advanceX);
  lpgm->gmCellIncY = static_cast<SHORT>(glyph.advanceY);
  if (fuFormat == GGO_METRICS) return 0;

  const DWORD pitch = RowBytes(fuFormat, glyph.width);
  const DWORD size = pitch * static_cast<DWORD>(glyph.height);
  if (!pvBuffer || cjBuffer == 0) return size;
  if (cjBuffer < size) return GDI_ERROR;
  auto* out = static_cast<BYTE*>(pvBuffer);
  // The mono branch below only sets bits, and neither branch writes the row padding, so both rely
  // on this clear.
  std::memset(out, 0, size);
  for (int y = 0; y < glyph.height; ++y) {
    BYTE* row = out + static_cast<size_t>(y) * pitch;
    const uint8_t* src = &glyph.pixels[static_cast<size_t>(y) * static_cast<size_t>(glyph.width)];
    for (int x = 0; x < glyph.width; ++x) {
      if (fuFormat == GGO_BITMAP) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        if (src[x]) row[x >> 3] = static_cast<BYTE>(row[x >> 3] | (0x80 >> (x & 7)));
      } else {
        row[x] = src[x];
      }
    }
  }
  return size;
}

// A code that cannot be rendered fails the whole call, but the entries before it have already been
// written.
BOOL GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC) {
  if (!lpABC || wLast < wFirst) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  Font* font = FontOf(hdc);
  if (!font) return FALSE;
  // The end test sits after the body so that a wLast of the largest UINT still ends the loop; code
  // <= wLast would hold forever.
  for (UINT code = wFirst;; ++code) {
    GlyphImage glyph;
    if (!font->Render(code, GlyphMode::kGray, nullptr, &glyph)) return FALSE;
    ABC& abc = lpABC[code - wFirst];
    abc.abcA = glyph.originX;
    abc.abcB = static_cast<UINT>(glyph.width);
    // C is what remains of the advance, so A + B + C equals it: origin 1, width 6 and advance 8
    // give C = 1. It is negative when the glyph reaches past its advance.
    abc.abcC = glyph.advanceX - glyph.originX - glyph.width;
    if (code == wLast) break;
  }
  return TRUE;
}

// (x, y) is the top left of the first character cell, not the baseline. Without a canvas the text
// is still walked and the call succeeds, but nothing is drawn.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  if (c < 0 || (c > 0 && !lpString)) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  DcObject* dc = FindDc(hdc);
  Font* font = dc ? SelectedFont(*dc) : nullptr;
  if (!font) return FALSE;
  Canvas* canvas = dc->hwnd ? FindCanvas(dc->hwnd) : nullptr;
  if (canvas && c > 0) dc->drew = true;
  const TEXTMETRICA& tm = font->Metrics();
  const uint32_t ink = ToPixel(dc->textColor), paper = ToPixel(dc->bkColor);
  const auto* text = reinterpret_cast<const unsigned char*>(lpString);
  int penX = x, penY = y;
  for (int i = 0; i < c;) {
    unsigned code = text[i];
    if (platform::IsCp932LeadByte(text[i])) {
      if (i + 1 >= c) break;  // a lead byte without its trail ends the text
      code = code << 8 | text[i + 1];
      i += 2;
    } else {
      ++i;
    }
    GlyphImage glyph;
    // A character that fails to render is dropped without moving the pen; i has already moved on,
    // so the loop still ends.
    if (!font->Render(code, GlyphMode::kGray, nullptr, &glyph)) continue;
    if (canvas) {
      if (dc->bkMode == OPAQUE)
        FillRect(*canvas, penX, penY, penX + glyph.advanceX, penY + tm.tmHeight, paper);
      // The baseline lies tmAscent below the pen and originY counts upwards from it: pen 10,
      // ascent 12 and originY 9 put the glyph's top row at 13.
      BlendGlyph(*canvas, glyph, penX + glyph.originX, penY + tm.tmAscent - glyph.originY, ink);
    }
    penX += glyph.advanceX;
    penY += glyph.advanceY;
  }
  return TRUE;
}
