// The font module and object: creation, glyph buffers, Begin/End, the list, clipping, the
// blitters, and what happens without a usable font.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "font_fixture.h"
#include "platform/testing/gdi.h"
#include "temp_dir.h"

namespace {

// Fonts come from an empty folder while it lives, as on a machine without fonts.
class NoFonts {
 public:
  NoFonts() { platform::testing::UseFontDirectory(dir_.Path().c_str()); }
  ~NoFonts() { platform::testing::UseFontDirectory(nullptr); }

 private:
  TempDir dir_;
};

TEST_F(FontTest, CreatedFontsAreListedAtTheEndWithPageGranularGlyphBuffers) {
  StartFonts();
  struct Case {
    int32_t size;
    uint32_t buffer;
  } cases[] = {{14, 4096}, {16, 4096}, {43, 4096}, {44, 8192}, {64, 12288}, {0, 4096}};
  std::vector<VornFont*> fonts;
  for (const Case& c : cases) {
    VornFont* font = CreateFont(kGothic, c.size, 0, 1, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphBufferSize(), c.buffer) << c.size;
    EXPECT_NE(font->GetFontHandle(), nullptr);
    EXPECT_EQ(font->GetDestinationKind(), kVornFontBackBuffer);
    EXPECT_EQ(font->GetDestinationFormat(), D3DFMT_X8R8G8B8);
    EXPECT_EQ(font->GetDestinationWidth(), 640);
    EXPECT_EQ(font->GetDestinationHeight(), 480);
    EXPECT_EQ(font->IsAlpha(), 0u) << "the back buffer never takes grey glyphs";
    fonts.push_back(font);
  }
  ASSERT_EQ(VornFont::List().GetCount(), fonts.size());
  for (size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(VornFont::List().GetData(i), fonts[i]);

  // The progress callback runs once.
  static int calls;
  calls = 0;
  VornFont* counted = CreateFont(kGothic, 14, 0, 0, [](uint32_t v) -> uint32_t {
    EXPECT_EQ(v, 0u);
    return ++calls;
  });
  EXPECT_EQ(calls, 1);
  counted->Release();
  EXPECT_EQ(VornFont::List().GetCount(), fonts.size());

  // Finalize releases what is left; the GDI fonts go with them.
  VornFont::Finalize();
  started_ = false;
  EXPECT_EQ(VornFont::List().GetCount(), 0u);
  EXPECT_EQ(platform::testing::GdiObjectCount(), 0u);
}

TEST_F(FontTest, BeginSelectsTheFontAndReadsItsCellMetrics) {
  StartFonts();
  for (int32_t size : {14, 16, 24}) {
    VornFont* bold = CreateFont(kGothic, size, 0, 1, nullptr);
    ASSERT_EQ(bold->Begin(), 1u);
    EXPECT_GE(bold->GetTextMetrics().tmWeight, FW_BOLD);
    bold->End();
    bold->Release();

    VornFont* font = CreateFont(kGothic, size, 0, 0, nullptr);
    ASSERT_EQ(font->Begin(), 1u);
    const TEXTMETRICA& tm = font->GetTextMetrics();
    EXPECT_EQ(tm.tmHeight, size);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);

    // A kanji of the fixed-pitch face is as wide as two letters, in A + B + C.
    ABC letter{}, kanji{};
    EXPECT_GT(font->GetCharWidths('A', &letter), 0u);
    EXPECT_GT(font->GetCharWidths(0x8ABF, &kanji), 0u);  // 漢
    EXPECT_EQ(kanji.abcA + static_cast<int>(kanji.abcB) + kanji.abcC,
              2 * (letter.abcA + static_cast<int>(letter.abcB) + letter.abcC));
    // A space has a 1x1 black box.
    ABC space{};
    EXPECT_EQ(font->GetCharWidths(' ', &space), 1u);
    EXPECT_GE(space.abcB, 1u);
    font->End();
    font->End();  // a second End does nothing
    font->Release();
  }
  EXPECT_EQ(platform::testing::GdiObjectCount(), 0u) << "End gave the device context back";
}

TEST_F(FontTest, GlyphsComeInTheLayoutsGdiFixes) {
  StartFonts();
  VornFont* font = CreateFont(kGothic, 24, 0, 0, nullptr);
  ASSERT_EQ(font->Begin(), 1u);
  for (bool grey : {false, true}) {
    for (uint32_t code : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{0x8ABF}, uint32_t{0x82A0}}) {
      SCOPED_TRACE(testing::Message() << std::hex << code << " grey " << grey);
      GLYPHMETRICS gm{};
      uint8_t* buffer = nullptr;
      const uint32_t size = font->GetGlyph(code, &gm, &buffer, grey ? 1 : 0);
      const uint32_t w = gm.gmBlackBoxX, h = gm.gmBlackBoxY;
      ASSERT_GE(w, 1u);
      ASSERT_GE(h, 1u);
      EXPECT_EQ(size, (grey ? (w + 3) & ~3u : (w + 31) / 32 * 4) * h);
      EXPECT_LE(size, font->GetGlyphBufferSize());
      int most = 0;
      for (uint32_t i = 0; grey && i < size; ++i) most = std::max<int>(most, buffer[i]);
      EXPECT_LE(most, 16);
    }
  }
  font->End();
  // Without Begin there is no context to ask.
  GLYPHMETRICS gm{};
  uint8_t* buffer = nullptr;
  EXPECT_EQ(font->GetGlyph('A', &gm, &buffer, 0), 0u);
  ABC abc{1, 2, 3};
  EXPECT_EQ(font->GetCharWidths('A', &abc), 0u);
  EXPECT_EQ(abc.abcA, 0);
  EXPECT_EQ(abc.abcB, 0u);
  font->Release();
}

