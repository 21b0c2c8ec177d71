// Drawing characters and formatted text: the pen walk over Shift-JIS text, glyph placement and
// the choice of blitter by destination format.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "engine/core/call_record.h"
#include "engine/core/sjis.h"
#include "engine/graphics/font.h"

namespace {

// Module storage of the drawing operations (main thread only, not re-entrant).
char g_text[VornFont::kTextSize];
// DrawGlyph refills both rectangles for each glyph, because ClipRect changes them in place.
VornBlitRect g_dst;
VornBlitRect g_src;

constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kTab = 9;
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kSpace = 32;
constexpr uint32_t kFullWidthSpace = 0x8140;

// DrawOneChar uses this test, while DrawText handles the same five codes in its switch; a code
// added to one belongs in the other as well.
bool DrawsNothing(uint32_t code) {
  return code == kLineFeed || code == kTab || code == kBackspace || code == kSpace ||
         code == kFullWidthSpace;
}

// Ends the text before a lead byte whose trail byte is missing, so that formatting cut short
// inside a two-byte character leaves no half of it.
void CutToCharacters(char* text) {
  // Lead bytes lie above 0x7F, so the text is read as unsigned to keep them from turning negative
  // where char is signed.
  auto* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    if (VornText::IsLeadByte(*p)) {
      // The walk has to start at the beginning of the text, since a trail byte can have the value
      // of a lead byte and the last byte alone does not tell which it is. The bytes 0x41 0x82 0
      // are cut to 0x41 0.
      if (p[1] == 0) {
        *p = 0;
        return;
      }
      p += 2;
    } else {
      ++p;
    }
  }
}

// The result points into the shared buffer and lasts until the next call. A null format gives an
// empty text, for which DrawText returns 0.
const char* Format(const char* format, va_list args) {
  if (!format) {
    g_text[0] = 0;
    return g_text;
  }
  std::vsnprintf(g_text, sizeof g_text, format, args);
  CutToCharacters(g_text);
  return g_text;
}

}  // namespace

void VornFont::DrawGlyph(int32_t x, int32_t y, uint32_t colour, uint32_t code, bool grey,
                         uint8_t* bits, int32_t pitch) {
  GLYPHMETRICS metrics{};
  uint8_t* glyph = nullptr;
  const uint32_t size = GetGlyph(code, &metrics, &glyph, grey ? 1 : 0);
  // The box size is valid only after GetGlyph has filled the metrics. The test for a zero height
  // also protects the division below.
  const uint32_t boxWidth = metrics.gmBlackBoxX, boxHeight = metrics.gmBlackBoxY;
  if (size == 0 || !glyph || boxWidth == 0 || boxHeight == 0) return;
  // GDI pads glyph rows to four bytes. A box 18 wide and 20 high takes 80 bytes as one-bit, so 4 a
  // row, and 400 bytes as grey, so 20 a row.
  const uint32_t rowBytes = (size / boxHeight) & ~3u;
  // The rows must hold the whole box (the layouts GDI fixes always do).
  if ((grey ? rowBytes : rowBytes * 8) < boxWidth) return;

  // Boxes wholly outside the destination are dropped here, so the arithmetic below stays in
  // range for any pen position.
  const int64_t left = x;
  // The text's top plus the ascent is the baseline, and the glyph's origin is measured upwards
  // from it. With y 100, ascent 14 and origin 12 the box starts at 102. x is used as it stands, so
  // a caller that wants the A width has to add it first.
  const int64_t top = static_cast<int64_t>(y) + metrics_.tmAscent - metrics.gmptGlyphOrigin.y;
  if (left >= width_ || top >= height_ || left + boxWidth <= 0 || top + boxHeight <= 0) return;

  // The destination box is in picture coordinates and the source box in glyph coordinates, both of
  // the same size, so that ClipRect can move their edges in step.
  g_dst = {static_cast<int32_t>(left),
           static_cast<int32_t>(top),
           static_cast<int32_t>(left + boxWidth),
           static_cast<int32_t>(top + boxHeight),
           pitch,
           bits};
  g_src = {0,
           0,
           static_cast<int32_t>(boxWidth),
           static_cast<int32_t>(boxHeight),
           static_cast<int32_t>(rowBytes),
           glyph};
  if (!ClipRect(&g_dst, &g_src, width_, height_)) return;

  switch (format_) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      grey ? BlitAlpha8888(colour, g_dst, g_src) : BlitMono8888(colour, g_dst, g_src);
      break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      grey ? BlitAlpha4444(colour, g_dst, g_src) : BlitMono4444(colour, g_dst, g_src);
      break;
    // The grey callers require a non-zero alpha_ and otherwise pass one-bit glyphs, so formats
    // without a grey blitter depend on that flag being clear.
    case D3DFMT_R5G6B5:
      if (!grey) BlitMono565(colour, g_dst, g_src);
      break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      if (!grey) BlitMono1555(colour, g_dst, g_src);
      break;
    // A format with no blitter draws nothing, yet DrawText still advances its pen.
    default: break;
  }
}

void VornFont::DrawOneChar(int32_t x, int32_t y, uint32_t colour, uint32_t code, bool grey) {
  if (!dc_) return;
  void* bits = nullptr;
  int32_t pitch = 0;
  // Once the lock succeeds no path returns before UnlockTarget; the early exits inside DrawGlyph
  // come back here.
  if (!LockTarget(&bits, &pitch)) return;
  ABC abc{};
  GetCharWidths(code, &abc);
  if (!DrawsNothing(code)) DrawGlyph(x, y, colour, code, grey, static_cast<uint8_t*>(bits), pitch);
  UnlockTarget();
}

