// The specialised span routines against the general routine: the same random quads (sizes,
// positions partly off the target, rotations, wrapped and clamped coordinates) under a table of
// states and formats, drawn once with the specialised routines switched off and once on.
// Identical pixels wherever the general routine is exact; where bilinear filtering rounds, the
// 8-bit weights of the specialised routines may move a filtered channel by one, which
// modulation and blending carry through: tolerance 2 per 8-bit channel (one step of a 5- or
// 6-bit channel on 16-bit targets, up to 9 once widened). The comparison runs on the SSE2
// kernels and on the AVX2 ones where the processor has them, and the two kernel sets must agree
// with each other to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/d3d8/span.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

using StageCase = StageOps;
// The planned forms first, then forms the specialised routines hand to the general one.
// clang-format off
constexpr StageCase kStages[] = {
    {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT},
    {"texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT},
    {"diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {"tfactor colour, diffuse alpha", D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTOP_DISABLE, 0, 0},
    {"constant colour, texture alpha", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0},
    {"stage disabled", D3DTOP_DISABLE, 0, 0, D3DTOP_DISABLE, 0, 0},
    {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0},
    {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
};
// clang-format on

struct BlendCase {
  bool enable;
  DWORD src, dst, op;
};
// clang-format off
constexpr BlendCase kBlends[] = {
    {false, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD},
    {true, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD},
    {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
    {true, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD},
    {true, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
    {true, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD},
    {true, D3DBLEND_SRCALPHASAT, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD},
    {true, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
    {true, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX},
};
// clang-format on

constexpr D3DFORMAT kTexFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                     D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
constexpr D3DFORMAT kTargets[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};

constexpr int kW = 64, kH = 48, kTex = 32;

struct Case {
  std::string what;
  d3d8raster::DrawState state;
  D3DFORMAT target;
  D3DPRIMITIVETYPE type;
  TexVertex v[6];
  bool untextured;  // drawn with the 20-byte vertex format
  bool exact;
};

DWORD RandomColor(std::mt19937& rng) { return static_cast<DWORD>(rng()); }

// A kTex x kTex A8R8G8B8 texture of random texels.
TextureData RandomArgbTexture(std::mt19937& rng) {
  std::vector<D3DCOLOR> argb(kTex * kTex);
  for (D3DCOLOR& c : argb) c = RandomColor(rng);
  return TextureData(kTex, kTex, D3DFMT_A8R8G8B8, argb);
}

// Turns the four corners of a quad by `angle` about (cx, cy).
void TurnAbout(TexVertex* q, double angle, double cx, double cy) {
  for (int i = 0; i < 4; ++i) {
    const double dx = q[i].x - cx, dy = q[i].y - cy;
    q[i].x = static_cast<float>(cx + dx * std::cos(angle) - dy * std::sin(angle));
    q[i].y = static_cast<float>(cy + dx * std::sin(angle) + dy * std::cos(angle));
  }
}

// A quad of one of the game's kinds, or an arbitrary one.
void MakeQuad(std::mt19937& rng, Case* c) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int kind = static_cast<int>(rng() % 4);
  const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
  const int l = static_cast<int>(rng() % 90) - 20, t = static_cast<int>(rng() % 70) - 20;
  const int sl = static_cast<int>(rng() % kTex), st = static_cast<int>(rng() % kTex);
  const DWORD color = rng() % 3 == 0 ? 0xFFFFFFFFu : RandomColor(rng);
  TexVertex* q = c->v;
  if (kind <= 1) {
    // The engine's mapping: texel offset 0.5 (kind 0) or 0 (kind 1: texel centres when
    // unscaled), screen offset -0.5; the source is the destination's size or a random one.
    const float off = kind == 0 ? 0.5f : 0.0f;
    const int sw = rng() % 2 ? w : 1 + static_cast<int>(rng() % 40);
    const int sh = rng() % 2 ? h : 1 + static_cast<int>(rng() % 40);
    Quad(q, l - 0.5f, t - 0.5f, l + w - 0.5f, t + h - 0.5f, color, (sl + off) / kTex,
         (st + off) / kTex, (sl + sw - off) / kTex, (st + sh - off) / kTex);
    c->exact = c->exact || (kind == 1 && sw == w && sh == h && rng() % 4 != 0);
    if (c->exact) return;
  } else {
    Quad(q, static_cast<float>(l + unit(rng)), static_cast<float>(t + unit(rng)),
         static_cast<float>(l + w + unit(rng)), static_cast<float>(t + h + unit(rng)), color,
         static_cast<float>(unit(rng) * 4 - 2), static_cast<float>(unit(rng) * 4 - 2),
         static_cast<float>(unit(rng) * 4 - 2), static_cast<float>(unit(rng) * 4 - 2));
  }
  if (kind == 3 || rng() % 3 == 0) {  // rotated about the centre
    TurnAbout(q, unit(rng) * 6.283185307179586, (q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2);
  }
  if (rng() % 8 == 0) q[2].diffuse = RandomColor(rng);  // Gouraud-shaded colours
  if (rng() % 8 == 0) q[1].rhw = q[2].rhw = 0.5f;       // perspective
}

Case RandomCase(std::mt19937& rng, const d3d8raster::Texture& texture) {
  Case c;
  const StageCase& sc = kStages[rng() % std::size(kStages)];
  const BlendCase& bc = kBlends[rng() % std::size(kBlends)];
  const DWORD filter = rng() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  c.target = kTargets[rng() % std::size(kTargets)];
  auto& s = c.state;
  s = EngineState(kW, kH);
  s.textures[0] = texture;
  s.render[D3DRS_ALPHABLENDENABLE] = bc.enable;
  s.render[D3DRS_SRCBLEND] = bc.src;
  s.render[D3DRS_DESTBLEND] = bc.dst;
  s.render[D3DRS_BLENDOP] = bc.op;
  s.render[D3DRS_TEXTUREFACTOR] = RandomColor(rng);
  s.render[D3DRS_DITHERENABLE] = rng() % 4 == 0;
  if (rng() % 4 == 0) {
    s.render[D3DRS_ALPHATESTENABLE] = TRUE;
    s.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
    s.render[D3DRS_ALPHAREF] = rng() % 256;
  }
  if (rng() % 8 == 0) s.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
  SetStageOps(&s, sc);
  s.stage[0][D3DTSS_MAGFILTER] = s.stage[0][D3DTSS_MINFILTER] = filter;
  s.stage[0][D3DTSS_ADDRESSU] = rng() % 2 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  s.stage[0][D3DTSS_ADDRESSV] = rng() % 2 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  c.exact = filter == D3DTEXF_POINT;
  MakeQuad(rng, &c);
  c.untextured = rng() % 8 == 0;
  c.exact = c.exact || c.untextured;
  const bool unbound = rng() % 10 == 0;  // the stage reads a texture that is not there
  if (unbound) {
    s.textures[0] = d3d8raster::Texture{};
    c.exact = true;
  }
  static constexpr D3DPRIMITIVETYPE kTypes[] = {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLEFAN,
                                                D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLELIST};
  c.type = kTypes[rng() % std::size(kTypes)];
  if (c.type != D3DPT_TRIANGLEFAN) {  // the same rectangle in strip or list order
    const TexVertex f[4] = {c.v[0], c.v[1], c.v[2], c.v[3]};
    if (c.type == D3DPT_TRIANGLESTRIP) {
      c.v[0] = f[0], c.v[1] = f[1], c.v[2] = f[3], c.v[3] = f[2];
    } else {
      c.v[0] = f[0], c.v[1] = f[1], c.v[2] = f[2], c.v[3] = f[0], c.v[4] = f[2], c.v[5] = f[3];
    }
  }
  c.what = std::string(sc.name) + ", blend " + std::to_string(bc.src) + "/" +
           std::to_string(bc.dst) + " op " + std::to_string(bc.op) +
           (filter == D3DTEXF_LINEAR ? ", linear" : ", point") + ", target " +
           std::to_string(c.target) + ", texture " + std::to_string(texture.format) + ", type " +
           std::to_string(c.type) + (unbound ? ", no texture bound" : "");
  return c;
}

// Draws the case into a fresh target filled with a fixed pattern.
Surface Render(const Case& c, bool fast) {
  Surface s(kW, kH, c.target);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      d3d8raster::PackColor(c.target,
                            0x01000000u * ((x * 7 + y * 13) & 255) + 0x10305u * (x ^ y) * 3,
                            s.PixelAddress(x, y));
  d3d8raster::detail::SetFastPaths(fast);
  if (c.untextured) {
    ShapeVertex sv[6];
    for (int i = 0; i < 6; ++i) sv[i] = {c.v[i].x, c.v[i].y, c.v[i].z, c.v[i].rhw, c.v[i].diffuse};
    d3d8raster::Draw(c.state, s.target, c.type, 2, sv, sizeof(ShapeVertex), kShapeFvf);
  } else {
    d3d8raster::Draw(c.state, s.target, c.type, 2, c.v, sizeof(TexVertex), kTexFvf);
  }
  d3d8raster::detail::SetFastPaths(true);
  return s;
}

// Runs once with the AVX2 kernels (where the CPU has them) and once on the SSE2 baseline.
class RasterFastSimd : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { d3d8raster::detail::SetAvx2Allowed(GetParam()); }
  void TearDown() override { d3d8raster::detail::SetAvx2Allowed(true); }
};

TEST_P(RasterFastSimd, SpecialisedRoutinesMatchTheGeneralRoutine) {
  std::mt19937 rng(20260314);
  std::vector<TextureData> textures;
  for (D3DFORMAT f : kTexFormats) {
    std::vector<D3DCOLOR> argb(kTex * kTex);
    for (D3DCOLOR& c : argb) c = RandomColor(rng);
    textures.emplace_back(kTex, kTex, f, argb);
  }
  int drawn = 0, inexact = 0;
  for (int i = 0; i < 3000; ++i) {
    const Case c = RandomCase(rng, textures[rng() % textures.size()].texture);
    const bool linear16 = d3d8raster::BytesPerPixel(c.target) == 2;
    const int tolerance = c.exact ? 0 : (linear16 ? 9 : 2);
    Surface general = Render(c, false), fast = Render(c, true);
    // A filtered alpha one off its reference flips the alpha test of that pixel: such flips
    // are allowed on a few pixels.
    const bool flips = !c.exact && c.state.render[D3DRS_ALPHATESTENABLE];
    int worst = 0, changed = 0, flipped = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int d = ChannelDistance(general.At(x, y), fast.At(x, y));
        if (flips && d > tolerance) {
          ++flipped;
          continue;
        }
        worst = std::max(worst, d);
        changed += d != 0;
      }
    inexact += changed > 0;
    ASSERT_LE(worst, tolerance) << "case " << i << ": " << c.what;
    ASSERT_LE(flipped, kW * kH / 50) << "case " << i << ": " << c.what;
    drawn += general.memory != Surface(kW, kH, c.target).memory;
  }
  // The table must reach the target often, and rounding differences must stay rare.
  EXPECT_GT(drawn, 2000);
  EXPECT_LT(inexact, 600);
}

INSTANTIATE_TEST_SUITE_P(Kernels, RasterFastSimd, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Avx2WhereAvailable" : "Sse2");
                         });

// The AVX2 kernels compute the same integers as the SSE2 baseline, filtering included: the two
// agree to the bit on every case of the table.
TEST(RasterFast, Avx2AndSse2KernelsGiveIdenticalPixels) {
  std::mt19937 rng(99);
  std::vector<TextureData> textures;
  for (D3DFORMAT f : kTexFormats) {
    std::vector<D3DCOLOR> argb(kTex * kTex);
    for (D3DCOLOR& c : argb) c = RandomColor(rng);
    textures.emplace_back(kTex, kTex, f, argb);
  }
  for (int i = 0; i < 1500; ++i) {
    const Case c = RandomCase(rng, textures[rng() % textures.size()].texture);
    d3d8raster::detail::SetAvx2Allowed(false);
    const Surface sse2 = Render(c, true);
    d3d8raster::detail::SetAvx2Allowed(true);
    const Surface avx2 = Render(c, true);
    ASSERT_TRUE(sse2.memory == avx2.memory) << "case " << i << ": " << c.what;
  }
}

// The rectangle routine takes what looks like an axis-aligned quad; near misses and clipped
// ones must come out as the general routine draws them (point sampling: to the bit).
TEST(RasterFast, NearRectanglesAreDrawnAsTheGeneralRoutineDrawsThem) {
  std::mt19937 rng(11);
  std::vector<D3DCOLOR> argb(16 * 16);
  for (D3DCOLOR& c : argb) c = RandomColor(rng);
  TextureData tex(16, 16, D3DFMT_A8R8G8B8, argb);
  struct Shape {
    const char* name;
    float l, t, r, b, u0, v0, u1, v1;
    double angle;
    D3DVIEWPORT8 viewport;
  } shapes[] = {
      {"engine quad", 5.5f, 4.5f, 25.5f, 18.5f, 0.1f, 0.2f, 0.8f, 0.9f, 0, {0, 0, kW, kH, 0, 1}},
      {"rotated by 1e-5",
       5.5f,
       4.5f,
       25.5f,
       18.5f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       1e-5,
       {0, 0, kW, kH, 0, 1}},
      {"rotated by 0.002",
       5.5f,
       4.5f,
       25.5f,
       18.5f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       0.002,
       {0, 0, kW, kH, 0, 1}},
      {"mirrored texture",
       5.5f,
       4.5f,
       25.5f,
       18.5f,
       0.8f,
       0.9f,
       0.1f,
       0.2f,
       0,
       {0, 0, kW, kH, 0, 1}},
      {"mirrored corners",
       25.5f,
       4.5f,
       5.5f,
       18.5f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       0,
       {0, 0, kW, kH, 0, 1}},
      {"upside down", 5.5f, 18.5f, 25.5f, 4.5f, 0.1f, 0.2f, 0.8f, 0.9f, 0, {0, 0, kW, kH, 0, 1}},
      {"sub-pixel offset",
       5.8f,
       4.3f,
       25.8f,
       18.3f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       0,
       {0, 0, kW, kH, 0, 1}},
      {"below the snapping grid",
       5.5f + 1.0f / 1024,
       4.5f,
       25.5f + 1.0f / 1024,
       18.5f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       0,
       {0, 0, kW, kH, 0, 1}},
      {"a pixel centre on the edges",
       5.0f,
       4.0f,
       25.0f,
       18.0f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       0,
       {0, 0, kW, kH, 0, 1}},
      {"clipped by the viewport",
       5.5f,
       4.5f,
       25.5f,
       18.5f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       0,
       {9, 7, 10, 6, 0, 1}},
      {"clipped by the target",
       -6.5f,
       30.5f,
       14.5f,
       60.5f,
       0.1f,
       0.2f,
       0.8f,
       0.9f,
       0,
       {0, 0, kW, kH, 0, 1}},
  };
  for (bool avx2 : {true, false})
    for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)})
      for (const Shape& sh : shapes) {
        d3d8raster::detail::SetAvx2Allowed(avx2);
        Case c;
        c.state = EngineState(kW, kH);
        c.state.textures[0] = tex.texture;
        c.state.viewport = sh.viewport;
        c.state.stage[0][D3DTSS_MAGFILTER] = c.state.stage[0][D3DTSS_MINFILTER] = filter;
        c.target = D3DFMT_A8R8G8B8;
        c.type = D3DPT_TRIANGLEFAN;
        c.untextured = false;
        Quad(c.v, sh.l, sh.t, sh.r, sh.b, 0xC0FFE0A0, sh.u0, sh.v0, sh.u1, sh.v1);
        if (sh.angle != 0)
          TurnAbout(c.v, sh.angle, (c.v[0].x + c.v[2].x) / 2, (c.v[0].y + c.v[2].y) / 2);
        Surface general = Render(c, false), fast = Render(c, true);
        int worst = 0, drawn = 0;
        Surface blank = Render(Case{c.what, c.state, c.target, c.type, {}, false, false}, false);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            worst = std::max(worst, ChannelDistance(general.At(x, y), fast.At(x, y)));
            drawn += general.At(x, y) != blank.At(x, y);
          }
        EXPECT_LE(worst, filter == D3DTEXF_POINT ? 0 : 2)
            << sh.name << (avx2 ? ", avx2" : ", sse2");
        EXPECT_GT(drawn, 0) << sh.name;
      }
  d3d8raster::detail::SetAvx2Allowed(true);
}