TEST_F(FontTest, AlphaTableSpreadsSeventeenLevelsOverAByte) {
  StartFonts();
  const uint8_t expected[17] = {0,   15,  31,  47,  63,  79,  95,  111, 127,
                                143, 159, 175, 191, 207, 223, 239, 255};
  EXPECT_EQ(std::memcmp(VornFontAlphaTable, expected, 17), 0);
}

TEST_F(FontTest, ClipRectMovesTheSourceWithTheDestination) {
  StartFonts();
  VornFont* font = CreateFont(kGothic, 16, 0, 0, nullptr);
  struct Case {
    VornBlitRect dst, src;
    uint32_t result;
    VornBlitRect dstOut, srcOut;
  } cases[] = {
      // inside: unchanged
      {{10, 10, 20, 26, 0, nullptr},
       {0, 0, 10, 16, 0, nullptr},
       1,
       {10, 10, 20, 26, 0, nullptr},
       {0, 0, 10, 16, 0, nullptr}},
      // off the left and top edges
      {{-3, -5, 7, 11, 0, nullptr},
       {0, 0, 10, 16, 0, nullptr},
       1,
       {0, 0, 7, 11, 0, nullptr},
       {3, 5, 10, 16, 0, nullptr}},
      // off the right and bottom edges (100 x 50 target)
      {{95, 40, 105, 56, 0, nullptr},
       {0, 0, 10, 16, 0, nullptr},
       1,
       {95, 40, 100, 50, 0, nullptr},
       {0, 0, 5, 10, 0, nullptr}},
      // touching the right edge: empty but not refused
      {{100, 0, 110, 16, 0, nullptr},
       {0, 0, 10, 16, 0, nullptr},
       1,
       {100, 0, 100, 16, 0, nullptr},
       {0, 0, 0, 16, 0, nullptr}},
      // wholly right of the target
      {{120, 0, 130, 16, 0, nullptr},
       {0, 0, 10, 16, 0, nullptr},
       0,
       {120, 0, 100, 16, 0, nullptr},
       {0, 0, -20, 16, 0, nullptr}},
      // wholly above the target
      {{0, -30, 10, -14, 0, nullptr},
       {0, 0, 10, 16, 0, nullptr},
       0,
       {0, 0, 10, -14, 0, nullptr},
       {0, 30, 10, 16, 0, nullptr}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dst " << c.dst.left << "," << c.dst.top);
    EXPECT_EQ(font->ClipRect(&c.dst, &c.src, 100, 50), c.result);
    EXPECT_EQ(c.dst.left, c.dstOut.left);
    EXPECT_EQ(c.dst.top, c.dstOut.top);
    EXPECT_EQ(c.dst.right, c.dstOut.right);
    EXPECT_EQ(c.dst.bottom, c.dstOut.bottom);
    EXPECT_EQ(c.src.left, c.srcOut.left);
    EXPECT_EQ(c.src.top, c.srcOut.top);
    EXPECT_EQ(c.src.right, c.srcOut.right);
    EXPECT_EQ(c.src.bottom, c.srcOut.bottom);
  }
  font->Release();
}

// A 3x2 glyph: one-bit rows 101 / 010 (rows padded to 4 bytes), grey rows 16 0 8 / 0 4 16.
TEST_F(FontTest, BlittersWriteTheFormatsPixels) {
  StartFonts();
  VornFont* font = CreateFont(kGothic, 16, 0, 0, nullptr);
  uint8_t mono[8] = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
  uint8_t grey[8] = {16, 0, 8, 0, 0, 4, 16, 0};
  constexpr uint32_t kColour = 0x80FF8040;  // the alpha of the colour is not used
  constexpr uint32_t kBack = 0x5A5A5A5A;

  struct Case {
    const char* name;
    void (VornFont::*blit)(uint32_t, const VornBlitRect&, const VornBlitRect&);
    uint32_t bytes;
    bool grey;
    uint32_t expected[6];  // row-major, kBack (cut to the pixel size) where untouched
  };
  const uint32_t b16 = kBack & 0xFFFF;
  // clang-format off
  const Case cases[] = {
      {"Mono1555", &VornFont::BlitMono1555, 2, false,
       {0xFE08, b16, 0xFE08, b16, 0xFE08, b16}},
      {"Mono565", &VornFont::BlitMono565, 2, false, {0xFC08, b16, 0xFC08, b16, 0xFC08, b16}},
      {"Mono4444", &VornFont::BlitMono4444, 2, false,
       {0xFF84, b16, 0xFF84, b16, 0xFF84, b16}},
      {"Mono8888", &VornFont::BlitMono8888, 4, false,
       {0xFFFF8040, kBack, 0xFFFF8040, kBack, 0xFFFF8040, kBack}},
      {"Alpha4444", &VornFont::BlitAlpha4444, 2, true,
       {0xFF84, 0x0F84, 0x7F84, 0x0F84, 0x3F84, 0xFF84}},
      {"Alpha8888", &VornFont::BlitAlpha8888, 4, true,
       {0xFFFF8040, 0x00FF8040, 0x7FFF8040, 0x00FF8040, 0x3FFF8040, 0xFFFF8040}},
  };
  // clang-format on
  // The mono expectations above list the pixels of rows 101 / 010 in order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 5x4 destination; the glyph goes to (1, 1).
    std::vector<uint8_t> target(5 * 4 * c.bytes);
    for (size_t i = 0; i < target.size(); i += 4) std::memcpy(&target[i], &kBack, 4);
    const int32_t pitch = static_cast<int32_t>(5 * c.bytes);
    const VornBlitRect dst{1, 1, 4, 3, pitch, target.data()};
    const VornBlitRect src{0, 0, 3, 2, 4, c.grey ? grey : mono};
    (font->*c.blit)(kColour, dst, src);
    auto at = [&](int x, int y) {
      uint32_t v = 0;
      std::memcpy(&v, &target[static_cast<size_t>(y * pitch + x * static_cast<int>(c.bytes))],
                  c.bytes);
      return v;
    };
    const uint32_t back = c.bytes == 2 ? b16 : kBack;
    const bool mono = !c.grey;
    const int set[6] = {1, 0, 1, 0, 1, 0};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const int i = y * 3 + x;
        const uint32_t want = mono && !set[i] ? back : mono ? c.expected[0] : c.expected[i];
        EXPECT_EQ(at(1 + x, 1 + y), want) << x << "," << y;
      }
    // Nothing outside the box changes.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        if (x < 1 || x > 3 || y < 1 || y > 2) {
          EXPECT_EQ(at(x, y), back) << x << "," << y;
        }
  }
  font->Release();
}

