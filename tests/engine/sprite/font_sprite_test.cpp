// Font sprites from ZFD files: the glyph index, the file layout and its failures, and the
// layout of drawn strings read back from the queued quads.
#include "engine/sprite/font_sprite_fixture.h"

namespace {

TEST_F(FontSpriteTest, CodeToIndexFollowsTheTable) {
  const struct {
    uint16_t code;
    int32_t index;
  } cases[] = {{0x0A, -1},      {0x20, 0},     {0x41, 33},     {0xFF, 223},
               {0x813F, 223},   {0x8140, 224}, {0x9FFC, 8092}, {0xE040, 8095},
               {0xEAA2, 10753}, {0xEAA3, -1},  {0xFFFF, -1},   {0x9FFE, 57181}};
  VornFontSprite* font = CreateFontSprite(static_cast<VornFontBuffer*>(nullptr), 16, TRUE, kGothic,
                                          16, FALSE, nullptr);
  for (const auto& c : cases) EXPECT_EQ(font->CodeToIndex(c.code), c.index) << std::hex << c.code;
  // An index past the table is no glyph.
  EXPECT_EQ(font->GetCharInfo("\x9F\xFE", nullptr, nullptr, nullptr), 0u);
}

TEST_F(FontSpriteTest, ZfdFileLoadsTheWritersRecords) {
  zfdwriter::Font writer = ColouredFont();
  writer.AddSheet("sheet1");
  writer.AddSheet("sheet2");
  // A record for 0xFF / 0x813F is stored; one-byte characters never get a glyph.
  zfdwriter::Glyph g;
  g.sheet = 0, g.right = 8, g.bottom = 8, g.b = 8;
  writer.SetGlyph(223, g);
  EXPECT_EQ(writer.Bytes().size(), 337076u);
  VornFontSprite* font = LoadColoured(writer);
  const std::string log = Log();
  EXPECT_NE(log.find("シートサイズ [64x64] {\n"), std::string::npos);
  ASSERT_EQ(font->GetSheetCount(), 3);
  int32_t size = 0;
  font->GetFontSize(&size);
  EXPECT_EQ(size, 16);
  const VornFontGlyph& i = font->GetGlyph(font->CodeToIndex(0x82A2));
  EXPECT_EQ(i.sheet, 0);
  EXPECT_EQ(i.left, 32);
  EXPECT_EQ(i.right, 48);
  EXPECT_EQ(i.a, 3);
  EXPECT_EQ(i.b, 14u);
  for (int32_t index = 0; index < 223; ++index) ASSERT_EQ(font->GetGlyph(index).sheet, -1);
  EXPECT_EQ(font->GetGlyph(223).sheet, 0);
  EXPECT_EQ(font->GetGlyph(10753).sheet, -1);
  int32_t a = 0, c = 0;
  uint32_t b = 0;
  EXPECT_EQ(font->GetCharInfo("Ａ", &a, &b, &c), 1u);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 13u);
  // Sheets 1 and 2 are not in the archive: their textures failed, their sprites are empty.
  EXPECT_NE(font->GetSheetSprite(0)->GetTexture(0), nullptr);
  EXPECT_EQ(font->GetSheetSprite(1)->GetTexture(0), nullptr);
  EXPECT_NE(log.find("} シート数 3 / "), std::string::npos);
}

