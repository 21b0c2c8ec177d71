// Texture sampling: texel-exact copies from every format, point against linear filtering at
// known positions, wrap and clamp addressing, perspective-correct coordinates.
#include <gtest/gtest.h>

#include "raster_fixture.h"

namespace raster_test {
namespace {

// Copy state: no blending, stage 0 modulating the texture with white.
d3d8raster::DrawState CopyState(int w, int h, const d3d8raster::Texture& tex, DWORD filter,
                                DWORD address = D3DTADDRESS_WRAP) {
  auto st = EngineState(w, h);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
  st.textures[0] = tex;
  st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = filter;
  st.stage[0][D3DTSS_ADDRESSU] = st.stage[0][D3DTSS_ADDRESSV] = address;
  return st;
}

// Per-channel bit widths (a, r, g, b) of the texture formats.
struct FormatBits {
  D3DFORMAT format;
  int a, r, g, b;
};
// clang-format off
constexpr FormatBits kFormats[] = {
    {D3DFMT_A8R8G8B8, 8, 8, 8, 8}, {D3DFMT_X8R8G8B8, 0, 8, 8, 8}, {D3DFMT_R5G6B5, 0, 5, 6, 5},
    {D3DFMT_X1R5G5B5, 0, 5, 5, 5}, {D3DFMT_A1R5G5B5, 1, 5, 5, 5}, {D3DFMT_A4R4G4B4, 4, 4, 4, 4},
    {D3DFMT_X4R4G4B4, 0, 4, 4, 4},
};
// clang-format on

// The 8-bit value of an n-bit channel value (bit replication), and of a missing channel.
int Widen(int v, int bits) {
  if (bits == 0) return 255;
  int out = 0;
  for (int filled = 0; filled < 8; filled += bits) out |= (v << (8 - bits)) >> filled;
  return out & 255;
}

TEST(RasterTexture, TexelExactCopyFromEveryFormat) {
  // Destination pixels (x, y) of an 8 x 8 quad with the engine's -0.5 offset sample the texel
  // centres (x + 0.5) / 8: both filters give the texels themselves.
  for (const FormatBits& f : kFormats) {
    std::vector<D3DCOLOR> argb(64), expected(64);
    for (int i = 0; i < 64; ++i) {
      // Channel values spread over each width, from the texel index.
      const int a = (i * 5 + 3) & ((1 << f.a) - 1), r = (i * 7 + 1) & ((1 << f.r) - 1);
      const int g = (i * 11 + 2) & ((1 << f.g) - 1), b = (i * 13) & ((1 << f.b) - 1);
      expected[i] = (DWORD(Widen(a, f.a)) << 24) | (DWORD(Widen(r, f.r)) << 16) |
                    (DWORD(Widen(g, f.g)) << 8) | DWORD(Widen(b, f.b));
      argb[i] = expected[i];
    }
    TextureData tex(8, 8, f.format, argb);
    for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
      Surface s(10, 10, D3DFMT_A8R8G8B8);
      TexVertex q[4];
      Quad(q, 0.5f, 0.5f, 8.5f, 8.5f, 0xFFFFFFFF);
      d3d8raster::Draw(CopyState(10, 10, tex.texture, filter), s.target, D3DPT_TRIANGLEFAN, 2, q,
                       sizeof(TexVertex), kTexFvf);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(s.At(x + 1, y + 1), expected[y * 8 + x])
              << "format " << f.format << " filter " << filter << " texel " << x << "," << y;
      EXPECT_EQ(s.At(0, 0), 0u);
      EXPECT_EQ(s.At(9, 9), 0u);
    }
  }
}

TEST(RasterTexture, PointAndLinearSamplingAtKnownPositions) {
  // A black and a white texel stretched over 4 pixels: pixel x samples u = (x + 0.5) / 4, i.e.
  // texel position x / 2 - 0.25 from the first centre. Linear weights (0.75, 0.25) give 63.75;
  // wrapping reaches the other texel past each end, clamping repeats the end texel.
  // Rounded filter results may differ by one from the exact product; tolerance 1.
  struct Case {
    DWORD filter, address;
    int expected[4];
  } cases[] = {
      {D3DTEXF_POINT, D3DTADDRESS_WRAP, {0, 0, 255, 255}},
      {D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {64, 64, 191, 191}},
      {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {0, 64, 191, 255}},
  };
  TextureData tex(2, 1, D3DFMT_X8R8G8B8, {0xFF000000, 0xFFFFFFFF});
  for (const Case& c : cases) {
    Surface s(4, 1, D3DFMT_A8R8G8B8);
    TexVertex q[4];
    Quad(q, -0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFF);
    d3d8raster::Draw(CopyState(4, 1, tex.texture, c.filter, c.address), s.target, D3DPT_TRIANGLEFAN,
                     2, q, sizeof(TexVertex), kTexFvf);
    for (int x = 0; x < 4; ++x) {
      const int v = c.expected[x];
      EXPECT_LE(ChannelDistance(s.At(x, 0), 0xFF000000u | (v << 16) | (v << 8) | v), 1)
          << "filter " << c.filter << " address " << c.address << " x " << x << " got " << std::hex
          << s.At(x, 0);
    }
  }
}

TEST(RasterTexture, WrapRepeatsAndClampExtendsBeyondTheTexture) {
  // Four texels 0, 1, 2, 3 (blue value 10 x i), u from 0 to 2 over 8 pixels, point sampling.
  TextureData tex(4, 1, D3DFMT_X8R8G8B8, {0xFF00000A, 0xFF000014, 0xFF00001E, 0xFF000028});
  const int wrap[8] = {10, 20, 30, 40, 10, 20, 30, 40}, clamp[8] = {10, 20, 30, 40, 40, 40, 40, 40};
  for (DWORD address : {DWORD(D3DTADDRESS_WRAP), DWORD(D3DTADDRESS_CLAMP)}) {
    Surface s(8, 1, D3DFMT_A8R8G8B8);
    TexVertex q[4];
    Quad(q, -0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFF, 0, 0, 2, 1);
    d3d8raster::Draw(CopyState(8, 1, tex.texture, D3DTEXF_POINT, address), s.target,
                     D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(static_cast<int>(s.At(x, 0) & 0xff),
                address == D3DTADDRESS_WRAP ? wrap[x] : clamp[x])
          << "address " << address << " x " << x;
  }
}

TEST(RasterTexture, MinificationUsesTheMinFilter) {
  // 8 texels onto 2 pixels: MINFILTER POINT picks single texels although MAGFILTER is LINEAR.
  std::vector<D3DCOLOR> argb;
  for (int i = 0; i < 8; ++i) argb.push_back(0xFF000000 | (i * 30));
  TextureData tex(8, 1, D3DFMT_X8R8G8B8, argb);
  auto st = CopyState(2, 1, tex.texture, D3DTEXF_LINEAR);
  st.stage[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
  Surface s(2, 1, D3DFMT_A8R8G8B8);
  TexVertex q[4];
  Quad(q, -0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFF);
  d3d8raster::Draw(st, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
  // u = 0.25 and 0.75: texels 2 and 6.
  EXPECT_EQ(s.At(0, 0) & 0xff, 60u);
  EXPECT_EQ(s.At(1, 0) & 0xff, 180u);
}

TEST(RasterTexture, TurnedQuadsPickTheirFilterByScale) {
  // A turned quad (the triangle routines, not the rectangle one) drawn with MINFILTER and
  // MAGFILTER apart draws as the filter its scale picks, set on both, draws it.
  std::vector<D3DCOLOR> argb;
  for (int i = 0; i < 16 * 16; ++i) argb.push_back(0xFF000000u | ((i * 97u) & 0xff) << 8 | i);
  TextureData tex(16, 16, D3DFMT_X8R8G8B8, argb);
  struct Scale {
    const char* what;
    float radius;  // of the quad's corners about (32, 32): 4 minifies 16 texels, 28 magnifies
    DWORD minFilter, magFilter, picked;
  };
  const Scale kScales[] = {
      {"minified, point", 4.0f, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT},
      {"minified, linear", 4.0f, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_LINEAR},
      {"magnified, point", 28.0f, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_POINT},
      {"magnified, linear", 28.0f, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
  };
  for (const Scale& sc : kScales) {
    SCOPED_TRACE(sc.what);
    const float c = 32.0f, r = sc.radius;
    const TexVertex q[4] = {{c - 0.3f * r, c - r, 0, 1, 0xFFFFFFFF, 0, 0},
                            {c + r, c - 0.3f * r, 0, 1, 0xFFFFFFFF, 1, 0},
                            {c + 0.3f * r, c + r, 0, 1, 0xFFFFFFFF, 1, 1},
                            {c - r, c + 0.3f * r, 0, 1, 0xFFFFFFFF, 0, 1}};
    const auto draw = [&](DWORD minFilter, DWORD magFilter) {
      auto st = CopyState(64, 64, tex.texture, magFilter, D3DTADDRESS_CLAMP);
      st.stage[0][D3DTSS_MINFILTER] = minFilter;
      Surface s(64, 64, D3DFMT_A8R8G8B8);
      d3d8raster::Draw(st, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
      std::vector<D3DCOLOR> pixels;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pixels.push_back(s.At(x, y));
      return pixels;
    };
    const std::vector<D3DCOLOR> apart = draw(sc.minFilter, sc.magFilter);
    EXPECT_EQ(apart, draw(sc.picked, sc.picked));
    const DWORD other = sc.picked == D3DTEXF_POINT ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    EXPECT_NE(apart, draw(other, other));  // the two filters draw the quad apart
  }
}

TEST(RasterTexture, PerspectiveCorrectCoordinatesMatchTheReference) {
  // A quad receding to the right (rhw 1 on the left, 0.25 on the right) with a 16 x 16
  // checkerboard, linear filtering; compared with the reference within 1 per channel.
  std::vector<D3DCOLOR> argb(256);
  for (int i = 0; i < 256; ++i) argb[i] = ((i / 16 + i % 16) & 1) ? 0xFFF0C020 : 0xFF102080;
  TextureData tex(16, 16, D3DFMT_A8R8G8B8, argb);
  const TexVertex v[4] = {{2, 2, 0, 1.0f, 0xFFFFFFFF, 0, 0},
                          {60, 10, 0, 0.25f, 0xFFFFFFFF, 1, 0},
                          {60, 54, 0, 0.25f, 0xFFFFFFFF, 1, 1},
                          {2, 62, 0, 1.0f, 0xFFFFFFFF, 0, 1}};
  Surface s(64, 64, D3DFMT_A8R8G8B8);
  d3d8raster::Draw(CopyState(64, 64, tex.texture, D3DTEXF_LINEAR), s.target, D3DPT_TRIANGLEFAN, 2,
                   v, sizeof(TexVertex), kTexFvf);
  reference::Picture ref(64, 64, 0);
  reference::State rst;
  const reference::Vertex rv[4] = {ToReference(v[0]), ToReference(v[1]), ToReference(v[2]),
                                   ToReference(v[3])};
  reference::DrawFan(&ref, rst, ReferenceTexture(16, 16, argb, true, false), rv, 4);
  int differing = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      ASSERT_LE(ChannelDistance(s.At(x, y), ref.At(x, y)), 1) << x << "," << y;
      differing += s.At(x, y) != ref.At(x, y);
    }
  EXPECT_LT(differing, 64);
}

}  // namespace
}  // namespace raster_test