// Texel-centre quads with linear filtering reduce to a copy: every format, both mappings of a
// whole texture, no rounding at all.
TEST(RasterFast, UnscaledTexelCentreQuadIsACopy) {
  std::mt19937 rng(7);
  for (D3DFORMAT f : kTexFormats) {
    std::vector<D3DCOLOR> argb(kTex * kTex);
    for (D3DCOLOR& c : argb) c = RandomColor(rng);
    TextureData tex(kTex, kTex, f, argb);
    auto st = EngineState(kW, kH);
    st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
    st.textures[0] = tex.texture;
    st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
    Surface s(kW, kH, D3DFMT_A8R8G8B8);
    TexVertex q[4];
    Quad(q, 9.5f, 4.5f, 9.5f + kTex, 4.5f + kTex, 0xFFFFFFFF);
    d3d8raster::Draw(st, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
    for (int y = 0; y < kTex; ++y)
      for (int x = 0; x < kTex; ++x)
        ASSERT_EQ(s.At(10 + x, 5 + y),
                  d3d8raster::UnpackColor(f, tex.memory.data() + y * tex.texture.pitch +
                                                 x * d3d8raster::BytesPerPixel(f)))
            << "format " << f << " texel " << x << "," << y;
  }
}

// X8R8G8B8 targets are read as opaque and stored with an opaque top byte, whatever the top byte
// held before (the blends may take the row's own bytes on the way): every blend the routines
// plan and the general one, with and without the alpha test, on both kernel sets, byte for byte
// as the general routine stores them. Rows of 37 pixels leave a partial step at the end.
TEST(RasterFast, XrgbTargetsAreStoredOpaqueAsTheGeneralRoutineStoresThem) {
  std::mt19937 rng(31);
  std::vector<D3DCOLOR> argb(kTex * kTex);
  for (D3DCOLOR& c : argb) c = RandomColor(rng);
  TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  std::vector<BYTE> before(static_cast<size_t>(kW * 4 + 8) * kH);
  for (BYTE& b : before) b = static_cast<BYTE>(rng());
  for (const BlendCase& bc : kBlends)
    for (const bool alphaTest : {false, true})
      for (const bool avx2 : {true, false})
        for (const double angle : {0.0, 0.4}) {
          auto st = EngineState(kW, kH);
          st.textures[0] = tex.texture;
          st.render[D3DRS_ALPHABLENDENABLE] = bc.enable;
          st.render[D3DRS_SRCBLEND] = bc.src;
          st.render[D3DRS_DESTBLEND] = bc.dst;
          st.render[D3DRS_BLENDOP] = bc.op;
          st.render[D3DRS_ALPHATESTENABLE] = alphaTest;
          st.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
          st.render[D3DRS_ALPHAREF] = 0x60;
          st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
          TexVertex q[4];
          Quad(q, 2.5f, 3.5f, 39.5f, 40.5f, 0xC0FF8040u, 0, 0, 1, 1);
          // Turned, its rows go through the routines of other primitives.
          TurnAbout(q, angle, 21.0, 22.0);
          Surface out[2] = {Surface(kW, kH, D3DFMT_X8R8G8B8), Surface(kW, kH, D3DFMT_X8R8G8B8)};
          d3d8raster::detail::SetAvx2Allowed(avx2);
          for (int fast = 0; fast < 2; ++fast) {
            ASSERT_EQ(out[fast].memory.size(), before.size());
            out[fast].memory = before;
            out[fast].target.bits = out[fast].memory.data();
            d3d8raster::detail::SetFastPaths(fast == 1);
            d3d8raster::Draw(st, out[fast].target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex),
                             kTexFvf);
          }
          d3d8raster::detail::SetFastPaths(true);
          d3d8raster::detail::SetAvx2Allowed(true);
          const std::string what = "blend " + std::to_string(bc.src) + "/" +
                                   std::to_string(bc.dst) + " op " + std::to_string(bc.op) +
                                   (alphaTest ? ", alpha test" : "") +
                                   (avx2 ? ", avx2" : ", sse2") + (angle != 0.0 ? ", turned" : "");
          EXPECT_NE(out[0].memory, before) << what;
          EXPECT_EQ(out[1].memory, out[0].memory) << what;
          if (!alphaTest) {
            EXPECT_EQ(out[1].PixelAddress(20, 20)[3], 0xff) << what;
          }
        }
}

