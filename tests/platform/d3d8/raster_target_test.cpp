// Pixel formats of targets and textures, clears, 16-bit targets with and without dithering, and
// the depth buffer.
#include <gtest/gtest.h>

#include "raster_fixture.h"

namespace raster_test {
namespace {

TEST(RasterTarget, PackAndUnpackEachFormat) {
  struct Case {
    D3DFORMAT format;
    D3DCOLOR in;
    DWORD raw;  // little-endian bytes of the pixel
    D3DCOLOR out;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0x12345678, 0x12345678, 0x12345678},
      {D3DFMT_X8R8G8B8, 0x12345678, 0xFF345678, 0xFF345678},
      {D3DFMT_R8G8B8, 0x12345678, 0x345678, 0xFF345678},
      // r 31, g 0x80 >> 2 = 32, b 0x40 >> 3 = 8; widened back: g 32 -> 0x82, b 8 -> 0x42
      {D3DFMT_R5G6B5, 0xFFFF8040, 0xFC08, 0xFFFF8242},
      {D3DFMT_X1R5G5B5, 0x00FF8040, 0xFE08, 0xFFFF8442},
      {D3DFMT_A1R5G5B5, 0x7FFF8040, 0x7E08, 0x00FF8442},
      {D3DFMT_A1R5G5B5, 0x80FF8040, 0xFE08, 0xFFFF8442},
      {D3DFMT_A4R4G4B4, 0x8CFF8040, 0x8F84, 0x88FF8844},
      {D3DFMT_X4R4G4B4, 0x00FF8040, 0xFF84, 0xFFFF8844},
  };
  for (const Case& c : cases) {
    const int bpp = d3d8raster::BytesPerPixel(c.format);
    BYTE pixel[4] = {0, 0, 0, 0};
    d3d8raster::PackColor(c.format, c.in, pixel);
    DWORD raw = 0;
    std::memcpy(&raw, pixel, bpp);
    EXPECT_EQ(raw, c.raw) << "format " << c.format;
    EXPECT_EQ(d3d8raster::UnpackColor(c.format, pixel), c.out) << "format " << c.format;
  }
  EXPECT_EQ(d3d8raster::BytesPerPixel(D3DFMT_DXT1), 0);
}

TEST(RasterTarget, FillClipsToTheSurface) {
  Surface s(6, 4, D3DFMT_R5G6B5, 0);
  d3d8raster::Fill(s.target, RECT{4, -3, 100, 2}, 0xFFFFFFFF);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(s.Raw16(x, y), (x >= 4 && y < 2) ? 0xFFFF : 0) << x << "," << y;
  d3d8raster::Fill(s.target, RECT{3, 3, 1, 1}, 0xFFFFFFFF);  // empty: nothing
  for (int y = 0; y < 4; ++y)
    for (int i = 12; i < s.target.pitch; ++i) EXPECT_EQ(s.memory[y * s.target.pitch + i], 0xCD);
}

TEST(RasterTarget, SixteenBitTargetTruncatesWithoutDitherAndSpreadsWithIt) {
  // 0x84 = 132: red and blue fall half-way between 5-bit steps 16 (128) and 17 (136); green is
  // exactly 6-bit step 33.
  TexVertex q[4];
  Quad(q, -0.5f, -0.5f, 7.5f, 7.5f, 0xFF848484);
  auto st = EngineState(8, 8);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;

  Surface plain(8, 8, D3DFMT_R5G6B5);
  d3d8raster::Draw(st, plain.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(plain.Raw16(x, y), 0x8430) << x << "," << y;

  st.render[D3DRS_DITHERENABLE] = TRUE;
  Surface dithered(8, 8, D3DFMT_R5G6B5);
  d3d8raster::Draw(st, dithered.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
  // Half-way values round up on half the cells of each 4 x 4 block, as a checkerboard.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const WORD up = ((x + y) & 1) ? 1 : 0;
      ASSERT_EQ(dithered.Raw16(x, y), (16 + up) << 11 | 33 << 5 | (16 + up)) << x << "," << y;
    }

  // Over each 4 x 4 block the dithered 5-bit values average exactly to the 8-bit source (in
  // steps of 8, up to the top step), where truncation alone is off by up to 7; a colour on the
  // grid is untouched.
  for (int v = 0; v < 256; ++v) {
    Surface g(4, 4, D3DFMT_X1R5G5B5);
    TexVertex b[4];
    Quad(b, -0.5f, -0.5f, 3.5f, 3.5f, 0xFF000000 | (v << 16));
    d3d8raster::Draw(st, g.target, D3DPT_TRIANGLEFAN, 2, b, sizeof(TexVertex), kTexFvf);
    double sum = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) sum += ((g.Raw16(x, y) >> 10) & 31) * 8.0;
    EXPECT_EQ(sum / 16, v < 248 ? v : 248) << v;  // the top step saturates
    if (v % 8 == 0) {
      EXPECT_EQ(g.Raw16(1, 2), 0x8000 | (v / 8) << 10) << v;
    }
  }
}

TEST(RasterTarget, BlendingIntoSixteenBitTargetsReadsTheWidenedDestination) {
  // Destination raw 0x8430 reads (r 0x84, g 0x86, b 0x84); white at alpha 0x80 over it:
  // r (255 x 128 + 132 x 127) / 255 = 193.7 -> 194 >> 3 = 24; g (32640 + 134 x 127) / 255 =
  // 194.7 -> 195 >> 2 = 48.
  Surface s(4, 4, D3DFMT_R5G6B5, 0xFF848484);
  ASSERT_EQ(s.Raw16(0, 0), 0x8430);
  TexVertex q[4];
  Quad(q, -0.5f, -0.5f, 3.5f, 3.5f, 0x80FFFFFF);
  d3d8raster::Draw(EngineState(4, 4), s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex),
                   kTexFvf);
  EXPECT_EQ(s.Raw16(2, 2), 24 << 11 | 48 << 5 | 24);