// Source rectangles that start inside the glyph (after clipping) read the right bits.
TEST_F(FontTest, BlittersStartAtTheClippedSourceCorner) {
  StartFonts();
  VornFont* font = CreateFont(kGothic, 16, 0, 0, nullptr);
  // 12 columns: only column 9 of row 1 is set.
  uint8_t mono[8] = {0, 0, 0, 0, 0x00, 0x40, 0, 0};
  uint32_t target[4] = {};
  const VornBlitRect dst{0, 0, 4, 1, 16, reinterpret_cast<uint8_t*>(target)};
  const VornBlitRect src{7, 1, 11, 2, 4, mono};
  font->BlitMono8888(0x123456, dst, src);
  EXPECT_EQ(target[0], 0u);
  EXPECT_EQ(target[1], 0u);
  EXPECT_EQ(target[2], 0xFF123456u);
  EXPECT_EQ(target[3], 0u);
  font->Release();
}

TEST_F(FontTest, WithoutAJapaneseFontStartUpSaysSoAndFontsDrawNothing) {
  NoFonts none;
  StartFonts();
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_NE(boxes[0].text.find("フォント"), std::string::npos);

  ClearBackBuffer(0x00000000);
  VornFont* font = CreateFont(kGothic, 14, 0, 1, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFontHandle(), nullptr);
  EXPECT_EQ(font->Begin(), 0u);
  EXPECT_EQ(VornFont::DrawTextFormat(font, 10, 10, 0xFFFFFFFF, "ABC"), 0);
  font->DrawChar(10, 10, 0xFFFFFFFF, 'A');
  for (uint32_t px : BackBuffer()) ASSERT_EQ(px, 0u);
  font->End();
  font->Release();
}

