/*
 * Turns Shift-JIS text into pixels by fetching grey glyph bitmaps from GDI and composing them line
 * by line. Measuring and drawing both go through FontOf, Lines and Render, so a measured size
 * matches what is drawn. GothicHeightToFit searches with the measurement, and PaintWordPlate draws
 * at the height it finds. The fonts by height and the failure flag are shared by all calls.
 */
#include "tools/mkdata/gothic_text.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/win32.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr char kFace[] = "ＭＳ ゴシック";
// MAT2 entries are FIXED values of {fraction, whole}, so {0, 1} is 1.0 and the glyphs come out
// unscaled.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

bool failed = false;

// One screen context with a font of one cell height selected, kept for the whole run: the
// generator draws a few hundred glyphs in a handful of sizes.
class Font {
 public:
  // A positive height asks GDI for a cell height, not a character height. ok_ turns true only
  // after the font, the context, the selection and the metrics have all succeeded.
  explicit Font(int height) {
    font_ = CreateFontA(height, 0, 0, 0, 1000, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, kFace);
    dc_ = font_ ? GetDC(nullptr) : nullptr;
    if (dc_ && SelectObject(dc_, font_) && GetTextMetricsA(dc_, &metrics_)) ok_ = true;
  }
  bool ok() const { return ok_; }
  int ascent() const { return metrics_.tmAscent; }
  int lineHeight() const { return metrics_.tmHeight; }

  // The glyph of a character code: its metrics and coverage 0..16 per pixel, rows padded to four
  // bytes. False for a code the font cannot draw.
  bool Glyph(UINT code, GLYPHMETRICS* m, std::vector<uint8_t>* coverage) {
    // With no buffer the call fills in the metrics and returns the size needed. Zero is a blank
    // glyph such as a space, which still has an advance.
    const DWORD size = GetGlyphOutlineA(dc_, code, GGO_GRAY4_BITMAP, m, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR) return false;
    coverage->assign(size, 0);
    return size == 0 || GetGlyphOutlineA(dc_, code, GGO_GRAY4_BITMAP, m, size, coverage->data(),
                                         &kIdentity) == size;
  }

 private:
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  TEXTMETRICA metrics_{};
  bool ok_ = false;
};

// Map nodes do not move, so a returned pointer stays valid when other heights are added. A font
// that failed stays in the map: it is not retried, and each request sets the flag again.
Font* FontOf(int height) {
  static std::map<int, Font> fonts;
  auto it = fonts.find(height);
  if (it == fonts.end()) it = fonts.emplace(height, height).first;
  if (!it->second.ok()) {
    failed = true;
    return nullptr;
  }
  return &it->second;
}

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The character codes of one line.
std::vector<UINT> Codes(const std::string& line) {
  std::vector<UINT> codes;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(line[i]);
    if (IsLeadByte(b) && i + 1 < line.size())
      codes.push_back(b * 256u + static_cast<uint8_t>(line[++i]));
    else
      codes.push_back(b);
  }
  return codes;
}

// The result has at least one line, and an empty line still takes a full cell height. Splitting by
// byte works because a Shift-JIS trail byte is never '\n'.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  return lines;
}

