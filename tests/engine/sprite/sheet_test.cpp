// Sheets: the tile grid and its log, placement and the four drawing forms, pixels across the
// seams, clipping (a tile cut at all four corners), the 4,096-pixel limit, release and failures.
#include <cmath>

#include "engine/sprite/batch2d_fixture.h"
#include "platform/testing/kernel.h"

namespace {

using platform::testing::RecordedDraw;

// A picture whose every pixel has its own colour.
uint32_t Gradient(uint32_t x, uint32_t y) {
  // x goes to bits 12 to 21 and y to bits 2 to 11, so colours are distinct up to 1,024 pixels a
  // side and repeat beyond. The low bits are always set, so no pixel equals the black background.
  // Pixel (1, 1) gives 0xFF001007.
  return 0xFF000000u | (x & 0x3FF) << 12 | (y & 0x3FF) << 2 | 3;
}

// Fixture for sheets: Sheet packs a gradient picture into an archive and loads it through
// CreateSheet. SetUp arranges the texture stage so that a pixel drawn in white shows its texel
// unchanged, which lets tests compare the back buffer with Gradient directly.
class SheetTest : public Batch2DTest {
 protected:
  void SetUp() override {
    Batch2DTest::SetUp();
    // Chosen before any sheet is created: neighbouring gradient colours differ by 4 in y, which a
    // 16-bit texture could not keep apart.
    VornGraphics::SetUse32BitTexture();
    StartBatches();
    // Point sampling takes one texel for each pixel, so colours are not mixed between neighbours.
    for (uint32_t type : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER})
      VornGraphics::SetTextureStageState(0, type, D3DTEXF_POINT);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  }

  VornSheet* Sheet(uint32_t w, uint32_t h) {
    const std::string archive = Archive("sheet", Picture(w, h, Gradient));
    return CreateSheet(archive.c_str(), "sheet", 0);
  }

