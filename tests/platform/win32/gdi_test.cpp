// GDI text on the installed Japanese font: what GDI itself fixes (metrics identities, buffer
// layouts, grey levels, black boxes, fixed-pitch advances) rather than one font version's
// bitmaps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include <string>
#include <vector>

#include "base_temp_dir.h"
#include "platform/testing/gdi.h"
#include "platform/win32.h"
#include "window_fixture.h"

namespace {

// The system's face name "ＭＳ ゴシック" as the engine passes it (code page 932).
constexpr const char* kGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr UINT kKanji = 0x8ABF;      // 漢
constexpr UINT kHiragana = 0x82A0;   // あ
constexpr UINT kSquare = 0x81A1;     // ■
constexpr UINT kFullSpace = 0x8140;  // full-width space

// Each entry holds the fraction first and then the whole part, so {0, 1} is 1.0 and the matrix
// leaves glyphs unchanged.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A positive height asks for the whole cell, a negative one for the character height without the
// internal leading. The caller owns the result, usually by handing it to a FontDc.
HFONT Gothic(int height, int weight = 0, bool italic = false) {
  return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, kGothic);
}

// A screen context with a font selected; everything is released at the end of the scope.
class FontDc {
 public:
  // Takes ownership of the font. Selecting it comes in the body because that needs both members
  // already set.
  explicit FontDc(HFONT font) : font_(font), dc_(GetDC(nullptr)) {
    old_ = SelectObject(dc_, font_);
  }
  ~FontDc() {
    // The old font goes back first, so that the font is no longer selected when it is deleted.
    SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
    DeleteObject(font_);
  }
  HDC dc() const { return dc_; }
  TEXTMETRICA Metrics() const {
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc_, &tm));
    return tm;
  }

 private:
  HFONT font_;
  HDC dc_;
  HGDIOBJ old_;
};

// One glyph as GetGlyphOutlineA returned it: its metrics, the byte count of the size query and the
// bitmap.
struct Glyph {
  GLYPHMETRICS gm{};
  DWORD size = 0;
  std::vector<BYTE> bits;
};

// Size query, then the glyph into a buffer of exactly that size.
Glyph Rasterise(HDC dc, UINT code, UINT format) {
  Glyph g;
  g.size = GetGlyphOutlineA(dc, code, format, &g.gm, 0, nullptr, &kIdentity);
  EXPECT_NE(g.size, GDI_ERROR) << std::hex << code;
  // GDI_ERROR is the largest DWORD value, so going on would ask for a buffer of about 4 GB.
  if (g.size == GDI_ERROR) return g;
  // The filler makes bytes that the call leaves unwritten visible: 0xCD is above 16 as a grey
  // level and is not clear as padding.
  g.bits.assign(g.size, 0xCD);
  GLYPHMETRICS again{};
  // The second call must report the same size and box as the query, since callers size their
  // buffers from the first.
  EXPECT_EQ(GetGlyphOutlineA(dc, code, format, &again, g.size, g.bits.data(), &kIdentity), g.size);
  EXPECT_EQ(again.gmBlackBoxX, g.gm.gmBlackBoxX);
  EXPECT_EQ(again.gmBlackBoxY, g.gm.gmBlackBoxY);
  return g;
}

// Ink of pixel (x, y) in either layout (0/1 or 0-16).
int Ink(const Glyph& g, UINT format, DWORD pitch, UINT x, UINT y) {
  const BYTE* row = &g.bits[y * pitch];
  // Bitmap rows hold eight pixels a byte, leftmost in the top bit: x = 10 is byte 1, shifted right
  // by 5. Grey rows hold one byte a pixel.
  return format == GGO_BITMAP ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
}

