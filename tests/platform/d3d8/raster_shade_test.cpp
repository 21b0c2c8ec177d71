// Fragment colour: texture-stage operations, alpha test, blend factors and operations.
// Expected values are worked out by hand from the channel values in the comments.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/d3d8/span.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

// Draws a 4 x 4 quad of one colour (optionally textured with one texel) and returns pixel (1, 1).
D3DCOLOR Shade(const d3d8raster::DrawState& st, D3DCOLOR diffuse, D3DCOLOR dest,
               D3DFORMAT target = D3DFMT_A8R8G8B8) {
  Surface s(4, 4, target, dest);
  TexVertex q[4];
  Quad(q, -0.5f, -0.5f, 3.5f, 3.5f, diffuse);
  d3d8raster::Draw(st, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, y), s.At(1, 1)) << "uniform quad";
  return s.At(1, 1);
}

// T = texel (a 80, r FF, g 80, b 40), D = diffuse (a C0, r 20, g 40, b 80),
// F = texture factor (a 40, r 80, g 80, b 80).
constexpr D3DCOLOR kT = 0x80FF8040, kD = 0xC0204080, kF = 0x40808080;

// Stage 0 with the given operations and arguments, texture factor F, no blending, no texture.
d3d8raster::DrawState StageState(DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp,
                                 DWORD alphaArg1, DWORD alphaArg2) {
  auto st = EngineState(4, 4);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
  st.render[D3DRS_TEXTUREFACTOR] = kF;
  DWORD* ts = st.stage[0];
  ts[D3DTSS_COLOROP] = colorOp;
  ts[D3DTSS_COLORARG1] = colorArg1;
  ts[D3DTSS_COLORARG2] = colorArg2;
  ts[D3DTSS_ALPHAOP] = alphaOp;
  ts[D3DTSS_ALPHAARG1] = alphaArg1;
  ts[D3DTSS_ALPHAARG2] = alphaArg2;
  return st;
}

