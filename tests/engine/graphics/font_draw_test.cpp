// Text drawn into the back buffer: glyph placement (baseline, advances, line spacing), the
// special characters, clipping, pixel formats, formatting limits and broken Shift-JIS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixture.h"

namespace {

constexpr uint32_t kKanji = 0x8ABF;  // 漢
constexpr uint32_t kGreen = 0xFF00FF00;

// Tests call Begin first: it starts the device and font module, opens the font and stores its
// metrics, which ExpectGlyphAt needs. The drawn pixels are then compared with the glyph bitmaps
// that GDI gives for the same font.
class FontDrawTest : public FontTest {
 protected:
  void Begin(D3DFORMAT desktop = D3DFMT_X8R8G8B8, int32_t size = 16) {
    StartFonts(desktop);
    font_ = CreateFont(kGothic, size, 0, 0, nullptr);
    ASSERT_EQ(font_->Begin(), 1u);
    tm_ = font_->GetTextMetrics();
    ClearBackBuffer(0);
  }
  void TearDown() override {
    // The font has to be ended and released before the base class finalizes the font module. The
    // pointer is still null if the test stopped before creating it.
    if (font_) {
      font_->End();
      font_->Release();
    }
    FontTest::TearDown();
  }
  static int Advance(const Glyph& g) {
    // abcB is unsigned while abcA and abcC may be negative; the cast keeps the sum signed.
    return g.abc.abcA + static_cast<int>(g.abc.abcB) + g.abc.abcC;
  }
  // The glyph's box placed with its left edge at x and the text's top at y: every set pixel is
  // `ink`, every other pixel of the box the background 0. Returns the number of set pixels.
  int ExpectGlyphAt(const std::vector<uint32_t>& px, const Glyph& g, int x, int y, uint32_t ink) {
    // y plus the ascent is the baseline, and the glyph origin tells how far the box's top lies
    // above it. With y = 50, an ascent of 14 and an origin of 12, the box starts at row 52.
    const int top = y + tm_.tmAscent - g.gm.gmptGlyphOrigin.y;
    int set = 0;
    for (uint32_t gy = 0; gy < g.gm.gmBlackBoxY; ++gy)
      for (uint32_t gx = 0; gx < g.gm.gmBlackBoxX; ++gx) {
        const int sx = x + static_cast<int>(gx), sy = top + static_cast<int>(gy);
        // Pixels outside the 640 x 480 target are neither checked nor counted, so the returned
        // number can be compared with InkCount for clipped glyphs too.
        if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
        const bool on = g.At(gx, gy, false) != 0;
        set += on;
        EXPECT_EQ(px[static_cast<size_t>(sy * 640 + sx)], on ? ink : 0u) << sx << "," << sy;
      }
    return set;
  }
  static int InkCount(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t p : px) n += p != 0;
    return n;
  }

  VornFont* font_ = nullptr;
  TEXTMETRICA tm_{};
};

TEST_F(FontDrawTest, GlyphsSitOnTheBaselineAndALineFeedReturnsToTheStartOneCellLower) {
  Begin();
  const Glyph a = GlyphOf(font_, 'A', false), b = GlyphOf(font_, 'B', false);
  const Glyph k = GlyphOf(font_, kKanji, false);
  // The returned width is that of the last line alone: the line feed sets it back to 0, so A does
  // not count.
  EXPECT_EQ(VornFont::DrawTextFormat(font_, 100, 50, kGreen, "A\nB%s", "漢"),
            Advance(b) + Advance(k));
  const auto px = BackBuffer();
  int set = ExpectGlyphAt(px, a, 100 + a.abc.abcA, 50, kGreen);
  set += ExpectGlyphAt(px, b, 100 + b.abc.abcA, 50 + tm_.tmHeight, kGreen);
  set += ExpectGlyphAt(px, k, 100 + Advance(b) + k.abc.abcA, 50 + tm_.tmHeight, kGreen);
  // The box checks see nothing outside the boxes; equal totals are what rule out stray pixels
  // elsewhere.
  EXPECT_EQ(InkCount(px), set) << "no ink outside the three glyph boxes";
  EXPECT_GT(set, 0);
}