TEST(GdiFontTest, CellAndCharacterHeightsGiveConsistentMetrics) {
  // Positive heights check the cell height, negative ones the character height: for -16, tmHeight
  // less the internal leading must be 16.
  for (int height : {12, 15, 16, 24, 33, -16, -24}) {
    FontDc f(Gothic(height));
    const TEXTMETRICA tm = f.Metrics();
    SCOPED_TRACE(height);
    if (height > 0)
      EXPECT_EQ(tm.tmHeight, height);
    else
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GE(tm.tmInternalLeading, 0);
    // The widest character is full-width, which is two half-width cells in this font.
    EXPECT_EQ(tm.tmMaxCharWidth, 2 * tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "set means variable pitch";
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
  }
}

TEST(GdiFontTest, SizeQueryMatchesTheRowPaddedLayouts) {
  FontDc f(Gothic(24));
  for (UINT format : {static_cast<UINT>(GGO_BITMAP), static_cast<UINT>(GGO_GRAY4_BITMAP)}) {
    for (UINT code : {UINT{'A'}, UINT{'g'}, UINT{'|'}, UINT{'W'}, kKanji, kHiragana, kSquare}) {
      SCOPED_TRACE(testing::Message() << "format " << format << " code 0x" << std::hex << code);
      Glyph g = Rasterise(f.dc(), code, format);
      const UINT w = g.gm.gmBlackBoxX, h = g.gm.gmBlackBoxY;
      ASSERT_GE(w, 1u);
      ASSERT_GE(h, 1u);
      // Rows are padded to 4 bytes in both formats. A box 13 pixels wide takes (13 + 31) / 32 * 4
      // = 4 bytes as a bitmap and (13 + 3) & ~3 = 16 bytes in grey.
      const DWORD pitch = format == GGO_BITMAP ? (w + 31) / 32 * 4 : (w + 3) & ~3u;
      EXPECT_EQ(g.size, pitch * h);

      // Every set pixel lies inside the black box; padding is clear; the glyph has ink.
      int inked = 0;
      for (UINT y = 0; y < h; ++y) {
        // Runs over the whole padded row, not just the box, so that the padding is looked at too;
        // a bitmap byte counts as 8 pixels.
        for (UINT x = 0; x < pitch * (format == GGO_BITMAP ? 8 : 1); ++x) {
          const int v = Ink(g, format, pitch, x, y);
          if (x >= w) {
            EXPECT_EQ(v, 0) << "padding at " << x << "," << y;
          } else if (v) {
            ++inked;
          }
        }
      }
      EXPECT_GT(inked, 0);

      // One byte short of the size is refused.
      std::vector<BYTE> small(g.size - 1);
      GLYPHMETRICS gm{};
      EXPECT_EQ(GetGlyphOutlineA(f.dc(), code, format, &gm, g.size - 1, small.data(), &kIdentity),
                GDI_ERROR);
    }
  }
}

TEST(GdiFontTest, GreyLevelsStayWithinSixteenAndASolidStrokeReachesIt) {
  FontDc f(Gothic(32));
  int highest = 0;
  for (UINT code : {UINT{'A'}, UINT{'o'}, kKanji, kSquare}) {
    Glyph g = Rasterise(f.dc(), code, GGO_GRAY4_BITMAP);
    // The format has 17 levels, 0 to 16, so 16 itself is allowed.
    for (BYTE v : g.bits) EXPECT_LE(v, 16);
    for (BYTE v : g.bits) highest = std::max<int>(highest, v);
  }
  EXPECT_EQ(highest, 16);

  // The filled square's middle is covered completely.
  Glyph square = Rasterise(f.dc(), kSquare, GGO_GRAY4_BITMAP);
  const DWORD pitch = (square.gm.gmBlackBoxX + 3) & ~3u;
  // Middle row times the row length, plus the middle column, gives the index of the centre pixel.
  EXPECT_EQ(square.bits[square.gm.gmBlackBoxY / 2 * pitch + square.gm.gmBlackBoxX / 2], 16);
}

TEST(GdiFontTest, FixedPitchKanjiAdvancesTwiceAnAsciiLetterAndAbcAddsUp) {
  // Odd heights are included because halving them for the half-width cell needs rounding, and the
  // exact 2 to 1 ratio must survive it.
  for (int height : {12, 13, 15, 16, 20, 24, 31}) {
    FontDc f(Gothic(height));
    SCOPED_TRACE(height);
    GLYPHMETRICS letter{}, kanji{};
    ASSERT_NE(GetGlyphOutlineA(f.dc(), 'A', GGO_METRICS, &letter, 0, nullptr, &kIdentity),
              GDI_ERROR);
    ASSERT_NE(GetGlyphOutlineA(f.dc(), kKanji, GGO_METRICS, &kanji, 0, nullptr, &kIdentity),
              GDI_ERROR);
    EXPECT_GT(letter.gmCellIncX, 0);
    EXPECT_EQ(kanji.gmCellIncX, 2 * letter.gmCellIncX);
    EXPECT_EQ(letter.gmCellIncX, f.Metrics().tmAveCharWidth);

    ABC abc[2]{};
    // Both ends of the range are included, so 'A' to 'B' fills two entries.
    ASSERT_TRUE(GetCharABCWidthsA(f.dc(), 'A', 'B', abc));
    // abcB is unsigned while abcA and abcC may be negative, so the cast keeps the sum signed.
    EXPECT_EQ(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, letter.gmCellIncX);
    ASSERT_TRUE(GetCharABCWidthsA(f.dc(), kKanji, kKanji, abc));
    EXPECT_EQ(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, kanji.gmCellIncX);
    // The middle width of the three is the ink's width, so it must agree with the black box.
    EXPECT_EQ(abc[0].abcB, kanji.gmBlackBoxX);
  }
}

TEST(GdiFontTest, BlankCharactersHaveAOneByOneBoxAndNoInk) {
  FontDc f(Gothic(20));
  for (UINT code : {UINT{' '}, kFullSpace}) {
    for (UINT format : {static_cast<UINT>(GGO_BITMAP), static_cast<UINT>(GGO_GRAY4_BITMAP)}) {
      SCOPED_TRACE(testing::Message() << std::hex << code << " format " << format);
      Glyph g = Rasterise(f.dc(), code, format);
      EXPECT_EQ(g.gm.gmBlackBoxX, 1u);
      EXPECT_EQ(g.gm.gmBlackBoxY, 1u);
      // One pixel in one row, padded to 4 bytes, gives the same size in both formats.
      EXPECT_EQ(g.size, 4u);
      // Also shows that the call wrote the buffer, which Rasterise had filled with 0xCD.
      for (BYTE b : g.bits) EXPECT_EQ(b, 0);
    }
  }
  GLYPHMETRICS space{}, full{};
  GetGlyphOutlineA(f.dc(), ' ', GGO_METRICS, &space, 0, nullptr, &kIdentity);
  GetGlyphOutlineA(f.dc(), kFullSpace, GGO_METRICS, &full, 0, nullptr, &kIdentity);
  EXPECT_EQ(full.gmCellIncX, 2 * space.gmCellIncX);
}

TEST(GdiFontTest, BadArgumentsFail) {
  FontDc f(Gothic(16));
  GLYPHMETRICS gm{};
  BYTE buffer[4096];
  // The buffer is large enough in each of these calls, so the failure comes from the one bad
  // argument.
  EXPECT_EQ(GetGlyphOutlineA(f.dc(), 'A', GGO_BITMAP, &gm, sizeof buffer, buffer, nullptr),
            GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(f.dc(), 'A', GGO_BITMAP, nullptr, sizeof buffer, buffer, &kIdentity),
            GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(f.dc(), 'A', 3, &gm, sizeof buffer, buffer, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(nullptr, 'A', GGO_BITMAP, &gm, sizeof buffer, buffer, &kIdentity),
            GDI_ERROR);
  TEXTMETRICA tm{};
  EXPECT_FALSE(GetTextMetricsA(nullptr, &tm));
  ABC abc{};
  // The first character comes after the last, which is an empty range.
  EXPECT_FALSE(GetCharABCWidthsA(f.dc(), 'B', 'A', &abc));
}

TEST(GdiFontTest, HeightsBeyondAnyScreenMakeNoFont) {
  // INT_MIN is the hard case: its positive counterpart does not fit in an int, so the limit has to
  // be tested without simply negating.
  for (int height : {40000, -40000, INT_MAX, INT_MIN}) EXPECT_EQ(Gothic(height), nullptr) << height;
  // The largest height tried that must still work, while 40000 must fail.
  HFONT font = Gothic(32767);
  ASSERT_NE(font, nullptr);
  DeleteObject(font);
}

TEST(GdiFontTest, BoldAddsInkAndItalicLeansRight) {
  // Sums the grey levels of one glyph as a measure of its ink. The FontDc deletes the font on
  // return, so each call needs a new one.
  auto inkOf = [](HFONT font, UINT code, GLYPHMETRICS* gm) {
    FontDc f(font);
    Glyph g = Rasterise(f.dc(), code, GGO_GRAY4_BITMAP);
    *gm = g.gm;
    int sum = 0;
    for (BYTE v : g.bits) sum += v;
    return sum;
  };
  GLYPHMETRICS regular{}, bold{}, italic{};
  const int plain = inkOf(Gothic(24), 'l', &regular);
  // 1000 is the top of the weight scale.
  EXPECT_GT(inkOf(Gothic(24, 1000), 'l', &bold), plain);
  EXPECT_GT(bold.gmCellIncX, regular.gmCellIncX);
  inkOf(Gothic(24, 0, true), 'l', &italic);
  // Slanting a tall, narrow 'l' shifts its top sideways, which widens the box.
  EXPECT_GT(italic.gmBlackBoxX, regular.gmBlackBoxX);
}

TEST(GdiFontTest, SelectionAndDeletionKeepFontsAliveWhileSelected) {
  // Taken before anything is created, so that the last check can show that the font and the
  // context are both gone.
  const size_t before = platform::testing::GdiObjectCount();
  HFONT font = Gothic(16);
  ASSERT_NE(font, nullptr);
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HGDIOBJ stock = SelectObject(dc, font);
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(DeleteObject(font));  // still selected: stays usable here
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  // The return value is the font that was selected until now; deselecting it completes the
  // deletion asked for above.
  EXPECT_EQ(SelectObject(dc, stock), font);
  EXPECT_EQ(SelectObject(dc, font), nullptr) << "freed once deselected";
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  // A context can be released once; the second call reports 0.
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_EQ(platform::testing::GdiObjectCount(), before);
}

TEST(GdiFontTest, NoJapaneseFontMakesCreateFontFail) {
  base_test::TempDir empty;
  // Replaces the installed fonts by those of this folder, which is empty.
  platform::testing::UseFontDirectory(empty.path().c_str());
  EXPECT_EQ(Gothic(16), nullptr);

  // A folder whose only font lacks Japanese characters fails the same way.
  base_test::TempDir latin;
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Without this font file the second half is left out and the test still checks the empty folder.
  if (base_test::Exists(dejavu)) {
    ASSERT_EQ(symlink(dejavu, (latin / "DejaVuSans.ttf").c_str()), 0);
    platform::testing::UseFontDirectory(latin.path().c_str());
    EXPECT_EQ(Gothic(16), nullptr);
  }

  // Null goes back to the installed fonts. The setting outlives the test, so later tests depend on
  // this call; creating a font afterwards proves that the earlier failures were not remembered.
  platform::testing::UseFontDirectory(nullptr);
  HFONT font = Gothic(16);
  EXPECT_NE(font, nullptr);
  DeleteObject(font);
}

}  // namespace