// A line rendered as coverage 0..255 over its advance width and the font's cell height.
struct Line {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

// Works in two passes: the advances must be summed before the line's buffer can be sized. A code
// without a glyph is skipped and takes no width.
Line Render(Font* font, const std::string& text) {
  struct Placed {
    GLYPHMETRICS m;
    std::vector<uint8_t> bits;
    int pen;
  };
  std::vector<Placed> glyphs;
  int pen = 0;
  for (UINT code : Codes(text)) {
    Placed g{};
    if (!font->Glyph(code, &g.m, &g.bits)) continue;
    g.pen = pen;
    pen += g.m.gmCellIncX;
    glyphs.push_back(std::move(g));
  }
  Line line;
  line.width = pen;
  line.height = font->lineHeight();
  line.coverage.assign(static_cast<size_t>(line.width) * line.height, 0);
  for (const Placed& g : glyphs) {
    if (g.bits.empty()) continue;
    const int w = static_cast<int>(g.m.gmBlackBoxX), h = static_cast<int>(g.m.gmBlackBoxY);
    // GDI pads each row to four bytes: a glyph 5 pixels wide has a stride of 8.
    const int stride = (w + 3) & ~3;
    // The glyph origin is measured upwards from the baseline, hence the subtraction from the
    // ascent.
    const int left = g.pen + g.m.gmptGlyphOrigin.x, top = font->ascent() - g.m.gmptGlyphOrigin.y;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int px = left + x, py = top + y;
        if (px < 0 || py < 0 || px >= line.width || py >= line.height) continue;
        const int level = g.bits[static_cast<size_t>(y) * stride + x];
        uint8_t& c = line.coverage[static_cast<size_t>(py) * line.width + px];
        // Level 16 gives 255 and level 8 gives 127. Neighbouring glyph boxes may overlap, so
        // coverage is added and capped.
        const int v = c + level * 255 / 16;
        c = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
  }
  return line;
}

}  // namespace

// *lines is a height in pixels, the sum of the line heights, not a count of lines.
void GothicTextSize(const std::string& sjis, int height, int* width, int* lines) {
  *width = 0;
  *lines = 0;
  Font* font = FontOf(height);
  if (font == nullptr) return;
  for (const std::string& text : Lines(sjis)) {
    const Line line = Render(font, text);
    if (line.width > *width) *width = line.width;
    *lines += line.height;
  }
}

void DrawGothicText(Canvas* canvas, int cx, int cy, const std::string& sjis, int height, Rgba ink,
                    Rgba outline) {
  Font* font = FontOf(height);
  if (font == nullptr) return;
  std::vector<Line> lines;
  int total = 0;
  for (const std::string& text : Lines(sjis)) {
    lines.push_back(Render(font, text));
    total += lines.back().height;
  }
  int top = cy - total / 2;
  for (const Line& line : lines) {
    const int left = cx - line.width / 2;
    auto at = [&](int x, int y) -> int {
      if (x < 0 || y < 0 || x >= line.width || y >= line.height) return 0;
      return line.coverage[static_cast<size_t>(y) * line.width + x];
    };
    // The outline is the coverage spread by one pixel, laid under the ink.
    for (int y = -1; y <= line.height; ++y)
      for (int x = -1; x <= line.width; ++x) {
        int spread = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) spread = std::max(spread, at(x + dx, y + dy));
        if (outline.a != 0 && spread > 0)
          canvas->Over(left + x, top + y, Fade(outline, spread / 255.0f));
        const int c = at(x, y);
        if (c > 0) canvas->Over(left + x, top + y, Fade(ink, c / 255.0f));
      }
    top += line.height;
  }
}

// The 2 added to each size leaves room for the outline on both sides. Height 10 is returned
// without being measured, so the text may still be larger than the box.
int GothicHeightToFit(const std::string& sjis, int w, int h, int largest) {
  for (int height = largest; height > 10; --height) {
    int width = 0, lines = 0;
    GothicTextSize(sjis, height, &width, &lines);
    if (width + 2 <= w && lines + 2 <= h) return height;
  }
  return 10;
}

void PaintWordPlate(Canvas* c, const std::string& sjis, Rgba fill, Rgba border, Rgba ink) {
  const int borderWidth = c->height() >= 40 ? 3 : 2;
  PaintPlate(c, fill, border, borderWidth);
  const int room = 3 * borderWidth;
  const int height =
      GothicHeightToFit(sjis, c->width() - 2 * room, c->height() - 2 * borderWidth, 40);
  DrawGothicText(c, c->width() / 2, c->height() / 2, sjis, height, ink, Rgba{16, 12, 32, 255});
}

bool GothicTextFailed() { return failed; }

}  // namespace mkdata