  // The first vertices of every tile's draw, in drawing order.
  static std::vector<VornSpriteVertex> All(const std::vector<RecordedDraw>& draws) {
    std::vector<VornSpriteVertex> out;
    for (const RecordedDraw& d : draws) {
      const auto v = Vertices(d);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
};

TEST_F(SheetTest, ImagesAreCutIntoTilesOfAtMost256) {
  struct Case {
    uint32_t w, h;
    std::vector<std::array<int32_t, 4>> tiles;  // x, y, w, h row by row
  } cases[] = {
      {600,
       300,
       {{0, 0, 256, 256},
        {256, 0, 256, 256},
        {512, 0, 88, 256},
        {0, 256, 256, 44},
        {256, 256, 256, 44},
        {512, 256, 88, 44}}},
      {512, 256, {{0, 0, 256, 256}, {256, 0, 256, 256}}},
      {1, 1, {{0, 0, 1, 1}}},
  };
  for (const Case& c : cases) {
    VornSheet* sheet = Sheet(c.w, c.h);
    const std::string log = Log();
    // rfind limited to position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(log.rfind("○ CreateSheet / ID [" + Id(sheet) + "] / {\n\t", 0), 0u) << log;
    EXPECT_NE(log.find("} Create Sheet Data {\n\t○ CreateTexture"), std::string::npos) << log;
    int32_t n = 0;
    for (const auto& t : c.tiles) {
      char line[64];
      std::snprintf(line, sizeof line, "\tSheetNo.%02d : (%d, %d) - (%d, %d)\n", n, t[0], t[1],
                    t[2], t[3]);
      EXPECT_NE(log.find(line), std::string::npos) << line;
      // Tiles are numbered row by row: with 3 across, number 4 is row 1, column 1.
      const VornSheetTile* tile =
          sheet->GetTile(n / sheet->GetTilesAcross(), n % sheet->GetTilesAcross());
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ((std::array<int32_t, 4>{tile->x, tile->y, tile->w, tile->h}), t);
      // The texture is 256 wide even for a tile of 88 or 1, which is why coordinates are divided
      // by 256 and not by the tile's width.
      EXPECT_EQ(tile->texture->GetWidth(), 256);
      ++n;
    }
    // No tiles beyond those listed: 512 x 256 gives exactly two, without an empty column or row
    // after an exact multiple.
    EXPECT_EQ(sheet->GetTilesAcross() * sheet->GetTilesDown(), n);
    EXPECT_NE(log.find("KBytesUse / Complete!\n"), std::string::npos);
    const std::string id = Id(sheet);
    sheet->Release();
    const std::string released = Log();
    // The surface is released first and the sheet's own line comes last, after those of its tiles.
    EXPECT_EQ(released.rfind("● ReleaseSurface", 0), 0u) << released;
    const std::string last = "● ReleaseSheet / ID [" + id + "]\n";
    ASSERT_GE(released.size(), last.size());
    EXPECT_EQ(released.substr(released.size() - last.size()), last);
  }
  // The texture coordinates of a 1 x 1 tile run from t / 256 to (1 - t) / 256.
  VornTexture::SetTexelOffset(0.5f);
  VornSheet* dot = Sheet(1, 1);
  dot->SetVertices(0, 0, 0.0f, 0xFFFFFFFFu);
  const VornSheetTile* tile = dot->GetTile(0, 0);
  EXPECT_FLOAT_EQ(tile->vertices[0].tex[0][0], 0.5f / 256.0f);
  EXPECT_FLOAT_EQ(tile->vertices[2].tex[0][0], 0.5f / 256.0f);
  EXPECT_FLOAT_EQ(tile->vertices[2].tex[0][1], 0.5f / 256.0f);
  // SetVertices leaves the position whole, from 0 to 1; the half pixel seen in the tests of Draw
  // is not taken off here.
  EXPECT_FLOAT_EQ(tile->vertices[1].x, 1.0f);
}

TEST_F(SheetTest, PlainRotatedAndScaledDrawsAgreeAtTheIdentity) {
  VornTexture::SetTexelOffset(0.5f);
  VornSheet* sheet = Sheet(300, 100);
  const auto plain = Record([&] { sheet->Draw(100, 50, 256.0f, 0xFF808080u, kVornBlendNormal); });
  // 300 pixels make tiles of 256 and 44, and each needs its own draw because each has its own
  // texture.
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].type, D3DPT_TRIANGLELIST);
  // Direct3D's flags for a transformed position, a diffuse colour and four texture coordinate
  // pairs: 16 + 4 + 4 * 8 = 52 bytes, the stride below.
  EXPECT_EQ(plain[0].fvf, 0x444u);
  EXPECT_EQ(plain[0].stride, 52u);
  EXPECT_FALSE(plain[0].buffered);
  EXPECT_EQ(plain[0].texture0, sheet->GetTile(0, 0)->texture->GetTexture());
  EXPECT_EQ(plain[1].texture0, sheet->GetTile(0, 1)->texture->GetTexture());
  const auto v = Vertices(plain[0]);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 99.5f);
  EXPECT_FLOAT_EQ(v[0].y, 49.5f);
  EXPECT_FLOAT_EQ(v[0].z, 256.0f / 65536.0f);
  EXPECT_EQ(v[0].diffuse, 0xFF808080u);
  // The pivot (7, 9) is deliberately off the origin: at angle 0 and scale 1 it has to cancel out,
  // so all three forms must match the plain draw.
  for (const auto& draw :
       {Record([&] { sheet->DrawScale(100, 50, 256.0f, 1.0f, 0xFF808080u, kVornBlendNormal); }),
        Record([&] { sheet->DrawRotate(100, 50, 256.0f, 0, 7, 9, 0xFF808080u, kVornBlendNormal); }),
        Record([&] {
          sheet->DrawRotateScale(100, 50, 256.0f, 0, 1.0f, 7, 9, 0xFF808080u, kVornBlendNormal);
        })}) {
    const auto a = All(plain), b = All(draw);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_FLOAT_EQ(a[i].x, b[i].x) << i;
      EXPECT_FLOAT_EQ(a[i].y, b[i].y) << i;
    }
  }
  // Scale 2 about the image's centre (250, 100): the corner (100, 50) goes to (-50, 0); the
  // tile's vertices keep the last placement.
  sheet->DrawScale(100, 50, 0.0f, 2.0f, 0xFFFFFFFFu, kVornBlendNormal);
  // The corner is left of the viewport and still reads -50.5, so the stored vertices are not cut
  // to the visible area.
  EXPECT_FLOAT_EQ(sheet->GetTile(0, 0)->vertices[0].x, -50.5f);
  EXPECT_FLOAT_EQ(sheet->GetTile(0, 0)->vertices[0].y, -0.5f);
  // A quarter turn about (x + 10, y + 20) takes the corner (100, 50) to (130, 60).
  sheet->DrawRotate(100, 50, 0.0f, 16384, 10, 20, 0xFFFFFFFFu, kVornBlendNormal);
  // The pivot is (110, 70), so the corner lies at (-10, -20) from it. The turn takes that to (20,
  // -10), which is (130, 60) before the half pixel.
  EXPECT_NEAR(sheet->GetTile(0, 0)->vertices[0].x, 129.5f, 1e-3);
  EXPECT_NEAR(sheet->GetTile(0, 0)->vertices[0].y, 59.5f, 1e-3);
}