// Filtered samples along rows as wide as a screen, at texel coordinates far from the origin and
// with steps that shrink and stretch the texture: the specialised routines step the positions
// along each row, and must not drift from the general routine's per-pixel evaluation.
TEST(RasterFast, LongFilteredRowsStayWithTheGeneralRoutine) {
  constexpr int kWide = 640, kRows = 8;
  std::mt19937 rng(5);
  const TextureData tex = RandomArgbTexture(rng);
  struct Row {
    const char* name;
    float u0, u1, v0, v1;
    double angle;
  } rows[] = {
      {"stretched", 0.03f, 0.41f, 0.2f, 0.3f, 0.004},
      {"shrunk", -3.1f, 17.9f, 0.6f, -1.4f, -0.003},
      {"far from the origin", 4099.02f, 4104.7f, -2051.3f, -2050.9f, 0.002},
      {"steep", 0.0f, 1.0f, 0.0f, 40.0f, 0.01},
  };
  for (bool avx2 : {true, false})
    for (const Row& r : rows) {
      d3d8raster::detail::SetAvx2Allowed(avx2);
      auto state = EngineState(kWide, kRows);
      state.textures[0] = tex.texture;
      state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
      state.stage[0][D3DTSS_ADDRESSU] = state.stage[0][D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
      TexVertex q[4];
      Quad(q, -4.5f, -0.5f, kWide + 4.5f, kRows + 0.5f, 0xFFFFFFFF, r.u0, r.v0, r.u1, r.v1);
      TurnAbout(q, r.angle, kWide / 2.0, kRows / 2.0);
      auto render = [&](bool fast) {
        Surface s(kWide, kRows, D3DFMT_A8R8G8B8);
        d3d8raster::detail::SetFastPaths(fast);
        d3d8raster::Draw(state, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
        d3d8raster::detail::SetFastPaths(true);
        return s;
      };
      Surface general = render(false), fast = render(true);
      int worst = 0, drawn = 0;
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWide; ++x) {
          worst = std::max(worst, ChannelDistance(general.At(x, y), fast.At(x, y)));
          drawn += general.At(x, y) != 0;
        }
      EXPECT_LE(worst, 2) << r.name << (avx2 ? ", avx2" : ", sse2");
      EXPECT_GT(drawn, kWide * kRows / 2) << r.name;
    }
  d3d8raster::detail::SetAvx2Allowed(true);
}

// The fourth byte of X8R8G8B8 texels holds anything (here random bytes): every filtered fetch
// reads those texels as opaque, as the general routine does, so alpha blending sees no
// difference. Rectangles near one to one (filtered down first), magnified ones (filtered
// across and kept), turned quads and point samples, on both kernel sets.
TEST(RasterFast, UndefinedByteOfX8R8G8B8TexelsIsReadAsOpaque) {
  std::mt19937 rng(11);
  std::vector<D3DCOLOR> argb(kTex * kTex);
  TextureData tex(kTex, kTex, D3DFMT_X8R8G8B8, argb);
  for (BYTE& b : tex.memory) b = static_cast<BYTE>(rng());
  struct Shape {
    const char* name;
    float l, t, r, b, u0, v0, u1, v1;
    double angle;
    DWORD filter;
  } shapes[] = {
      {"near one to one", 2.5f, 1.5f, 34.5f, 31.5f, 0.02f, 0.03f, 0.98f, 0.97f, 0.0,
       D3DTEXF_LINEAR},
      {"magnified", 1.5f, 0.5f, 62.5f, 47.5f, 0.1f, 0.05f, 0.6f, 0.45f, 0.0, D3DTEXF_LINEAR},
      {"turned", 12.0f, 6.0f, 50.0f, 42.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.6, D3DTEXF_LINEAR},
      {"point", 2.5f, 1.5f, 60.5f, 45.5f, 0.1f, 0.05f, 0.95f, 0.9f, 0.0, D3DTEXF_POINT},
  };
  for (bool avx2 : {true, false})
    for (const Shape& sh : shapes) {
      d3d8raster::detail::SetAvx2Allowed(avx2);
      auto state = EngineState(kW, kH);
      state.textures[0] = tex.texture;
      state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = sh.filter;
      TexVertex q[4];
      Quad(q, sh.l, sh.t, sh.r, sh.b, 0xC0FFFFFF, sh.u0, sh.v0, sh.u1, sh.v1);
      TurnAbout(q, sh.angle, (sh.l + sh.r) / 2.0, (sh.t + sh.b) / 2.0);
      auto render = [&](bool fast) {
        Surface s(kW, kH, D3DFMT_A8R8G8B8);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            d3d8raster::PackColor(D3DFMT_A8R8G8B8, 0xFF000000u | (0x10305u * (x ^ y) * 3),
                                  s.PixelAddress(x, y));
        d3d8raster::detail::SetFastPaths(fast);
        d3d8raster::Draw(state, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
        d3d8raster::detail::SetFastPaths(true);
        return s;
      };
      Surface general = render(false), fast = render(true);
      int worst = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          worst = std::max(worst, ChannelDistance(general.At(x, y), fast.At(x, y)));
      EXPECT_LE(worst, 2) << sh.name << (avx2 ? ", avx2" : ", sse2");
    }
  d3d8raster::detail::SetAvx2Allowed(true);
}

// Turned rows longer than one shading chunk into a 16-bit target, under each planned blend:
// the one-pass AVX2 rows start their walk again at every chunk as the SSE2 kernels do, so the
// two agree to the bit, and both stay with the general routine.
TEST(RasterFast, LongTurnedRowsIntoR5G6B5AgreeAcrossKernels) {
  constexpr int kWide = 300, kRows = 12;
  std::mt19937 rng(11);
  const TextureData tex = RandomArgbTexture(rng);
  const struct {
    const char* name;
    bool enable;
    D3DBLEND src, dst;
  } blends[] = {
      {"replace", false, D3DBLEND_ONE, D3DBLEND_ZERO},
      {"alpha", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {"add", true, D3DBLEND_ONE, D3DBLEND_ONE},
      {"alpha add", true, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
  };
  // Right ends for rows whose lengths end on a whole step or not, at 8 or 16 pixels a step.
  for (float right : {kWide - 40.5f, kWide - 32.5f, kWide - 34.2f})
    for (const auto& b : blends)
      for (DWORD filter : {D3DTEXF_LINEAR, D3DTEXF_POINT}) {
        auto state = EngineState(kWide, kRows);
        state.textures[0] = tex.texture;
        state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = filter;
        state.render[D3DRS_ALPHABLENDENABLE] = b.enable;
        state.render[D3DRS_SRCBLEND] = b.src;
        state.render[D3DRS_DESTBLEND] = b.dst;
        TexVertex q[4];
        // A slightly turned band with a colour to modulate, rows of 250-odd pixels from x = 3.
        Quad(q, 3.5f, -0.5f, right, kRows + 0.5f, 0xC080A0FFu, 0.1f, 0.2f, 3.7f, 0.6f);
        TurnAbout(q, 0.012, kWide / 2.0, kRows / 2.0);
        auto render = [&](bool fast, bool avx2) {
          Surface s(kWide, kRows, D3DFMT_R5G6B5, 0xFF3C6E91u);
          d3d8raster::detail::SetAvx2Allowed(avx2);
          d3d8raster::detail::SetFastPaths(fast);
          d3d8raster::Draw(state, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
          d3d8raster::detail::SetFastPaths(true);
          d3d8raster::detail::SetAvx2Allowed(true);
          return s;
        };
        Surface general = render(false, true), sse2 = render(true, false),
                avx2 = render(true, true);
        const std::string what = std::string(b.name) + (filter == D3DTEXF_POINT ? ", point" : "") +
                                 ", right end " + std::to_string(right);
        EXPECT_TRUE(avx2.memory == sse2.memory) << what;
        int worst = 0, drawn = 0;
        for (int y = 0; y < kRows; ++y)
          for (int x = 0; x < kWide; ++x) {
            worst = std::max(worst, ChannelDistance(general.At(x, y), avx2.At(x, y)));
            drawn += general.At(x, y) != 0xFF3C6E91u;
          }
        EXPECT_LE(worst, filter == D3DTEXF_POINT ? 0 : 9) << what;
        EXPECT_GT(drawn, kWide * kRows / 2) << what;
      }
}

// Two triangles of one draw have their rows walked together on the AVX2 kernels. Pairs the
// random quads never make must still be drawn as one triangle after the other: triangles that
// overlap (the second blends over the first), lie apart, cross as a bow tie, differ in colour
// under flat shading (no shared constant), a sliver turned by a hair, and a turned quad clipped
// on every side. Bit for bit the SSE2 kernels' pixels, near the general routine's.
// The stage constant against its definition: per channel, Mul(d, t) = (d t + 127) / 255 of the
// diffuse byte and the factor's, each 255 where its group (colour, alpha) does not read it;
// worked out at each call or, where no group multiplies, from what the plan picks.
TEST(RasterFast, StageConstantIsTheProductOfWhatEachGroupReads) {
  const uint32_t values[] = {0x00000000u, 0xffffffffu, 0xc0204080u, 0x40808080u, 0x7f01fe80u};
  for (int flags = 0; flags < 16; ++flags)
    for (uint32_t diffuse : values)
      for (uint32_t factor : values) {
        d3d8raster::detail::Pipeline p{};
        const bool d[2] = {(flags & 1) != 0, (flags & 2) != 0};
        const bool t[2] = {(flags & 4) != 0, (flags & 8) != 0};
        for (int g = 0; g < 2; ++g) {
          p.fast.kDiffuse[g] = d[g];
          p.fast.kTfactor[g] = t[g];
        }
        using d3d8raster::detail::kA, d3d8raster::detail::kR, d3d8raster::detail::kG,
            d3d8raster::detail::kB;
        p.tfactor.c[kA] = static_cast<int>(factor >> 24);
        p.tfactor.c[kR] = static_cast<int>((factor >> 16) & 0xff);
        p.tfactor.c[kG] = static_cast<int>((factor >> 8) & 0xff);
        p.tfactor.c[kB] = static_cast<int>(factor & 0xff);
        uint32_t want = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const int g = shift == 24 ? 1 : 0;
          const uint32_t a = d[g] ? (diffuse >> shift) & 0xff : 255;
          const uint32_t b = t[g] ? (factor >> shift) & 0xff : 255;
          want |= ((a * b + 127) / 255) << shift;
        }
        EXPECT_EQ(d3d8raster::detail::StageConstant(p, diffuse), want)
            << std::hex << "flags " << flags << " diffuse " << diffuse << " factor " << factor;
        // The same once the pipeline's plan has worked out what it picks from where.
        d3d8raster::detail::PlanStageConstant(&p);
        EXPECT_EQ(p.fast.kPicks, !(d[0] && t[0]) && !(d[1] && t[1])) << "flags " << flags;
        EXPECT_EQ(d3d8raster::detail::StageConstant(p, diffuse), want)
            << std::hex << "planned, flags " << flags << " diffuse " << diffuse << " factor "
            << factor;
      }
}

// The constant diffuse colour of a primitive is read as the general routine reads a channel
// (ToChannel): rounded, saturated, NaN and anything not above zero as 0; planes with a slope
// other than zero (NaN included, -0 not) are not constant.
TEST(RasterFast, ConstantDiffuseReadsChannelsAsTheGeneralRoutine) {
  using d3d8raster::detail::Interp, d3d8raster::detail::ToChannel;
  const double nan = std::nan(""), inf = INFINITY;
  const double values[] = {-1.0,  -0.0,   0.0,   1e-300, 0.49,  0.5, 1.0,  127.5, 254.49,
                           254.5, 254.99, 255.0, 255.7,  1e300, inf, -inf, nan};
  constexpr int kCount = sizeof values / sizeof values[0];
  for (bool flat : {false, true})
    for (int i = 0; i < kCount; ++i) {
      // Each channel a different value: r, g, b, a from i on.
      double v[4];
      for (int c = 0; c < 4; ++c) v[c] = values[(i + 5 * c) % kCount];
      Interp in{};
      in.flat = flat;
      for (int c = 0; c < 4; ++c) {
        (flat ? in.flatDiffuse[c] : in.diffuse[c].c) = v[c];
        in.diffuse[c].a = c == 1 ? -0.0 : 0.0;
      }
      using d3d8raster::detail::kA, d3d8raster::detail::kR, d3d8raster::detail::kG,
          d3d8raster::detail::kB;
      const uint32_t want = static_cast<uint32_t>(ToChannel(v[kA])) << 24 |
                            static_cast<uint32_t>(ToChannel(v[kR])) << 16 |
                            static_cast<uint32_t>(ToChannel(v[kG])) << 8 |
                            static_cast<uint32_t>(ToChannel(v[kB]));
      uint32_t got = 0;
      EXPECT_TRUE(d3d8raster::detail::ConstantDiffuse(in, &got)) << i;
      EXPECT_EQ(got, want) << std::hex << "flat " << flat << " case " << i;
    }
  // A slope anywhere makes the colour vary, unless the colours are flat.
  for (double slope : {1e-300, -1.0, nan})
    for (int c = 0; c < 4; ++c)
      for (bool onB : {false, true})
        for (bool flat : {false, true}) {
          Interp in{};
          in.flat = flat;
          (onB ? in.diffuse[c].b : in.diffuse[c].a) = slope;
          uint32_t got = 0;
          EXPECT_EQ(d3d8raster::detail::ConstantDiffuse(in, &got), flat)
              << "slope " << slope << " channel " << c << " b " << onB;
        }
}

TEST(RasterFast, TrianglePairsWalkedTogetherDrawAsOneAfterTheOther) {
  std::mt19937 rng(5);
  const TextureData tex = RandomArgbTexture(rng);
  struct Pair {
    const char* name;
    D3DPRIMITIVETYPE type;
    float xy[6][2];
    double angle;  // the six corners turned about the target's centre
    bool flat;
  };
  // clang-format off
  const Pair pairs[] = {
      {"overlapping", D3DPT_TRIANGLELIST, {{4, 3}, {50, 8}, {10, 40}, {6, 5}, {58, 30}, {30, 44}}, 0.3, false},
      {"apart", D3DPT_TRIANGLELIST, {{2, 2}, {30, 4}, {8, 30}, {36, 20}, {62, 26}, {44, 46}}, 0.2, false},
      {"bow tie", D3DPT_TRIANGLEFAN, {{4, 4}, {60, 40}, {60, 4}, {4, 40}, {0, 0}, {0, 0}}, 0.1, true},
      {"flat, two colours", D3DPT_TRIANGLEFAN, {{8, 6}, {56, 6}, {56, 42}, {8, 42}, {0, 0}, {0, 0}}, 0.5, true},
      {"sliver turned by a hair", D3DPT_TRIANGLEFAN, {{1.3f, 20}, {62.6f, 20}, {62.6f, 23.2f}, {1.3f, 23.2f}, {0, 0}, {0, 0}}, 0.004, false},
      {"clipped on every side", D3DPT_TRIANGLEFAN, {{-20, -20}, {84, -20}, {84, 68}, {-20, 68}, {0, 0}, {0, 0}}, 0.35, false},
  };
  // clang-format on
  for (const Pair& pr : pairs)
    for (D3DFORMAT target : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
      auto state = EngineState(kW, kH);
      state.textures[0] = tex.texture;
      state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
      state.render[D3DRS_ALPHABLENDENABLE] = TRUE;
      state.render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
      state.render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
      if (pr.flat) state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
      TexVertex v[6];
      for (int i = 0; i < 6; ++i) {
        const double dx = pr.xy[i][0] - kW / 2.0, dy = pr.xy[i][1] - kH / 2.0;
        const float x =
            static_cast<float>(kW / 2.0 + dx * std::cos(pr.angle) - dy * std::sin(pr.angle));
        const float y =
            static_cast<float>(kH / 2.0 + dx * std::sin(pr.angle) + dy * std::cos(pr.angle));
        v[i] = {x,
                y,
                0,
                1,
                i == 1 || !pr.flat ? 0xC0A0FFE0u : 0x8040FF20u,
                pr.xy[i][0] / 40.0f,
                pr.xy[i][1] / 30.0f};
      }
      auto render = [&](bool fast, bool avx2) {
        Surface s(kW, kH, target, 0xFF3C6E91u);
        d3d8raster::detail::SetAvx2Allowed(avx2);
        d3d8raster::detail::SetFastPaths(fast);
        d3d8raster::Draw(state, s.target, pr.type, 2, v, sizeof(TexVertex), kTexFvf);
        d3d8raster::detail::SetFastPaths(true);
        d3d8raster::detail::SetAvx2Allowed(true);
        return s;
      };
      Surface general = render(false, true), sse2 = render(true, false), avx2 = render(true, true);
      const std::string what = std::string(pr.name) + ", target " + std::to_string(target);
      EXPECT_TRUE(avx2.memory == sse2.memory) << what;
      int worst = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          worst = std::max(worst, ChannelDistance(general.At(x, y), avx2.At(x, y)));
      EXPECT_LE(worst, target == D3DFMT_R5G6B5 ? 9 : 2) << what;
      EXPECT_TRUE(general.memory != Surface(kW, kH, target, 0xFF3C6E91u).memory) << what;
    }
}

}  // namespace
}  // namespace raster_test