TEST_F(FontDrawTest, SpecialCharactersMoveThePenAndDrawNothing) {
  Begin();
  const int h = tm_.tmHeight;
  const Glyph space = GlyphOf(font_, ' ', false), full = GlyphOf(font_, 0x8140, false);
  const Glyph tab = GlyphOf(font_, '\t', false), a = GlyphOf(font_, 'A', false);
  // Special characters advance by abcA plus a multiple of the text height: half for a space, one
  // for the full-width space, four for a tab and minus one for a backspace. With a height of 16, a
  // tab moves the pen by abcA + 64. A line feed leaves a width of 0.
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {" ", space.abc.abcA + h / 2},
      {"　", full.abc.abcA + h},  // full-width space
      {"\t", tab.abc.abcA + 4 * h},
      {"A\b", Advance(a) + GlyphOf(font_, '\b', false).abc.abcA - h},
      {"A\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(VornFont::DrawTextFormat(font_, 200, 100, kGreen, "%s", c.text), c.width);
  }
  ClearBackBuffer(0);
  VornFont::DrawTextFormat(font_, 10, 10, kGreen, " 　\t\b\n");
  // The same characters go through DrawChar by code, which must leave the buffer empty as well.
  for (uint32_t code : {10u, 9u, 8u, 32u, 0x8140u}) font_->DrawChar(10, 10, kGreen, code);
  EXPECT_EQ(InkCount(BackBuffer()), 0);
}

TEST_F(FontDrawTest, PlainAdvancesUseTheBlackBoxAlone) {
  Begin();
  const Glyph a = GlyphOf(font_, 'A', false), k = GlyphOf(font_, kKanji, false);
  // The plain form ignores abcA and abcC: letters advance by abcB and the space by half the height
  // alone. The boxes therefore start right at the pen, at 30 and 30 + abcB.
  EXPECT_EQ(VornFont::DrawTextFormatPlain(font_, 30, 40, kGreen, "A漢 "),
            static_cast<int>(a.abc.abcB + k.abc.abcB) + tm_.tmHeight / 2);
  const auto px = BackBuffer();
  int set = ExpectGlyphAt(px, a, 30, 40, kGreen);
  set += ExpectGlyphAt(px, k, 30 + static_cast<int>(a.abc.abcB), 40, kGreen);
  EXPECT_EQ(InkCount(px), set);
}

TEST_F(FontDrawTest, DrawCharPutsTheBoxAtXAndTheTextTopAtY) {
  Begin();
  const Glyph k = GlyphOf(font_, kKanji, false);
  font_->DrawChar(300, 200, kGreen, kKanji);
  const auto px = BackBuffer();
  // x is the left edge of the box itself, so no abcA is added as it is for DrawTextFormat.
  EXPECT_EQ(InkCount(px), ExpectGlyphAt(px, k, 300, 200, kGreen));
}

TEST_F(FontDrawTest, TextOffTheTopLeftIsClippedGlyphByGlyph) {
  Begin(D3DFMT_X8R8G8B8, 24);
  const Glyph w = GlyphOf(font_, 'W', false), k = GlyphOf(font_, kKanji, false);
  // The first W ends 3 pixels left of the target, so it is left out of the expected ink. The
  // second starts at -3 and is cut at the left edge, and y = -10 takes the top rows off the text.
  const int x = -Advance(w) - 3, y = -10;
  VornFont::DrawTextFormat(font_, x, y, kGreen, "WW漢");
  const auto px = BackBuffer();
  int set = ExpectGlyphAt(px, w, x + Advance(w) + w.abc.abcA, y, kGreen);
  set += ExpectGlyphAt(px, k, x + 2 * Advance(w) + k.abc.abcA, y, kGreen);
  EXPECT_GT(set, 0) << "the parts inside the target are drawn";
  EXPECT_EQ(InkCount(px), set);

  // And off the bottom right.
  ClearBackBuffer(0);
  VornFont::DrawTextFormat(font_, 630, 470, kGreen, "漢");
  const auto corner = BackBuffer();
  // From (630, 470) only 10 columns and 10 rows remain, fewer than a 24-pixel kanji needs, so the
  // glyph is cut on both sides.
  EXPECT_EQ(InkCount(corner), ExpectGlyphAt(corner, k, 630 + k.abc.abcA, 470, kGreen));
}