TEST_F(SheetTest, AnImageDrawnAtAnOffsetMatchesItsSourceAcrossTheSeams) {
  // Both sides exceed 256, giving four tiles; at the offset (13, 7) their seams fall at x 269 and
  // y 263 on screen.
  VornSheet* sheet = Sheet(300, 280);
  Frame(0xFF000000u, [&] { sheet->Draw(13, 7, 0.0f, 0xFFFFFFFFu, kVornBlendNone); });
  // Every mismatch is counted but only the first four are named, because the count goes up only
  // after a pixel has differed.
  int wrong = 0;
  for (int32_t y = 0; y < 280; ++y)
    for (int32_t x = 0; x < 300; ++x)
      if (BackPixel(13 + x, 7 + y) != (Gradient(x, y) & 0xFFFFFFu) && ++wrong < 5)
        ADD_FAILURE() << "pixel " << x << ", " << y;
  EXPECT_EQ(wrong, 0);
  // One pixel outside on the left, right (13 + 300) and bottom (7 + 280) must keep the background.
  EXPECT_EQ(BackPixel(12, 7), 0u);
  EXPECT_EQ(BackPixel(313, 7), 0u);
  EXPECT_EQ(BackPixel(13, 287), 0u);
}

TEST_F(SheetTest, TheClipRectangleBoundsTheDrawAndNullReturnsToTheViewport) {
  VornSheet* sheet = Sheet(300, 280);
  // Left, top, right, bottom, with the last two exclusive: x 269 is drawn and 270 is not. The
  // sheet is drawn at (0, 0), so screen and picture coordinates agree.
  const int32_t clip[4] = {50, 60, 270, 200};
  sheet->SetClipRect(clip);
  Frame(0xFF000000u, [&] { sheet->Draw(0, 0, 0.0f, 0xFFFFFFFFu, kVornBlendNone); });
  struct Probe {
    int32_t x, y;
    bool inside;
  } probes[] = {{49, 100, false}, {50, 100, true},  {269, 100, true}, {270, 100, false},
                {100, 59, false}, {100, 60, true},  {100, 199, true}, {100, 200, false},
                {256, 128, true}, {255, 128, true}, {260, 61, true}};
  for (const Probe& p : probes)
    EXPECT_EQ(BackPixel(p.x, p.y), p.inside ? (Gradient(p.x, p.y) & 0xFFFFFFu) : 0u)
        << p.x << ", " << p.y;
  sheet->SetClipRect(nullptr);
  Frame(0xFF000000u, [&] { sheet->Draw(0, 0, 0.0f, 0xFFFFFFFFu, kVornBlendNone); });
  // (10, 10) was outside the old rectangle, so seeing it proves the limit is gone.
  EXPECT_EQ(BackPixel(10, 10), Gradient(10, 10) & 0xFFFFFFu);
  // A sheet wholly outside the clip rectangle draws nothing.
  const int32_t away[4] = {400, 400, 500, 450};
  sheet->SetClipRect(away);
  EXPECT_TRUE(Record([&] { sheet->Draw(0, 0, 0.0f, 0xFFFFFFFFu, kVornBlendNone); }).empty());
}