  Surface a(4, 4, D3DFMT_A4R4G4B4, 0);
  auto st = EngineState(4, 4);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
  Quad(q, -0.5f, -0.5f, 3.5f, 3.5f, 0x80FF8040);
  d3d8raster::Draw(st, a.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
  EXPECT_EQ(a.Raw16(1, 1), 0x8F84);
}

TEST(RasterTarget, DepthIsTestedOnlyWhileEnabled) {
  std::vector<BYTE> depthMemory(8 * 2 * 8);
  d3d8raster::Target depth{depthMemory.data(), 16, 8, 8, D3DFMT_D16};
  d3d8raster::FillDepth(depth, RECT{0, 0, 8, 8}, 1.0f, 0);
  auto depthAt = [&](int x, int y) {
    WORD v;
    std::memcpy(&v, depthMemory.data() + y * 16 + x * 2, 2);
    return v;
  };
  EXPECT_EQ(depthAt(7, 7), 0xFFFF);

  auto st = EngineState(8, 8);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
  st.depth = depth;
  auto quad = [&](float z, D3DCOLOR color, Surface& s) {
    TexVertex q[4];
    Quad(q, -0.5f, -0.5f, 7.5f, 7.5f, color);
    for (auto& v : q) v.z = z;
    d3d8raster::Draw(st, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
  };
  Surface s(8, 8, D3DFMT_A8R8G8B8);
  // ZENABLE FALSE: z ignored, the buffer untouched.
  quad(0.5f, 0xFF0000FF, s);
  quad(0.75f, 0xFF00FF00, s);
  EXPECT_EQ(s.At(3, 3), 0xFF00FF00u);
  EXPECT_EQ(depthAt(3, 3), 0xFFFF);

  st.render[D3DRS_ZENABLE] = D3DZB_TRUE;  // LESSEQUAL, writes on
  quad(0.5f, 0xFFFF0000, s);
  EXPECT_EQ(s.At(3, 3), 0xFFFF0000u);
  EXPECT_EQ(depthAt(3, 3), 0x8000);  // 0.5 x 65535 rounded
  quad(0.75f, 0xFF0000FF, s);        // behind: rejected
  EXPECT_EQ(s.At(3, 3), 0xFFFF0000u);
  st.render[D3DRS_ZWRITEENABLE] = FALSE;
  quad(0.25f, 0xFFFFFFFF, s);  // in front: drawn, depth kept
  EXPECT_EQ(s.At(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(depthAt(3, 3), 0x8000);
}

}  // namespace
}  // namespace raster_test
