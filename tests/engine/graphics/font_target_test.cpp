// Text drawn into textures and surfaces: one-bit and grey glyphs in each destination format,
// the alpha flag, references to the destination, and destinations that cannot be locked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "font_fixture.h"

namespace {

// Draws a kanji into textures and surfaces through a font's destination setting, then locks the
// target and compares its pixels with the glyph the font itself returns. The fixture keeps one
// begun font and its metrics. Tests fill a target with a known background, draw, copy the pixels
// out and check the glyph box against a per-format formula, with the background expected outside
// it. Further tests follow the destination's reference count as it is set, replaced and refused,
// and check that a destination that failed to load yields zero-width text.
constexpr uint32_t kKanji = 0x8ABF;  // 漢
// Red, green and blue differ (0x10, 0x20, 0x30), so a swapped channel changes the result: 4444
// holds 0x123, and red and blue exchanged would give 0x321.
constexpr uint32_t kInk = 0xFF102030;

class FontTargetTest : public FontTest {
 protected:
  // The font has to be begun before its metrics are read, and it stays begun for the whole test
  // because GlyphOf asks the same font for its glyphs.
  void SetUp() override {
    FontTest::SetUp();
    StartFonts();
    VornTexture::Initialize();
    VornSurface::Initialize();
    font_ = CreateFont(kGothic, 20, 0, 0, nullptr);
    ASSERT_EQ(font_->Begin(), 1u);
    tm_ = font_->GetTextMetrics();
  }
  // The font goes first because it may hold the last reference to a surface or texture whose test
  // has already released its own. Only then are the surface and texture modules finalized. font_
  // is null when a test has released the font itself.
  void TearDown() override {
    if (font_) {
      font_->End();
      font_->Release();
    }
    VornFont::Finalize();
    started_ = false;
    VornSurface::Finalize();
    VornTexture::Finalize();
    FontTest::TearDown();
  }

  // Pixels of a locked destination, widened to 32 bits.
  struct Picture {
    // Row-major without padding: pixel (x, y) is at y * width + x, whatever pitch the locked
    // target had.
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
  };
  template <class Target>
  static Picture Read(Target* target, uint32_t bytes) {
    Picture p;
    p.width = target->GetWidth();
    p.height = target->GetHeight();
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(target->Lock(&bits, &pitch), 1u);
    p.px.resize(static_cast<size_t>(p.width * p.height));
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        // Starting from zero leaves the upper half clear for two-byte pixels, so they compare
        // directly with 16-bit values such as 0xFFFF.
        uint32_t v = 0;
        // The pitch counts bytes and can exceed width * bytes, so rows are stepped by pitch and
        // columns by pixel size. With a pitch of 96 and 2-byte pixels, (5, 3) is at 3 * 96 + 5 * 2
        // = 298.
        std::memcpy(&v, static_cast<uint8_t*>(bits) + y * pitch + x * static_cast<int>(bytes),
                    bytes);
        p.px[static_cast<size_t>(y * p.width + x)] = v;
      }
    target->Unlock();
    return p;
  }
  template <class Target>
  static void Fill(Target* target, uint32_t value, uint32_t bytes) {
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(target->Lock(&bits, &pitch), 1u);
    for (int y = 0; y < target->GetHeight(); ++y)
      for (int x = 0; x < target->GetWidth(); ++x)
        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * static_cast<int>(bytes), &value,
                    bytes);
    target->Unlock();
  }

  // Checks the glyph's box at (x, top of text y): `expect(level or bit)` inside, `back`
  // everywhere else. Returns the number of pixels that differ from back.
  template <class Expect>
  int ExpectBox(const Picture& p, const Glyph& g, int x, int y, bool grey, uint32_t back,
                Expect expect) {
    // The text's y is the top of the cell. Adding the ascent gives the baseline, and the glyph
    // origin is the height of the box top above it: y = 5, ascent 17 and origin 16 give row 6.
    const int top = y + tm_.tmAscent - g.gm.gmptGlyphOrigin.y;
    const int w = static_cast<int>(g.gm.gmBlackBoxX), h = static_cast<int>(g.gm.gmBlackBoxY);
    int changed = 0;
    for (int py = 0; py < p.height; ++py)
      for (int px = 0; px < p.width; ++px) {
        const bool inside = px >= x && px < x + w && py >= top && py < top + h;
        const uint32_t want =
            inside
                ? expect(g.At(static_cast<uint32_t>(px - x), static_cast<uint32_t>(py - top), grey))
                : back;
        // Counted against the background and not against the expected pixel, so callers can
        // require a result above 0 and a draw that wrote nothing cannot pass unnoticed.
        changed += p.At(px, py) != back;
        if (p.At(px, py) != want) {
          ADD_FAILURE() << "pixel " << px << "," << py << " is 0x" << std::hex << p.At(px, py)
                        << ", not 0x" << want;
          // Stops at the first wrong pixel to keep one misplaced glyph from reporting thousands of
          // failures; the count then covers only the pixels visited so far.
          return changed;
        }
      }
    return changed;
  }

  // The fixture's own reference. A test that releases the font must set this to null, or TearDown
  // would release it again.
  VornFont* font_ = nullptr;
  TEXTMETRICA tm_{};
};