TEST_F(FontSpriteTest, DamagedZfdFilesGiveEmptyOrPartFonts) {
  struct Case {
    const char* what;
    std::function<void(zfdwriter::Font&)> damage;
    size_t truncateTo;
    int32_t sheets;
    const char* line;
  } cases[] = {
      {"wrong magic", [](zfdwriter::Font& f) { f.SetMagic("ZFE"); }, SIZE_MAX, 0,
       "Error : ZFDファイルではありません\n"},
      {"257 sheets", [](zfdwriter::Font& f) { f.SetSheetCountField(257); }, SIZE_MAX, 0,
       "Error : ZFDファイルではありません\n"},
      {"short header", [](zfdwriter::Font&) {}, 12, 0, "Error : ZFDファイルではありません\n"},
      {"cut in the records",
       [](zfdwriter::Font& f) {
         zfdwriter::Glyph g;
         g.sheet = 0, g.left = 5;
         f.SetGlyph(322, g);  // the last whole record
         f.SetGlyph(323, g);  // cut after 7 of its bytes
       },
       20 + 32 + 32 * 100 + 7, 1, "} シート数 1 / "},
      {"cut in the names", [](zfdwriter::Font& f) { f.SetSheetCountField(2); }, 20 + 32 + 10, 2,
       "} シート数 2 / "},
  };
  for (const Case& c : cases) {
    zfdwriter::Font writer = ColouredFont();
    c.damage(writer);
    ASSERT_TRUE(writer.WriteFile(dir_.File("font.zfd"), c.truncateTo));
    VornFontSprite* font = CreateFontSprite(dir_.File("font.zfd").c_str(),
                                            dir_.File("font.dat").c_str(), TRUE, 16, nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
    EXPECT_EQ(font->GetSheetCount(), c.sheets) << c.what;
    // Only whole records that the file supplied are set: the cut one and all after stay empty.
    EXPECT_EQ(font->GetGlyph(font->CodeToIndex(0x82A0)).sheet, -1) << c.what;
    if (c.sheets == 1) {
      EXPECT_EQ(font->GetGlyph(322).left, 5);
      EXPECT_EQ(font->GetGlyph(323).sheet, -1);
      EXPECT_EQ(font->GetGlyph(323).left, 0);
    }
    font->Release();
  }
  // A missing file: no sheets, the closing line.
  VornFontSprite* none = CreateFontSprite(dir_.File("none.zfd").c_str(), "", TRUE, 16, nullptr);
  EXPECT_EQ(none->GetSheetCount(), 0);
  EXPECT_NE(Log().find("} シート数 0 / 0 KB UseTexture"), std::string::npos);
}

TEST_F(FontSpriteTest, FullLengthSheetNamesAreTerminated) {
  zfdwriter::Font writer(16, 64, 64);
  writer.AddSheet(std::string(32, 'n'));
  zagwriter::Archive archive;
  archive.AddPicture("n", Picture(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }), 1);
  ASSERT_TRUE(archive.WriteFile(dir_.File("font.dat")));
  VornFontSprite* font = LoadColoured(writer);
  EXPECT_EQ(font->GetSheetCount(), 1);
  EXPECT_EQ(font->GetSheetSprite(0)->GetTexture(0), nullptr);
}

TEST_F(FontSpriteTest, FixedPitchLayoutAdvancesByTheSize) {
  VornFontSprite* font = LoadColoured(ColouredFont());
  // Ａ (A width 2), tab, Ｂ (A width 4): Ｂ is laid out from x + 16 + 64.
  font->DrawString("Ａ\tＢ", 100, 50, 0.0f, 0xFFFFFFFF);
  auto q = Quads(font);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].left, 102);
  EXPECT_EQ(q[0].right, 118);
  EXPECT_EQ(q[0].top, 50);
  EXPECT_EQ(q[0].bottom, 66);
  EXPECT_EQ(q[1].left, 100 + 80 + 4);
  font->ResetBuffer();

  // A line feed goes back to the call's x and down by the size; unknown characters and
  // controls advance by the size, a space by half, a backspace back by the size.
  font->DrawString("x\nあ ?\bい", 10, 20, 0.0f, 0xFFFFFFFF);
  q = Quads(font);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].left, 10 + 1);
  EXPECT_EQ(q[0].top, 36);
  EXPECT_EQ(q[1].left, 10 + 16 + 8 + 16 - 16 + 3);
  EXPECT_EQ(q[1].top, 36);
  font->ResetBuffer();

  font->DrawStringProportional("あい\nＡ", 0, 0, 0.0f, 0xFFFFFFFF);
  q = Quads(font);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].left, 0);  // あ, no A shift
  EXPECT_EQ(q[1].left, 0);  // Ａ on the next line
  EXPECT_EQ(q[1].top, 16);
  EXPECT_EQ(q[2].left, 13);  // い after B(あ) + 1
}

TEST_F(FontSpriteTest, StringWidthsFollowTheLayoutRules) {
  VornFontSprite* font = LoadColoured(ColouredFont());
  EXPECT_EQ(font->GetStringWidth("a\nbc"), 32);
  EXPECT_EQ(font->GetStringWidth(""), 0);
  EXPECT_EQ(font->GetStringWidthProportional(""), 0);
  EXPECT_EQ(font->GetStringWidth("\t \b"), 64 + 8 - 16);
  EXPECT_EQ(font->GetStringWidth("ab\b\b\b"), 0);  // the running width, not below the start
  // B + 1 for glyphs (あ 12, い 14), the size for others; the widest line wins.
  EXPECT_EQ(font->GetStringWidthProportional("あ\nいx"), 15 + 16);
  EXPECT_EQ(font->GetStringWidthProportional("あい\nx"), 13 + 15);
}

