// The sprite fixture with the GDI font and font-sprite modules started, a ZFD writer fixture
// whose glyph cells are distinct solid colours, and a reader of the quads a font queued.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/sprite/font_buffer.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/sprite_fixture.h"
#include "tools/zag/zfd_writer.h"

class FontSpriteTest : public SpriteTest {
 protected:
  static constexpr const char* kGothic = "ＭＳ ゴシック";

  void SetUp() override {
    SpriteTest::SetUp();
    VornGraphics::SetUse32BitTexture();
    StartSprites();
    VornFont::Initialize();
    VornFontSprite::Initialize();
    Log();
  }
  void TearDown() override {
    VornFontSprite::Finalize();
    VornFont::Finalize();
    SpriteTest::TearDown();
  }

  // One queued quad as drawn: its screen box (vertex positions less the -0.5 offset), the
  // texture of stage 0 and the largest stage-1 u (0 when the quad carries one source).
  struct Quad {
    float left, top, right, bottom;
    IDirect3DBaseTexture8* texture;
    float stage1U;
    bool operator<(const Quad& o) const { return left < o.left || (left == o.left && top < o.top); }
  };

  std::vector<Quad> Quads(VornFontSprite* font) {
    platform::testing::RecordDraws(true);
    VornGraphics::BeginScene();
    font->Rendering();
    VornGraphics::EndScene();
    auto draws = platform::testing::RecordedDraws();
    platform::testing::RecordDraws(false);
    std::vector<Quad> quads;
    for (const auto& draw : draws) {
      const auto v = Vertices(draw);
      for (size_t q = 0; q + 6 <= v.size(); q += 6) {
        Quad quad{1e9f, 1e9f, -1e9f, -1e9f, draw.textures[0], 0.0f};
        for (size_t i = q; i < q + 6; ++i) {
          quad.left = std::min(quad.left, v[i].x + 0.5f),
          quad.right = std::max(quad.right, v[i].x + 0.5f);
          quad.top = std::min(quad.top, v[i].y + 0.5f),
          quad.bottom = std::max(quad.bottom, v[i].y + 0.5f);
          quad.stage1U = std::max(quad.stage1U, v[i].tex[1][0]);
        }
        quads.push_back(quad);
      }
    }
    std::sort(quads.begin(), quads.end());
    return quads;
  }

  // Colour of cell i of the coloured fixture.
  static uint32_t CellColour(int i) {
    static const uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    return kColours[i % 4];
  }

  // A 64 x 64 sheet of four 16 x 16 cells in the colours above ("sheet0" of "font.dat") and a
  // ZFD file "font.zfd" of size 16 whose glyphs of "あ", "Ａ", "い" and "Ｂ" are those cells
  // (A widths 1, 2, 3, 4; B widths 12 + i; C 0). Returns the writer for further changes.
  zfdwriter::Font ColouredFont() {
    zagwriter::Archive archive;
    archive.AddPicture("sheet0",
                       Picture(64, 64,
                               [](uint32_t x, uint32_t y) {
                                 return y < 16 && x < 64 ? CellColour(static_cast<int>(x / 16))
                                                         : 0u;
                               }),
                       1);
    EXPECT_TRUE(archive.WriteFile(dir_.File("font.dat")));
    zfdwriter::Font font(16, 64, 64);
    font.AddSheet("sheet0");
    const uint16_t codes[] = {0x82A0, 0x8260, 0x82A2, 0x8261};
    for (int i = 0; i < 4; ++i) {
      zfdwriter::Glyph g;
      g.sheet = 0, g.left = 16 * i, g.top = 0, g.right = 16 * i + 16, g.bottom = 16;
      g.a = i + 1, g.b = static_cast<uint32_t>(12 + i), g.c = 0;
      font.SetGlyph(zfdwriter::IndexOfCode(codes[i]), g);
    }
    return font;
  }

  VornFontSprite* LoadColoured(zfdwriter::Font font) {
    EXPECT_TRUE(font.WriteFile(dir_.File("font.zfd")));
    return CreateFontSprite(dir_.File("font.zfd").c_str(), dir_.File("font.dat").c_str(), TRUE, 64,
                            nullptr);
  }
};