TEST(RasterShade, StageOperations) {
  TextureData tex(1, 1, D3DFMT_A8R8G8B8, {kT});
  struct Case {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    bool bound;
    D3DCOLOR expected;
  } cases[] = {
      // r 255*32/255 = 32; g 128*64/255 = 32.1; b 64*128/255 = 32.1; a 128*192/255 = 96.4
      {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_CURRENT, true, 0x60202020},
      {"selectarg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, true, kT},
      {"selectarg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2,
       D3DTA_TEXTURE, D3DTA_DIFFUSE, true, kD},
      // doubled: r 64, g 64.25, b 64.25, a 192.75
      {"modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE2X,
       D3DTA_TEXTURE, D3DTA_CURRENT, true, 0xC1404040},
      // r 255+32 saturates, g 128+64, b 64+128, a 128+192 saturates
      {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT,
       true, 0xFFFFC0C0},
      // r 255-32, g 128-64, b 64-128 -> 0, a 128-192 -> 0
      {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SUBTRACT, D3DTA_TEXTURE,
       D3DTA_CURRENT, true, 0x00DF4000},
      // r 255+32-128, g 128+64-128, b 64+128-128; alpha selects T
      {"addsigned", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, true, 0x809F4040},
      // F x D: r 128*32/255 = 16.06, g 32.1, b 64.25, a 64*192/255 = 48.2
      {"tfactor", D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TFACTOR,
       D3DTA_DIFFUSE, true, 0x30102040},
      {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, true, 0x7F007FBF},
      {"alphareplicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_CURRENT,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, true, 0x80808080},
      {"disabled stage 0 passes diffuse", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, true, kD},
      {"unbound texture passes the diffuse colour", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, false, kD},
      // D blended by T's alpha (128): r (255*128 + 32*127)/255 = 143.9, g (128*128 + 64*127)/255
      // = 96.1,
      // b (64*128 + 128*127)/255 = 95.9
      {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, 0xC0906060},
      // r 4*255*32/255 = 128, g and b 4*128*64/255 = 128.5 -> 129; alpha T
      {"modulate4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, true, 0x80808181},
      // x1 + x2 - x1 x2: r 255, g 128+64-32, b 64+128-32; alpha D
      {"addsmooth", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2,
       D3DTA_TEXTURE, D3DTA_CURRENT, true, 0xC0FFA0A0},
      // T and F by D's alpha (192): r (255*192 + 128*63)/255 = 223.6, g 128, b (64*192 +
      // 128*63)/255 = 79.8
      {"blenddiffusealpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, true, 0x80E08050},
      // T and D by F's alpha (64): r (255*64 + 32*191)/255 = 88.0, g 80.1, b 111.9
      {"blendfactoralpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2,
       D3DTA_TEXTURE, D3DTA_DIFFUSE, true, 0xC0585070},
      // T + T's alpha x D: r saturates, g 128 + 32.1, b 64 + 64.3
      {"modulatealpha_addcolor", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, 0x80FFA080},
      // argument 0 (CURRENT = D) between T and F: r (32*255 + 223*128)/255 = 143.9, g 128, b
      // (128*64 + 127*128)/255 = 95.9
      {"lerp", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTA_TFACTOR, true, 0x80908060},
  };
  for (const Case& c : cases) {
    auto st = StageState(c.colorOp, c.colorArg1, c.colorArg2, c.alphaOp, c.alphaArg1, c.alphaArg2);
    if (c.bound) st.textures[0] = tex.texture;
    EXPECT_EQ(Shade(st, kD, 0), c.expected) << c.name;
  }
}

// A colour or alpha operation that reads the texture of a stage without one passes the current
// value through (at stage 0 the diffuse colour); the other half of the stage still runs. Drawn
// by the general routine and by the specialised ones on both kernel sets.
TEST(RasterShade, OperationReadingAnUnboundTexturePassesTheCurrentValue) {
  struct Case {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    D3DCOLOR diffuse, expected;
  } cases[] = {
      {"selectarg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, 0, 0x00BF4000, 0x00BF4000},
      {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       kD, kD},
      {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TFACTOR, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, kD, kD},
      {"complemented texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0,
       D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, kD, kD},
      // colour F alone; alpha passes D's
      {"colour without texture", D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, 0, kD, 0xC0808080},
      // colour passes D's; alpha F x D: 64*192/255 = 48.2
      {"alpha without texture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE,
       D3DTA_TFACTOR, D3DTA_DIFFUSE, kD, 0x30204080},
  };
  for (bool avx2 : {true, false})
    for (bool fast : {true, false}) {
      d3d8raster::detail::SetAvx2Allowed(avx2);
      d3d8raster::detail::SetFastPaths(fast);
      for (const Case& c : cases) {
        const auto st =
            StageState(c.colorOp, c.colorArg1, c.colorArg2, c.alphaOp, c.alphaArg1, c.alphaArg2);
        EXPECT_EQ(Shade(st, c.diffuse, 0), c.expected)
            << c.name << (fast ? ", fast" : ", general") << (avx2 ? ", avx2" : ", sse2");
      }
      // A second stage without a texture passes the first stage's result.
      auto two = EngineState(4, 4);
      two.render[D3DRS_ALPHABLENDENABLE] = FALSE;
      two.render[D3DRS_TEXTUREFACTOR] = kF;
      two.stage[0][D3DTSS_COLOROP] = two.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
      two.stage[0][D3DTSS_COLORARG1] = two.stage[0][D3DTSS_ALPHAARG1] = D3DTA_TFACTOR;
      two.stage[1][D3DTSS_COLOROP] = two.stage[1][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
      two.stage[1][D3DTSS_COLORARG1] = two.stage[1][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
      two.stage[1][D3DTSS_COLORARG2] = two.stage[1][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
      EXPECT_EQ(Shade(two, kD, 0), kF) << "second stage";
      // Direct3D's initial stage states (alpha SELECTARG1 TEXTURE): the vertex alpha 0x80 is
      // what the alpha test sees.
      for (const auto& [func, ref, drawn] :
           {std::tuple{D3DCMP_LESS, 0x90, true}, std::tuple{D3DCMP_GREATER, 0x80, false}}) {
        d3d8raster::DrawState st;
        d3d8raster::DefaultDrawState(&st, 4, 4, false);
        st.render[D3DRS_ALPHATESTENABLE] = TRUE;
        st.render[D3DRS_ALPHAFUNC] = func;
        st.render[D3DRS_ALPHAREF] = static_cast<DWORD>(ref);
        EXPECT_EQ(Shade(st, 0x80123456, 0xFF000000), drawn ? 0x80123456u : 0xFF000000u)
            << "alpha test " << func;
      }
    }
  d3d8raster::detail::SetAvx2Allowed(true);
  d3d8raster::detail::SetFastPaths(true);
}

TEST(RasterShade, SecondStageReadsTheFirstStagesResult) {
  TextureData tex(1, 1, D3DFMT_A8R8G8B8, {kT});
  auto st = EngineState(4, 4);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
  st.render[D3DRS_TEXTUREFACTOR] = kF;
  st.textures[0] = tex.texture;
  st.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  st.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  for (DWORD state : {DWORD(D3DTSS_COLOROP), DWORD(D3DTSS_ALPHAOP)})
    st.stage[1][state] = D3DTOP_MODULATE;
  st.stage[1][D3DTSS_COLORARG1] = st.stage[1][D3DTSS_ALPHAARG1] = D3DTA_CURRENT;
  st.stage[1][D3DTSS_COLORARG2] = st.stage[1][D3DTSS_ALPHAARG2] = D3DTA_TFACTOR;
  // T x F: r 255*128/255, g 128*128/255 = 64.25, b 64*128/255 = 32.1, a 128*64/255 = 32.1
  EXPECT_EQ(Shade(st, kD, 0), 0x20804020u);
}

TEST(RasterShade, AlphaTestComparesWithTheReference) {
  // A pixel whose alpha fails the test keeps the destination colour.
  struct Case {
    DWORD func;
    bool drawnBelow, drawnEqual, drawnAbove;
  } cases[] = {
      {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
      {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
      {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
      {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
  };
  for (const Case& c : cases) {
    auto st = EngineState(4, 4);
    st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
    st.render[D3DRS_ALPHATESTENABLE] = TRUE;
    st.render[D3DRS_ALPHAREF] = 0x80;
    st.render[D3DRS_ALPHAFUNC] = c.func;
    const bool drawn[3] = {c.drawnBelow, c.drawnEqual, c.drawnAbove};
    const D3DCOLOR colors[3] = {0x7F123456, 0x80123456, 0x81123456};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Shade(st, colors[i], 0xFF000000), drawn[i] ? colors[i] : 0xFF000000u)
          << "func " << c.func << " alpha " << std::hex << (colors[i] >> 24);
  }
}

TEST(RasterShade, BlendFactorsOnKnownColours) {
  // Source S = (a 80, r FF, g 80, b 00) over destination Dst = (a FF, r 90, g 90, b 90), unless
  // given.
  struct Case {
    const char* name;
    DWORD src, dst, op;
    D3DCOLOR s, d, expected;
  } cases[] = {
      {"none", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x80FF8000, 0xFF909090, 0x80FF8000},
      // r 255*128/255 + 0 = 128, b 0 + 255*127/255 = 127, a 128*128/255 + 255*127/255 = 191.25
      {"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x80FF0000, 0xFF0000FF,
       0xBF80007F},
      // r 128 + 144 saturates, g 64.25 + 144 = 208.25, b 144, a saturates
      {"add", D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x80FF8000, 0xFF909090, 0xFFFFD090},
      // Dst x S: r 128*128/255 = 64.25, g 64*255/255, b 255*0, a 255*255/255
      {"mul", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0xFF80FF00, 0xFF804040, 0xFF404000},
      {"oneone", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x10203040, 0x01020304, 0x11223344},
      // S x Dst + Dst: r 255*144/255 + 144 saturates, g 128*144/255 + 144 = 216.3, b 0 + 144
      {"bright", D3DBLEND_DESTCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x80FF8000, 0xFF909090,
       0xFFFFD890},
      // White x (1 - Dst): the inverse of the destination
      {"revease", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFFFFFFFF, 0xFF903010,
       0x006FCFEF},
      // (S + Dst) x (1 - S): r 0; g (128 + 144) x 127/255 = 135.5; b 144; a (128 + 255) x 127/255 =
      // 190.8
      {"invsrccolor", D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 0x80FF8000,
       0xFF909090, 0xBF008790},
      // DESTALPHA / INVDESTALPHA with destination alpha 0x40: S x 64/255 + Dst x 191/255
      // r 64 + 107.9 = 171.9 -> AC, g 32.1 + 107.9 = 140 -> 8C, b 0 + 107.9 -> 6C, a 32.1 + 47.9 =
      // 80 -> 50
      {"destalpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD, 0x80FF8000,
       0x40909090, 0x50AC8C6C},
      // SRCALPHASAT: f = min(0x80, 0xFF - 0x40) = 0x80 on colour, 1 on alpha; plus Dst x 0
      {"srcalphasat", D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x80FF8000, 0x40909090,
       0x80804000},
      // BOTHSRCALPHA replaces both factors by SRCALPHA / INVSRCALPHA
      {"bothsrcalpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x80FF0000, 0xFF0000FF,
       0xBF80007F},
      // S - Dst and Dst - S with ONE / ONE, clamped at 0
      {"subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x80FF8000, 0x40909090,
       0x406F0000},
      {"revsubtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x80FF8000, 0x40909090,
       0x00001090},
      {"min", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MIN, 0x80FF8000, 0x40909090, 0x40908000},
      {"max", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MAX, 0x80FF8000, 0x40909090, 0x80FF9090},
  };
  for (const Case& c : cases) {
    auto st = EngineState(4, 4);
    st.render[D3DRS_SRCBLEND] = c.src;
    st.render[D3DRS_DESTBLEND] = c.dst;
    st.render[D3DRS_BLENDOP] = c.op;
    EXPECT_EQ(Shade(st, c.s, c.d), c.expected) << c.name;
  }
}

TEST(RasterShade, EveryFactorPairMatchesTheReference) {
  const D3DCOLOR s = 0x9A3C81F0, d = 0x5BD2177E;
  for (DWORD src = D3DBLEND_ZERO; src <= D3DBLEND_SRCALPHASAT; ++src)
    for (DWORD dst = D3DBLEND_ZERO; dst <= D3DBLEND_SRCALPHASAT; ++dst) {
      auto st = EngineState(4, 4);
      st.render[D3DRS_SRCBLEND] = src;
      st.render[D3DRS_DESTBLEND] = dst;
      reference::Picture ref(4, 4, d);
      reference::State rst;
      rst.blend = true;
      rst.srcBlend = src;
      rst.destBlend = dst;
      TexVertex q[4];
      Quad(q, -0.5f, -0.5f, 3.5f, 3.5f, s);
      reference::DrawFan(&ref, rst, reference::Texture{},
                         std::vector<reference::Vertex>{ToReference(q[0]), ToReference(q[1]),
                                                        ToReference(q[2]), ToReference(q[3])}
                             .data(),
                         4);
      EXPECT_EQ(Shade(st, s, d), ref.At(1, 1)) << "src " << src << " dst " << dst;
    }
}

TEST(RasterShade, SubtractiveBlendByInversionPasses) {
  // The engine's "Sub": invert the target (INVDESTCOLOR, ZERO with white), add the source
  // (SRCALPHA, ONE), invert again: d - s clamped at 0.
  Surface s(4, 4, D3DFMT_X8R8G8B8, 0xFF805020);
  TexVertex full[4], sprite[4];
  Quad(full, 0, 0, 4, 4, 0xFFFFFFFF);
  Quad(sprite, -0.5f, -0.5f, 3.5f, 3.5f, 0xFF306040);  // s = (30, 60, 40)
  auto st = EngineState(4, 4);
  auto pass = [&](DWORD src, DWORD dst, const TexVertex* v) {
    st.render[D3DRS_SRCBLEND] = src;
    st.render[D3DRS_DESTBLEND] = dst;
    d3d8raster::Draw(st, s.target, D3DPT_TRIANGLEFAN, 2, v, sizeof(TexVertex), kTexFvf);
  };
  pass(D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, full);
  pass(D3DBLEND_SRCALPHA, D3DBLEND_ONE, sprite);
  pass(D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, full);
  EXPECT_EQ(s.At(2, 2), 0xFF500000u);  // 80-30, 50-60 -> 0, 20-40 -> 0
}

TEST(RasterShade, ColourWriteMaskAndTargetsWithoutAlpha) {
  auto st = EngineState(4, 4);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
  st.render[D3DRS_COLORWRITEENABLE] = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA;
  EXPECT_EQ(Shade(st, 0x11223344, 0xAABBCCDD), 0x1122CCDDu);
  // A target without alpha reads as opaque: DESTALPHA is one, INVDESTALPHA zero.
  auto da = EngineState(4, 4);
  da.render[D3DRS_SRCBLEND] = D3DBLEND_INVDESTALPHA;
  da.render[D3DRS_DESTBLEND] = D3DBLEND_DESTALPHA;
  EXPECT_EQ(Shade(da, 0x80FFFFFF, 0x00123456, D3DFMT_X8R8G8B8), 0xFF123456u);
}

}  // namespace
}  // namespace raster_test