TEST_F(FontDrawTest, GreyOperationsOnTheBackBufferDrawOneBitText) {
  Begin();
  VornFont::DrawTextFormat(font_, 20, 20, kGreen, "漢A");
  font_->DrawChar(200, 20, kGreen, kKanji);
  const auto mono = BackBuffer();
  ClearBackBuffer(0);
  VornFont::DrawTextFormatAlpha(font_, 20, 20, kGreen, "漢A");
  font_->DrawCharAlpha(200, 20, kGreen, kKanji);
  // The whole buffers are compared, so the alpha forms must match the one-bit forms in colour as
  // well as in position.
  EXPECT_EQ(BackBuffer(), mono);
  ClearBackBuffer(0);
  VornFont::DrawTextFormatPlainAlpha(font_, 20, 20, kGreen, "漢A");
  // DrawTextFormatPlain would advance by abcB alone; its alpha form, falling back on this target,
  // uses the full advance instead.
  EXPECT_EQ(VornFont::DrawTextFormatPlainAlpha(font_, 20, 300, kGreen, "漢A"),
            VornFont::DrawTextFormat(font_, 20, 400, kGreen, "漢A"))
      << "without alpha the plain operation advances as DrawTextFormat";
}

// A 16-bit back buffer takes the colour in its own pixel format (0xFF8040 here).
TEST_F(FontDrawTest, R5G6B5BackBufferGetsItsOwnPixels) {
  Begin(D3DFMT_R5G6B5);
  ASSERT_EQ(VornGraphics::GetBackBufferFormat(), D3DFMT_R5G6B5);
  const Glyph k = GlyphOf(font_, kKanji, false);
  VornFont::DrawTextFormat(font_, 64, 32, 0xFFFF8040, "漢");
  const auto px = BackBuffer();
  // 0xFF, 0x80 and 0x40 shrink to 31, 32 and 8 in 5, 6 and 5 bits: 0xF800 + 0x0400 + 0x0008 =
  // 0xFC08.
  EXPECT_EQ(InkCount(px), ExpectGlyphAt(px, k, 64 + k.abc.abcA, 32, 0xFC08));
}

TEST_F(FontDrawTest, X1R5G5B5BackBufferGetsItsOwnPixels) {
  Begin(D3DFMT_X1R5G5B5);
  ASSERT_EQ(VornGraphics::GetBackBufferFormat(), D3DFMT_X1R5G5B5);
  const Glyph k = GlyphOf(font_, kKanji, false);
  VornFont::DrawTextFormat(font_, 64, 32, 0xFFFF8040, "漢");
  const auto px = BackBuffer();
  // In 5 bits each the colour is 31, 16 and 8: 0x7C00 + 0x0200 + 0x0008 = 0x7E08. The unused top
  // bit is written as 1, which makes 0xFE08.
  EXPECT_EQ(InkCount(px), ExpectGlyphAt(px, k, 64 + k.abc.abcA, 32, 0xFE08));
}

