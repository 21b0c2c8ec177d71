// Font sprites rendered from a font buffer with the installed gothic face: sheet sizes, cell
// placement without overlaps, the glyph pixels in their cells, and the refusals.
#include <map>

#include "engine/graphics/texture.h"
#include "engine/sprite/font_sprite_fixture.h"

namespace {

// Every glyph record of the font with its index.
std::vector<std::pair<int32_t, VornFontGlyph>> Records(VornFontSprite* font) {
  std::vector<std::pair<int32_t, VornFontGlyph>> out;
  for (int32_t i = 0; i < VornFontSprite::kGlyphCount; ++i)
    if (font->GetGlyph(i).sheet >= 0) out.emplace_back(i, font->GetGlyph(i));
  return out;
}

TEST_F(FontSpriteTest, JisSetAtSixteenFillsFullSheetsWithoutOverlaps) {
  VornFontBuffer* buffer = CreateFontBuffer(static_cast<const char*>(nullptr));
  buffer->AddJisSet();
  VornFontSprite* font = CreateFontSprite(buffer, 64, TRUE, kGothic, 16, FALSE, nullptr);
  EXPECT_EQ(font->GetSheetWidth(), 1024);
  EXPECT_EQ(font->GetSheetHeight(), 1024);
  EXPECT_EQ(font->GetRowsPerSheet(), 56);
  EXPECT_GE(font->GetSheetCount(), 1);
  EXPECT_NE(Log().find("シートサイズ [1024x1024] /  {\n"), std::string::npos);
  const auto records = Records(font);
  EXPECT_EQ(records.size(), 6858u);
  // Per sheet and row, cells follow each other left to right and end below the sheet width.
  std::map<std::pair<int32_t, int32_t>, std::vector<VornFontGlyph>> rows;
  for (const auto& [index, g] : records) {
    ASSERT_EQ(g.top % 18, 0);
    ASSERT_EQ(g.bottom, g.top + 18);
    ASSERT_EQ(g.right, g.left + static_cast<int32_t>(g.b) + 2);
    ASSERT_LT(g.right, 1024);
    rows[{g.sheet, g.top}].push_back(g);
  }
  for (auto& [key, cells] : rows) {
    std::sort(cells.begin(), cells.end(),
              [](const VornFontGlyph& a, const VornFontGlyph& b) { return a.left < b.left; });
    for (size_t i = 1; i < cells.size(); ++i) ASSERT_EQ(cells[i].left, cells[i - 1].right);
  }
}

TEST_F(FontSpriteTest, SpacesAndControlsGiveOneEmptySheet) {
  VornFontBuffer* buffer = CreateFontBuffer(" \x81\x40\t\n ");
  VornFontSprite* font = CreateFontSprite(buffer, 16, TRUE, kGothic, 16, FALSE, nullptr);
  EXPECT_EQ(font->GetSheetCount(), 1);
  EXPECT_NE(font->GetSheetSprite(0), nullptr);
  EXPECT_TRUE(Records(font).empty());
}

TEST_F(FontSpriteTest, RefusalsLogTheirLines) {
  VornFontBuffer* empty = CreateFontBuffer("");
  VornFontSprite* a = CreateFontSprite(empty, 16, TRUE, kGothic, 16, FALSE, nullptr);
  EXPECT_EQ(a->GetSheetCount(), 0);
  EXPECT_NE(Log().find("エラー : バッファが存在しません\n"), std::string::npos);
  VornFontBuffer* text = CreateFontBuffer("あ");
  for (int32_t size : {0, -5, 2000}) {
    VornFontSprite* f = CreateFontSprite(text, 16, TRUE, kGothic, size, FALSE, nullptr);
    EXPECT_EQ(f->GetSheetCount(), 0) << size;
    EXPECT_NE(Log().find("エラー : フォントが大きすぎてシートに乗りません\n"), std::string::npos)
        << size;
  }
}

TEST_F(FontSpriteTest, GlyphsAreWhiteWithCoverageAlphaInsideTheirCells) {
  VornFontBuffer* buffer = CreateFontBuffer("あＡ");
  VornFontSprite* font = CreateFontSprite(buffer, 16, TRUE, kGothic, 24, FALSE, nullptr);
  ASSERT_EQ(font->GetSheetCount(), 1);
  // The sheet texture itself, as the sheet sprite holds it.
  VornTexture* sheet = font->GetSheetSprite(0)->GetTexture(0);
  ASSERT_NE(sheet, nullptr);
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(sheet->Lock(&bits, &pitch), 1u);
  auto pixel = [&](int32_t x, int32_t y) {
    uint32_t p;
    std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + x * 4, 4);
    return p;
  };
  for (uint16_t code : {uint16_t{0x82A0}, uint16_t{0x8260}}) {
    const VornFontGlyph& g = font->GetGlyph(font->CodeToIndex(code));
    ASSERT_EQ(g.sheet, 0);
    uint32_t inked = 0;
    for (int32_t y = g.top; y < g.bottom; ++y)
      for (int32_t x = g.left; x < g.right; ++x) {
        const uint32_t p = pixel(x, y);
        if (p >> 24) {
          ++inked;
          ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << std::hex << code;
        }
        // The cell's first column and row stay clear: the glyph starts at cell + 1.
        if (x == g.left || y == g.top) {
          ASSERT_EQ(p >> 24, 0u) << std::hex << code << " " << x << "," << y;
        }
      }
    EXPECT_GT(inked, 20u) << std::hex << code;
  }
  sheet->Unlock();
}

}  // namespace