TEST_F(FontTargetTest, GreyTextOverwritesTheGlyphBoxOfAnA8R8G8B8Surface) {
  VornSurface* surface = CreateSurface(64, 48, kVornSurfaceA8R8G8B8, nullptr);
  ASSERT_EQ(surface->IsValid(), 1u);
  Fill(surface, 0xFFFFFFFF, 4);
  font_->SetDestination(kVornFontSurface, surface);
  EXPECT_EQ(font_->IsAlpha(), 1u);
  EXPECT_EQ(font_->GetDestinationWidth(), 64);
  EXPECT_EQ(font_->GetDestinationHeight(), 48);

  const Glyph k = GlyphOf(font_, kKanji, true);
  // The return value is the advance A + B + C. abcB is unsigned and is cast so that a negative A
  // or C adds correctly.
  EXPECT_EQ(VornFont::DrawTextFormatAlpha(font_, 10, 5, kInk, "漢"),
            k.abc.abcA + static_cast<int>(k.abc.abcB) + k.abc.abcC);
  const Picture p = Read(surface, 4);
  // Transparent parts of the box get alpha 0 with the text colour, replacing the white.
  ExpectBox(p, k, 10 + k.abc.abcA, 5, true, 0xFFFFFFFF, [](int level) {
    // Level 8 maps to 127, so such a pixel becomes 0x7F102030; level 0 becomes 0x00102030, which
    // still differs from the white fill.
    return static_cast<uint32_t>(VornFontAlphaTable[level]) << 24 | (kInk & 0xFFFFFF);
  });
  surface->Release();
}

TEST_F(FontTargetTest, OneBitTextWritesOnlyTheSetPixelsOfATexture) {
  VornGraphics::SetUse32BitTexture();
  VornTexture* texture = CreateTexture(64, 32, 1, nullptr);
  ASSERT_EQ(texture->IsValid(), 1u);
  // Fill and Read are told 4 bytes per pixel below, so the format must be the 32-bit one.
  ASSERT_EQ(texture->GetFormat(), D3DFMT_A8R8G8B8);
  Fill(texture, 0x00ABCDEF, 4);
  font_->SetDestination(kVornFontTexture, texture);
  EXPECT_EQ(font_->IsAlpha(), 1u);

  const Glyph k = GlyphOf(font_, kKanji, false);
  VornFont::DrawTextFormat(font_, 20, 4, kInk, "漢");
  const Picture p = Read(texture, 4);
  // The background has alpha 0 and set pixels get alpha 0xFF, so the comparison also shows that
  // clear bits leave the old alpha alone.
  EXPECT_GT(ExpectBox(p, k, 20 + k.abc.abcA, 4, false, 0x00ABCDEF,
                      [](int bit) { return bit ? (kInk | 0xFF000000u) : 0x00ABCDEFu; }),
            0);

  // DrawCharAlpha writes the grey box at x.
  font_->DrawCharAlpha(2, 4, 0x00FFFFFF, kKanji);
  const Glyph g = GlyphOf(font_, kKanji, true);
  const Picture q = Read(texture, 4);
  for (uint32_t y = 0; y < g.gm.gmBlackBoxY; ++y)
    for (uint32_t x = 0; x < g.gm.gmBlackBoxX; ++x) {
      const int top = 4 + tm_.tmAscent - g.gm.gmptGlyphOrigin.y;
      const uint32_t got = q.At(2 + static_cast<int>(x), top + static_cast<int>(y));
      if (2 + static_cast<int>(x) >= 20 + k.abc.abcA) continue;  // the one-bit glyph's area
      ASSERT_EQ(got, static_cast<uint32_t>(VornFontAlphaTable[g.At(x, y, true)]) << 24 | 0xFFFFFF);
    }
  texture->Release();
}