TEST_F(FontDrawTest, FormattedTextIsCutToTheBufferOnACharacterBoundary) {
  Begin();
  const Glyph a = GlyphOf(font_, 'A', false), k = GlyphOf(font_, kKanji, false);
  const std::string letters(300, 'A');
  // Of the 300 letters, 255 bytes of text are kept and drawn.
  EXPECT_EQ(VornFont::DrawTextFormat(font_, 0, 0, kGreen, "%s", letters.c_str()), 255 * Advance(a));

  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "漢";
  // 1 + 127 * 2 bytes fill the buffer exactly; with 2 letters the 127th kanji is cut in half.
  EXPECT_EQ(VornFont::DrawTextFormat(font_, 0, 0, kGreen, "A%s", kanji.c_str()),
            Advance(a) + 127 * Advance(k));
  // Two letters and 126 kanji take 254 bytes. The one byte left holds only the first half of the
  // next kanji, which adds no width.
  EXPECT_EQ(VornFont::DrawTextFormatAlpha(font_, 0, 0, kGreen, "AA%s", kanji.c_str()),
            2 * Advance(a) + 126 * Advance(k));
}

TEST_F(FontDrawTest, ALeadByteBeforeTheEndEndsTheText) {
  Begin();
  const int width = VornFont::DrawTextFormat(font_, 40, 40, kGreen, "A");
  const auto expected = BackBuffer();
  ClearBackBuffer(0);
  EXPECT_EQ(VornFont::DrawTextFormat(font_, 40, 40, kGreen, "A\x82"), width);
  // The stray lead byte is tried both in the format string and in an argument. Each call draws the
  // same A at the same place, so the pixels must equal the first picture.
  EXPECT_EQ(VornFont::DrawTextFormat(font_, 40, 40, kGreen, "%s", "A\x82"), width);
  EXPECT_EQ(BackBuffer(), expected);
}

TEST_F(FontDrawTest, FormattedTextIsNeverFormattedAgain) {
  Begin();
  // The grey operation falls back to one-bit text here; the conversions in the result are
  // text, not requests for more arguments.
  const char* text = "100%s %n%d";
  // This width is the reference: the text is inserted through %s, so its ten characters are drawn
  // as they stand.
  const int plain = VornFont::DrawTextFormat(font_, 0, 0, kGreen, "%s", text);
  EXPECT_EQ(VornFont::DrawTextFormatAlpha(font_, 0, 0, kGreen, "%s", text), plain);
  EXPECT_EQ(VornFont::DrawTextFormatPlainAlpha(font_, 0, 0, kGreen, "%s", text), plain);
}

TEST_F(FontDrawTest, NothingIsDrawnOutsideBeginAndEnd) {
  Begin();
  font_->End();
  // After End the text operation returns 0 and draws nothing, and a null font gives the same
  // result.
  EXPECT_EQ(VornFont::DrawTextFormat(font_, 10, 10, kGreen, "ABC"), 0);
  font_->DrawChar(10, 10, kGreen, 'A');
  EXPECT_EQ(VornFont::DrawTextFormat(nullptr, 10, 10, kGreen, "ABC"), 0);
  EXPECT_EQ(InkCount(BackBuffer()), 0);
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 0u);
}

// Without a device there is no back buffer to lock: the formatted operations return 0.
TEST_F(FontTest, AFailingLockDrawsNothingAndReturnsZero) {
  MakeWindow();
  VornFont::Initialize();
  // StartFonts is bypassed because it would create the device; setting the flag by hand makes
  // TearDown finalize the font module.
  started_ = true;
  VornFont* font = CreateFont(kGothic, 16, 0, 0, nullptr);
  // Begin succeeds without a device, so the zeros below come from the drawing step.
  ASSERT_EQ(font->Begin(), 1u);
  EXPECT_EQ(VornFont::DrawTextFormat(font, 10, 10, kGreen, "ABC"), 0);
  EXPECT_EQ(VornFont::DrawTextFormatAlpha(font, 10, 10, kGreen, "ABC"), 0);
  font->DrawChar(10, 10, kGreen, 'A');
  font->End();
  font->Release();
}

}  // namespace
