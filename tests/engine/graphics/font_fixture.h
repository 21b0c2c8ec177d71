// Fonts over the software device: the application window, the device (back buffer of the
// desktop's format) and the font module started; helpers that read what was drawn and what GDI
// says a glyph looks like.
#pragma once

#include <cstring>
#include <vector>

#include "engine/graphics/font.h"
#include "graphics_fixture.h"

class FontTest : public GraphicsTest {
 protected:
  // The system's face, as the game names it.
  static constexpr const char* kGothic = "ＭＳ ゴシック";

  void StartFonts(D3DFORMAT desktop = D3DFMT_X8R8G8B8) {
    platform::testing::SetDesktopMode({1024, 768, 60, desktop});
    Start();
    VornFont::Initialize();
    started_ = true;
  }
  void TearDown() override {
    if (started_) VornFont::Finalize();
    GraphicsTest::TearDown();
  }

  // The back buffer's pixels, bytes a pixel as its format has; widened to 32 bits a pixel.
  std::vector<uint32_t> BackBuffer() {
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    const uint32_t bytes = VornGraphics::GetFormatBytes(VornGraphics::GetBackBufferFormat());
    std::vector<uint32_t> out(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(bits) + y * pitch + x * bytes, bytes);
        out[static_cast<size_t>(y * 640 + x)] = v;
      }
    VornGraphics::UnlockBackBuffer();
    return out;
  }
  void ClearBackBuffer(uint32_t value = 0) {
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    const uint32_t bytes = VornGraphics::GetFormatBytes(VornGraphics::GetBackBufferFormat());
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * bytes, &value, bytes);
    VornGraphics::UnlockBackBuffer();
  }

  // What GDI gives for one character, read through the font (between Begin and End).
  struct Glyph {
    GLYPHMETRICS gm{};
    ABC abc{};
    uint32_t pitch = 0;
    std::vector<uint8_t> bits;
    // Ink of box pixel (x, y): 0/1 or the grey level.
    int At(uint32_t x, uint32_t y, bool grey) const {
      const uint8_t* row = &bits[y * pitch];
      return grey ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
    }
  };
  static Glyph GlyphOf(VornFont* font, uint32_t code, bool grey) {
    Glyph g;
    uint8_t* buffer = nullptr;
    const uint32_t size = font->GetGlyph(code, &g.gm, &buffer, grey ? 1 : 0);
    EXPECT_GT(size, 0u) << std::hex << code;
    if (size == 0) return g;
    g.pitch = (size / g.gm.gmBlackBoxY) & ~3u;
    g.bits.assign(buffer, buffer + size);
    font->GetCharWidths(code, &g.abc);
    return g;
  }

  bool started_ = false;
};