TEST_F(FontTargetTest, SixteenBitTargetsTakeTheirFormatsPixels) {
  VornSurface* alpha = CreateSurface(48, 32, kVornSurfaceAlpha, nullptr);
  VornSurface* normal = CreateSurface(48, 32, kVornSurfaceNormal, nullptr);
  ASSERT_EQ(alpha->IsValid(), 1u);
  ASSERT_EQ(normal->IsValid(), 1u);
  const Glyph grey = GlyphOf(font_, kKanji, true), mono = GlyphOf(font_, kKanji, false);

  if (alpha->GetFormat() == D3DFMT_A4R4G4B4 || alpha->GetFormat() == D3DFMT_X4R4G4B4) {
    Fill(alpha, 0xFFFF, 2);
    font_->SetDestination(kVornFontSurface, alpha);
    EXPECT_EQ(font_->IsAlpha(), 1u);
    VornFont::DrawTextFormatAlpha(font_, 0, 0, kInk, "漢");
    ExpectBox(Read(alpha, 2), grey, grey.abc.abcA, 0, true, 0xFFFF,
              [](int level) { return (VornFontAlphaTable[level] & 0xF0u) << 8 | 0x123u; });
  } else {
    ADD_FAILURE() << "alpha surfaces are format " << alpha->GetFormat();
  }

  // A format without alpha gets one-bit text from the grey operations.
  const D3DFORMAT format = normal->GetFormat();
  ASSERT_TRUE(format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5)
      << format;
  // In 565 the ink is 2 << 11 | 8 << 5 | 6 = 0x1106. In the 1555 layouts it is 2 << 10 | 4 << 5 |
  // 6 = 0x0886 with the top bit set, 0x8886, for X1 as well as A1.
  const uint32_t ink = format == D3DFMT_R5G6B5 ? 0x1106u : 0x8886u;
  Fill(normal, 0, 2);
  font_->SetDestination(kVornFontSurface, normal);
  EXPECT_EQ(font_->IsAlpha(), 0u);
  VornFont::DrawTextFormatAlpha(font_, 0, 0, kInk, "漢");
  EXPECT_GT(ExpectBox(Read(normal, 2), mono, mono.abc.abcA, 0, false, 0,
                      [ink](int bit) { return bit ? ink : 0u; }),
            0);
  alpha->Release();
  normal->Release();
}

TEST_F(FontTargetTest, TextPastTheTargetsEdgesIsClippedToIt) {
  VornSurface* surface = CreateSurface(16, 16, kVornSurfaceA8R8G8B8, nullptr);
  font_->SetDestination(kVornFontSurface, surface);
  const Glyph k = GlyphOf(font_, kKanji, true);
  // Past the right and bottom edges (the second line lies wholly below), then past the left
  // and top ones. The visible part of the first glyph matches the glyph; nothing is written
  // outside the surface (the sanitizers watch the memory around it).
  struct Case {
    int x, y;
    const char* text;
  } cases[] = {{8, 6, "漢漢\n漢"}, {-9, -7, "漢"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Fill(surface, 0, 4);
    VornFont::DrawTextFormatAlpha(font_, c.x, c.y, kInk, "%s", c.text);
    const Picture p = Read(surface, 4);
    // Box corner in target coordinates, negative when the glyph starts outside. With x = -9 and
    // abcA = 1, left is -8, so target column 0 must show glyph column 8.
    const int left = c.x + k.abc.abcA, top = c.y + tm_.tmAscent - k.gm.gmptGlyphOrigin.y;
    int inside = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int gx = x - left, gy = y - top;
        const bool box = gx >= 0 && gy >= 0 && gx < static_cast<int>(k.gm.gmBlackBoxX) &&
                         gy < static_cast<int>(k.gm.gmBlackBoxY);
        inside += box;
        // Transparent box pixels are 0x00102030 while untouched ones stay 0, so a wrongly clipped
        // box shows even where the glyph has no ink.
        const uint32_t want =
            box ? static_cast<uint32_t>(VornFontAlphaTable[k.At(static_cast<uint32_t>(gx),
                                                                static_cast<uint32_t>(gy), true)])
                          << 24 |
                      0x102030u
                : 0u;
        ASSERT_EQ(p.At(x, y), want) << x << "," << y;
      }
    // Guards against a case whose glyph misses the surface entirely, which would compare only
    // background.
    EXPECT_GT(inside, 0);
  }
  surface->Release();
}