// A size whose glyph buffer cannot be had gives a font without buffer: it never begins and so
// never rasterises into a missing buffer.
TEST_F(FontTest, AFontWithoutGlyphBufferDrawsNothing) {
  StartFonts();
  ClearBackBuffer(0);
  for (int32_t size : {100000, -100000, INT32_MAX}) {
    VornFont* font = CreateFont(kGothic, size, 0, 0, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphBufferSize(), 0u);
    EXPECT_EQ(font->Begin(), 0u);
    EXPECT_EQ(VornFont::DrawTextFormat(font, 10, 10, 0xFFFFFFFF, "ABC"), 0);
    GLYPHMETRICS gm{};
    uint8_t* buffer = nullptr;
    EXPECT_EQ(font->GetGlyph('A', &gm, &buffer, 1), 0u);
    EXPECT_EQ(buffer, nullptr);
    font->Release();
  }
  for (uint32_t px : BackBuffer()) ASSERT_EQ(px, 0u);
}

TEST_F(FontTest, ReleaseWhileBegunGivesTheContextBack) {
  StartFonts();
  VornFont* font = CreateFont(kGothic, 14, 0, 0, nullptr);
  ASSERT_EQ(font->Begin(), 1u);
  EXPECT_EQ(font->Begin(), 1u) << "a second Begin keeps the one context";
  font->Release();
  EXPECT_EQ(platform::testing::GdiObjectCount(), 0u);

  // The main window's handle is cleared when it closes; End still gives its context back.
  VornFont* other = CreateFont(kGothic, 14, 0, 0, nullptr);
  ASSERT_EQ(other->Begin(), 1u);
  vorn_app::S().window = nullptr;
  other->End();
  other->Release();
  EXPECT_EQ(platform::testing::GdiObjectCount(), 0u);
}

}  // namespace