TEST_F(SheetTest, ATileTurnedAndCutAtAllFourCornersKeepsItsEightCorners) {
  VornSheet* sheet = Sheet(256, 256);
  // The rectangle is exactly the tile's place before turning, 100 to 100 + 256. The turned tile
  // reaches about 181 from its centre at 228, so its tips at about 47 and 409 pass every side.
  const int32_t clip[4] = {100, 100, 356, 356};
  sheet->SetClipRect(clip);
  // An eighth of a turn about the tile's centre: each corner of the diamond pokes out of a side.
  const auto draws = Record(
      [&] { sheet->DrawRotate(100, 100, 0.0f, 8192, 128, 128, 0xFFFFFFFFu, kVornBlendNone); });
  ASSERT_EQ(draws.size(), 1u);
  // Cutting four tips off a square leaves eight corners, and a polygon of eight splits into 8 - 2
  // = 6 triangles, or 18 list vertices.
  EXPECT_EQ(draws[0].primitiveCount, 6u);
  const auto v = Vertices(draws[0]);
  ASSERT_EQ(v.size(), 18u);
  // The small tolerance allows for rounding where an edge is cut at the rectangle.
  for (const auto& p : v) {
    EXPECT_GE(p.x, 100.0f - 1e-3f);
    EXPECT_LE(p.x, 356.0f + 1e-3f);
    EXPECT_GE(p.y, 100.0f - 1e-3f);
    EXPECT_LE(p.y, 356.0f + 1e-3f);
  }
}

TEST_F(SheetTest, ImagesBeyond4096AreCutToTheGridWithAnError) {
  VornSheet* sheet = Sheet(4097, 3);
  const std::string log = Log();
  const size_t error = log.find("ERROR : 画像サイズが4096を超えています\n");
  ASSERT_NE(error, std::string::npos) << log;
  // The order matters: the surface is loaded first, then its size is refused, and the tiles are
  // still made.
  EXPECT_LT(log.find("○ CreateSurface"), error);
  EXPECT_LT(error, log.find("} Create Sheet Data {\n"));
  EXPECT_EQ(sheet->GetWidth(), 4097);
  // 4096 / 256 = 16 columns. The sheet keeps reporting the full width of 4097, but the last pixel
  // column belongs to no tile.
  EXPECT_EQ(sheet->GetTilesAcross(), 16);
  EXPECT_EQ(sheet->GetTilesDown(), 1);
  EXPECT_EQ(sheet->GetTile(0, 15)->w, 256);
  // Tiles start at 0, 256 and 512 within the viewport; the fourth starts at 768 and is skipped.
  EXPECT_EQ(Record([&] { sheet->Draw(0, 0, 0.0f, 0xFFFFFFFFu, kVornBlendNone); }).size(), 3u)
      << "the tiles within the 640-pixel viewport";
}

TEST_F(SheetTest, ReleaseLetsGoOfTheSurfaceAndEveryTile) {
  const unsigned before = platform::testing::LiveD3D8Resources();
  // Both shapes need six tiles, 3 x 2 and 2 x 3, so a release that confused rows with columns
  // would show in one of them.
  for (auto size : {std::pair{700u, 300u}, std::pair{300u, 700u}}) {
    VornSheet* sheet = Sheet(size.first, size.second);
    EXPECT_EQ(platform::testing::LiveD3D8Resources(), before + 1 + 6 * 2)
        << "surface and six tiles (a texture and its backup each)";
    sheet->Release();
    EXPECT_EQ(platform::testing::LiveD3D8Resources(), before);
  }
  // The list's finaliser releases what is still there.
  Sheet(10, 10);
  // The pointer was not kept, so only the list can still reach this sheet.
  VornSheet::Finalize();
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), before);
}

TEST_F(SheetTest, AFailedAllocationGivesASheetThatDrawsNothing) {
  const size_t pages = platform::testing::LiveVirtualAllocations();
  // The failure is meant for CreateSheet, so nothing before that call may make such an allocation.
  platform::testing::FailNextVirtualAlloc();
  const std::string archive = Archive("sheet", Picture(20, 20, Gradient));
  // Drops earlier log text so that the comparison below sees only what CreateSheet writes.
  Log();
  VornSheet* sheet = CreateSheet(archive.c_str(), "sheet", 0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Log(), "○ CreateSheet / ID [" + Id(sheet) + "] / ERROR : メモリの確保に失敗\n");
  // The sheet gives up before loading the picture, so there is no surface and Draw has no tiles to
  // submit.
  EXPECT_EQ(sheet->GetSurface(), nullptr);
  EXPECT_TRUE(Record([&] { sheet->Draw(0, 0, 0.0f, 0xFFFFFFFFu, kVornBlendNone); }).empty());
  sheet->Release();
  // Releasing the failed sheet must leave the allocation count where it began.
  EXPECT_EQ(platform::testing::LiveVirtualAllocations(), pages);
}

}  // namespace