TEST_F(FontTargetTest, TheFontHoldsOneReferenceToItsDestination) {
  VornSurface* surface = CreateSurface(32, 32, kVornSurfaceA8R8G8B8, nullptr);
  VornTexture* texture = CreateTexture(32, 32, 1, nullptr);
  ASSERT_EQ(surface->GetRefCount(), 1u);
  font_->SetDestination(kVornFontSurface, surface);
  EXPECT_EQ(surface->GetRefCount(), 2u);
  font_->SetDestination(kVornFontSurface, surface);  // the same again: still one reference
  EXPECT_EQ(surface->GetRefCount(), 2u);
  font_->SetDestination(kVornFontTexture, texture);
  EXPECT_EQ(surface->GetRefCount(), 1u);
  EXPECT_EQ(texture->GetRefCount(), 2u);

  // A destination that is not of its kind, or none, means the back buffer.
  struct Case {
    uint32_t kind;
    VornObject* object;
  } cases[] = {{kVornFontTexture, surface},
               {kVornFontSurface, texture},
               {kVornFontTexture, nullptr},
               {7, texture}};
  // The font still points at the texture when the loop starts, so the first case must drop that
  // reference. The later cases start from the back buffer and must not add one.
  for (const Case& c : cases) {
    font_->SetDestination(c.kind, c.object);
    EXPECT_EQ(font_->GetDestinationKind(), kVornFontBackBuffer);
    EXPECT_EQ(font_->GetDestination(), nullptr);
    EXPECT_EQ(font_->GetDestinationFormat(), VornGraphics::GetBackBufferFormat());
    EXPECT_EQ(font_->IsAlpha(), 0u);
  }
  EXPECT_EQ(texture->GetRefCount(), 1u);

  // The font's last reference keeps the surface until the font goes.
  font_->SetDestination(kVornFontSurface, surface);
  surface->Release();
  // The pointer is still usable here only because the font holds the remaining reference.
  EXPECT_EQ(surface->GetRefCount(), 1u);
  VornFont::DrawTextFormatAlpha(font_, 0, 0, kInk, "漢");
  font_->End();
  font_->Release();
  font_ = nullptr;
  // Releasing the font dropped the last reference, so the surface has left the module's list.
  EXPECT_EQ(VornSurface::List().GetCount(), 0u);
  texture->Release();
}

TEST_F(FontTargetTest, AnInvalidDestinationDrawsNothing) {
  // A failed load still returns an object, marked invalid, so it can be set as a destination like
  // any other.
  VornSurface* broken = CreateSurface("missing.dat", "nothing", kVornSurfaceA8R8G8B8, nullptr);
  ASSERT_EQ(broken->IsValid(), 0u);
  font_->SetDestination(kVornFontSurface, broken);
  EXPECT_EQ(VornFont::DrawTextFormatAlpha(font_, 0, 0, kInk, "漢"), 0);
  EXPECT_EQ(VornFont::DrawTextFormat(font_, 0, 0, kInk, "漢"), 0);
  font_->DrawChar(0, 0, kInk, kKanji);
  broken->Release();
}

}  // namespace