void VornFont::DrawChar(int32_t x, int32_t y, uint32_t colour, uint32_t code) {
  DrawOneChar(x, y, colour, code, false);
}

void VornFont::DrawCharAlpha(int32_t x, int32_t y, uint32_t colour, uint32_t code) {
  if (!alpha_) {
    // The fallback goes through the virtual DrawChar, so an override of it also serves this case.
    DrawChar(x, y, colour, code);
    return;
  }
  DrawOneChar(x, y, colour, code, true);
}

// One lock covers the whole string, and the same bits and pitch go to each DrawGlyph call. A new
// exit from the loop must therefore still reach UnlockTarget.
int32_t VornFont::DrawText(int32_t x, int32_t y, uint32_t colour, const char* text, bool grey,
                           bool plain) {
  if (!dc_) return 0;
  void* locked = nullptr;
  int32_t pitch = 0;
  if (!LockTarget(&locked, &pitch)) return 0;
  auto* bits = static_cast<uint8_t*>(locked);
  const int64_t lineHeight = metrics_.tmHeight;
  // The pen is 64 bits wide so that long runs of tabs or a start near the integer limits do not
  // overflow while it moves.
  int64_t penX = x, penY = y;
  for (auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    uint32_t code = *p;
    if (VornText::IsLeadByte(*p)) {
      if (p[1] == 0) break;
      // The lead byte goes into the high half: 0x82 0xA0 becomes 0x82A0, the form in which
      // kFullWidthSpace is written.
      code = static_cast<uint32_t>(p[0]) << 8 | p[1];
      p += 2;
    } else {
      ++p;
    }
    ABC abc{};
    GetCharWidths(code, &abc);
    // A is added before drawing because DrawGlyph takes the box's left edge. With the pen at 50
    // and widths 1, 10 and 1, the glyph stands at 51 and the pen ends at 62; in plain style it
    // stands at 50 and the pen ends at 60.
    if (!plain) penX += abc.abcA;
    switch (code) {
      case kLineFeed:
        penY += lineHeight;
        // Going back to the starting x makes the final result the width of the last line alone.
        penX = x;
        break;
      case kTab: penX += 4 * lineHeight; break;
      case kBackspace: penX -= lineHeight; break;
      case kSpace: penX += lineHeight / 2; break;
      case kFullWidthSpace: penX += lineHeight; break;
      default:
        // A pen outside the 32-bit range skips the glyph but not its advance, so later characters
        // keep their places.
        if (penX >= INT32_MIN && penX <= INT32_MAX && penY >= INT32_MIN && penY <= INT32_MAX)
          DrawGlyph(static_cast<int32_t>(penX), static_cast<int32_t>(penY), colour, code, grey,
                    bits, pitch);
        // B is unsigned and C may be negative, so B is widened first; the sum then shrinks as it
        // should and does not wrap.
        penX += plain ? static_cast<int64_t>(abc.abcB) : static_cast<int64_t>(abc.abcB) + abc.abcC;
        break;
    }
  }
  UnlockTarget();
  return static_cast<int32_t>(penX - x);
}

int32_t VornFont::DrawFormatted(VornFont* font, FormatStyle style, int32_t x, int32_t y,
                                uint32_t colour, const char* format, va_list args) {
  // This test comes before anything reads the font, so the static operations accept a null font.
  if (!font) return 0;
  const char* text = Format(format, args);
  const bool alpha = font->alpha_ != 0;
  switch (style) {
    // With alpha_ clear the grey argument is false, which makes this the same call as the normal
    // style.
    case FormatStyle::kAlpha: return font->DrawText(x, y, colour, text, alpha, false);
    case FormatStyle::kPlain: return font->DrawText(x, y, colour, text, false, true);
    case FormatStyle::kPlainAlpha:
      // Without alpha the text is drawn as DrawTextFormat draws it, advances included.
      return font->DrawText(x, y, colour, text, alpha, alpha);
    case FormatStyle::kNormal: break;
  }
  return font->DrawText(x, y, colour, text, false, false);
}

int32_t VornFont::DrawTextFormat(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                 const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (vorn_record::On() && format) {
    // A va_list can be walked only once, so the recording formats from a copy and leaves args
    // whole for DrawFormatted. It also uses its own buffer and does not touch g_text.
    va_list copy;
    va_copy(copy, args);
    char text[256];
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    vorn_record::Note({"VornFont::DrawTextFormat", font, {x, y, colour}, text});
  }
  const int32_t width = DrawFormatted(font, FormatStyle::kNormal, x, y, colour, format, args);
  va_end(args);
  return width;
}

int32_t VornFont::DrawTextFormatAlpha(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                      const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Variable arguments cannot be passed on as such, so each public operation opens a va_list,
  // hands it to the shared body and closes it afterwards.
  const int32_t width = DrawFormatted(font, FormatStyle::kAlpha, x, y, colour, format, args);
  va_end(args);
  return width;
}

int32_t VornFont::DrawTextFormatPlain(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                      const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t width = DrawFormatted(font, FormatStyle::kPlain, x, y, colour, format, args);
  va_end(args);
  return width;
}

int32_t VornFont::DrawTextFormatPlainAlpha(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                           const char* format, ...) {
  va_list args;
  va_start(args, format);
  // This style passes alpha_ as both the grey and the plain choice, so glyph kind and advances
  // switch together.
  const int32_t width = DrawFormatted(font, FormatStyle::kPlainAlpha, x, y, colour, format, args);
  va_end(args);
  return width;
}