TEST_F(FontSpriteTest, OneCharacterOperationsReportLengths) {
  VornFontSprite* font = LoadColoured(ColouredFont());
  const RECT dst{0, 0, 32, 32};
  EXPECT_EQ(font->DrawChar("あ", &dst, 0.0f, 0xFFFFFFFF), 2u);
  EXPECT_EQ(font->DrawChar("\n", &dst, 0.0f, 0xFFFFFFFF), 0u);
  EXPECT_EQ(font->DrawChar("\xEA\xA3", &dst, 0.0f, 0xFFFFFFFF), 0u);
  EXPECT_EQ(font->DrawChar("x", &dst, 0.0f, 0xFFFFFFFF), 1u);     // index, empty record
  EXPECT_EQ(font->DrawChar("\x82", &dst, 0.0f, 0xFFFFFFFF), 0u);  // lead byte before the NUL
  EXPECT_EQ(font->DrawCharRotate("い", &dst, 0.0f, 0xFFFFFFFF, 0, 16, 16), 2u);
  EXPECT_EQ(font->DrawCharRotateXYZ("Ａ", &dst, 0.0f, 0xFFFFFFFF, 0, 0, 0), 2u);
  const int32_t corners[4][2] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
  EXPECT_EQ(font->DrawCharQuad("Ｂ", corners, 0.0f, 0xFFFFFFFF), 2u);
  EXPECT_EQ(Quads(font).size(), 4u);
  EXPECT_EQ(font->GetCharInfo("\x82", nullptr, nullptr, nullptr), 0u);
}

TEST_F(FontSpriteTest, PatternAddsASecondSourceAndIsCleared) {
  VornFontSprite* font = LoadColoured(ColouredFont());
  // Without a pattern no stage-1 coordinates are computed.
  font->DrawString("あ", 0, 0, 0.0f, 0xFFFFFFFF);
  auto q = Quads(font);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].stage1U, 0.0f);
  font->ResetBuffer();

  VornTexture* pattern = CreateTexture(8, 8, 1, nullptr);
  font->SetPatternTexture(pattern);
  EXPECT_EQ(font->GetSheetSprite(0)->GetTexture(1), pattern);
  font->DrawString("あ", 0, 0, 0.0f, 0xFFFFFFFF);
  q = Quads(font);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].stage1U, 1.0f);  // the whole pattern
  font->ResetBuffer();

  // Clearing the pattern also empties stage 1 of the sheet batches.
  font->SetPatternTexture(nullptr);
  EXPECT_EQ(font->GetPatternTexture(), nullptr);
  EXPECT_EQ(font->GetSheetSprite(0)->GetTexture(1), nullptr);
  font->SetPatternTexture(pattern);
  VornTexture* invalid = CreateTexture(dir_.File("none.dat").c_str(), "x", 1, nullptr);
  ASSERT_FALSE(invalid->IsValid());
  font->SetPatternTexture(invalid);
  EXPECT_EQ(font->GetSheetSprite(0)->GetTexture(1), nullptr);
  invalid->Release();
  pattern->Release();
}

TEST_F(FontSpriteTest, ColouredCellsLandWhereTheLayoutPutsThem) {
  VornFontSprite* font = LoadColoured(ColouredFont());
  for (uint32_t type : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER})
    VornGraphics::SetTextureStageState(0, type, D3DTEXF_POINT);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // "あＡ" and then a lone lead byte: the last draws nothing.
  font->DrawString("あＡ\x82", 100, 40, 0.0f, 0xFFFFFFFF);
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000);
  font->Rendering();
  VornGraphics::EndScene();
  // あ: cell 0 (red) at x + 1; Ａ: cell 1 (green) at x + 16 + 2, both 16 x 16 from y.
  EXPECT_EQ(BackPixel(101, 40), 0xFF0000u);
  EXPECT_EQ(BackPixel(116, 55), 0xFF0000u);
  EXPECT_EQ(BackPixel(100, 40), 0u);
  EXPECT_EQ(BackPixel(118, 40), 0x00FF00u);
  EXPECT_EQ(BackPixel(133, 55), 0x00FF00u);
  EXPECT_EQ(BackPixel(134, 45), 0u);
  EXPECT_EQ(BackPixel(140, 45), 0u);
}

}  // namespace
