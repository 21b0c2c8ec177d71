// Two texture stages drawn in one pass against the general routine, bit for bit: cascades of two
// textures and the diffuse colour (and TFACTOR), point and filtered, wrapped and clamped, in the
// texture formats the engine uses, with and without blending, on quads that fill, cross and leave
// the target, turned and perspective-free; on the SSE2 kernel and on the AVX2 one. Pixel shaders
// of the same products take the path too; programs that only look alike keep the general one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/pshader.h"
#include "platform/d3d8/span.h"
#include "platform/d3d8/span_two_stage.h"
#include "raster_fixture.h"
#include "shader_tokens.h"

namespace raster_test {
namespace {

using d3d8raster::detail::CompilePipeline;
using d3d8raster::detail::DecodeFvf;
using d3d8raster::detail::Pipeline;

struct Vertex2 {  // two texture coordinate sets
  float x, y, z, rhw;
  DWORD diffuse;
  float u0, v0, u1, v1;
};
constexpr DWORD kFvf2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;
constexpr int kW = 72, kH = 44;

// The shapes: a turned quad as a list of two triangles, corners (x, y) with both coordinate sets.
struct Shape {
  const char* name;
  float corner[4][2];
  float uv0[4][2], uv1[4][2];
};
// clang-format off
constexpr Shape kShapes[] = {
    {"whole target, magnified", {{-0.5f, -0.5f}, {kW - 0.5f, -0.5f}, {kW - 0.5f, kH - 0.5f}, {-0.5f, kH - 0.5f}},
     {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0.1f, 0.2f}, {2.3f, 0.2f}, {2.3f, 1.7f}, {0.1f, 1.7f}}},
    {"crossing the target's edges, coordinates beyond the texture", {{-20, -9}, {60, -14}, {90, 50}, {5, 60}},
     {{-1.3f, -0.7f}, {2.1f, -0.9f}, {2.6f, 1.8f}, {-0.4f, 2.2f}}, {{0.9f, 0.1f}, {-0.6f, 0.3f}, {-0.2f, -1.4f}, {1.2f, -1.1f}}},
    {"minified, turned", {{10.3f, 2.7f}, {50.2f, 8.1f}, {44.6f, 40.9f}, {4.4f, 35.2f}},
     {{0, 0}, {3.7f, 0.4f}, {3.1f, 4.2f}, {-0.5f, 3.9f}}, {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}},
};
// clang-format on

// Stage 0 then stage 1: colour op, arg1, arg2, alpha op, arg1, arg2.
struct Cascade {
  const char* name;
  DWORD ops[2][6];
  bool planned;
};
constexpr DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, C = D3DTA_CURRENT, F = D3DTA_TFACTOR;
constexpr DWORD M = D3DTOP_MODULATE, S1 = D3DTOP_SELECTARG1, S2 = D3DTOP_SELECTARG2,
                X = D3DTOP_DISABLE;
// clang-format off
constexpr Cascade kCascades[] = {
    {"texture x diffuse, then texture x current", {{M, T, D, M, T, D}, {M, T, C, M, T, C}}, true},
    {"texture, then current x texture", {{S1, T, 0, S1, T, 0}, {M, C, T, M, C, T}}, true},
    {"diffuse x texture, then current x texture, alpha of stage 0", {{M, D, T, M, T, C}, {M, C, T, X, 0, 0}}, true},
    {"tfactor x texture, then texture x current; alpha diffuse", {{M, F, T, X, 0, 0}, {M, T, C, S1, C, 0}}, true},
    {"texture, then texture x diffuse (stage 0 unread)", {{S1, T, 0, S1, T, 0}, {M, T, D, M, D, T}}, true},
    // Not of the planned form: the general routine draws them.
    {"texture x diffuse, then current + texture", {{M, T, D, M, T, D}, {D3DTOP_ADD, T, C, M, T, C}}, false},
    {"complemented texture", {{M, T | D3DTA_COMPLEMENT, D, M, T, D}, {M, T, C, M, T, C}}, false},
    {"modulate2x", {{M, T, D, M, T, D}, {D3DTOP_MODULATE2X, T, C, M, T, C}}, false},
};
// clang-format on

struct BlendCase {
  const char* name;
  bool enable;
  DWORD src, dst;
};
constexpr BlendCase kBlends[] = {
    {"no blend", false, D3DBLEND_ONE, D3DBLEND_ZERO},
    {"alpha", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {"add", true, D3DBLEND_ONE, D3DBLEND_ONE},
    {"dest colour", true, D3DBLEND_DESTCOLOR, D3DBLEND_INVSRCALPHA},
};

std::vector<D3DCOLOR> RandomTexels(std::mt19937& rng, int n) {
  std::vector<D3DCOLOR> t(static_cast<size_t>(n));
  for (D3DCOLOR& c : t) c = static_cast<D3DCOLOR>(rng());
  return t;
}

// A texture whose X8R8G8B8 texels carry noise in their unused byte, which must read as opaque.
TextureData MakeTexture(int w, int h, D3DFORMAT format, const std::vector<D3DCOLOR>& argb) {
  TextureData t(w, h, format, argb);
  if (format == D3DFMT_X8R8G8B8)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        t.memory[static_cast<size_t>(y * t.texture.pitch + 4 * x + 3)] =
            static_cast<BYTE>(argb[static_cast<size_t>(y * w + x)] >> 7);
  return t;
}

void ShapeVertices(const Shape& s, const DWORD colours[4], Vertex2 out[6]) {
  Vertex2 c[4];
  for (int i = 0; i < 4; ++i)
    c[i] = {s.corner[i][0], s.corner[i][1], 0.5f,        1.0f,       colours[i],
            s.uv0[i][0],    s.uv0[i][1],    s.uv1[i][0], s.uv1[i][1]};
  const int order[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) out[i] = c[order[i]];
}

Surface Render(const d3d8raster::DrawState& state, D3DFORMAT format, const Vertex2* v, bool fast,
               bool avx2) {
  Surface s = Patterned(kW, kH, format);
  WithPaths(fast, avx2, [&] {
    d3d8raster::Draw(state, s.target, D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex2), kFvf2);
  });
  return s;
}

bool Planned(const d3d8raster::DrawState& state, D3DFORMAT format) {
  Surface s(kW, kH, format);
  static Pipeline p;
  return CompilePipeline(state, s.target, DecodeFvf(kFvf2), &p) && p.twoStage.enabled &&
         p.span == &d3d8raster::detail::TwoStageSpan;
}

// The general routine's pixels from the two-stage path on both kernel sets, for one state.
void ExpectSamePixels(const d3d8raster::DrawState& state, D3DFORMAT target, const Vertex2* v,
                      const std::string& what) {
  const Surface general = Render(state, target, v, false, true);
  const Surface sse2 = Render(state, target, v, true, false);
  const Surface avx2 = Render(state, target, v, true, true);
  ASSERT_TRUE(sse2.memory == general.memory) << what << " (SSE2)";
  ASSERT_TRUE(avx2.memory == general.memory) << what << " (AVX2)";
}

d3d8raster::DrawState TwoStageState(const TextureData& t0, const TextureData& t1) {
  auto state = EngineState(kW, kH);
  state.textures[0] = t0.texture;
  state.textures[1] = t1.texture;
  state.stage[1][D3DTSS_TEXCOORDINDEX] = 1;
  state.render[D3DRS_TEXTUREFACTOR] = 0xC080FF40u;
  return state;
}

TEST(RasterTwoStage, CascadesMatchTheGeneralRoutineBitForBit) {
  std::mt19937 rng(31);
  // A power-of-two texture and one that is not (wrapping by remainder).
  const std::vector<D3DCOLOR> a = RandomTexels(rng, 32 * 32), b = RandomTexels(rng, 20 * 12);
  const DWORD colours[4] = {0xFFFF8040u, 0x8040FF80u, 0xC08040FFu, 0x40FFFFFFu};
  for (D3DFORMAT texFormat : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4})
    for (const Cascade& c : kCascades)
      for (const BlendCase& bl : kBlends)
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
          for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP})
            for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
              const TextureData t0 = MakeTexture(32, 32, texFormat, a),
                                t1 = MakeTexture(20, 12, D3DFMT_A8R8G8B8, b);
              auto state = TwoStageState(t0, t1);
              for (int s = 0; s < 2; ++s) {
                DWORD* st = state.stage[s];
                st[D3DTSS_COLOROP] = c.ops[s][0];
                st[D3DTSS_COLORARG1] = c.ops[s][1];
                st[D3DTSS_COLORARG2] = c.ops[s][2];
                st[D3DTSS_ALPHAOP] = c.ops[s][3];
                st[D3DTSS_ALPHAARG1] = c.ops[s][4];
                st[D3DTSS_ALPHAARG2] = c.ops[s][5];
                st[D3DTSS_MAGFILTER] = st[D3DTSS_MINFILTER] = filter;
                st[D3DTSS_ADDRESSU] = st[D3DTSS_ADDRESSV] = address;
              }
              state.render[D3DRS_ALPHABLENDENABLE] = bl.enable;
              state.render[D3DRS_SRCBLEND] = bl.src;
              state.render[D3DRS_DESTBLEND] = bl.dst;
              const std::string what =
                  std::string(c.name) + ", " + bl.name + ", texture " + std::to_string(texFormat) +
                  ", filter " + std::to_string(filter) + ", address " + std::to_string(address) +
                  ", target " + std::to_string(target);
              ASSERT_EQ(Planned(state, target), c.planned) << what;
              for (const Shape& sh : kShapes) {
                Vertex2 v[6];
                ShapeVertices(sh, colours, v);
                ExpectSamePixels(state, target, v, what + ", " + sh.name);
              }
            }
}

// What the two-stage path hands on or leaves alone: an alpha test, flat diffuse colours, a
// pixel whose coordinates lie out of its addressing's reach (drawn by the general routine),
// and states that keep the general routine (depth, fog, a missing texture).
TEST(RasterTwoStage, OtherStatesAndFarCoordinates) {
  std::mt19937 rng(5);
  const std::vector<D3DCOLOR> a = RandomTexels(rng, 16 * 16), b = RandomTexels(rng, 8 * 8);
  const TextureData t0(16, 16, D3DFMT_A8R8G8B8, a), t1(8, 8, D3DFMT_A8R8G8B8, b);
  auto base = TwoStageState(t0, t1);
  base.stage[1][D3DTSS_COLOROP] = base.stage[1][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
  base.stage[1][D3DTSS_COLORARG1] = base.stage[1][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  base.stage[1][D3DTSS_COLORARG2] = base.stage[1][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  const DWORD flat[4] = {0xC0A08060u, 0xC0A08060u, 0xC0A08060u, 0xC0A08060u};
  const DWORD varying[4] = {0xFFFF0000u, 0x8000FF00u, 0x400000FFu, 0xFFFFFFFFu};
  Vertex2 v[6];
  ShapeVertices(kShapes[1], varying, v);

  auto alphaTest = base;
  alphaTest.render[D3DRS_ALPHATESTENABLE] = TRUE;
  alphaTest.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
  alphaTest.render[D3DRS_ALPHAREF] = 0x50;
  EXPECT_TRUE(Planned(alphaTest, D3DFMT_X8R8G8B8));
  ExpectSamePixels(alphaTest, D3DFMT_X8R8G8B8, v, "alpha test");

  Vertex2 flatV[6];
  ShapeVertices(kShapes[0], flat, flatV);
  ExpectSamePixels(base, D3DFMT_A8R8G8B8, flatV, "one diffuse colour");

  Vertex2 far[6];
  ShapeVertices(kShapes[0], varying, far);
  far[1].u0 = far[2].u0 = 3.0e8f;  // beyond 2^30 texels on the right of the target
  ExpectSamePixels(base, D3DFMT_X8R8G8B8, far, "coordinates out of reach");

  auto fog = base;
  fog.render[D3DRS_FOGENABLE] = TRUE;
  auto unbound = base;
  unbound.textures[1] = d3d8raster::Texture{};
  auto mirror = base;
  mirror.stage[1][D3DTSS_ADDRESSU] = D3DTADDRESS_MIRROR;
  for (const auto* general : {&fog, &unbound, &mirror}) {
    EXPECT_FALSE(Planned(*general, D3DFMT_X8R8G8B8));
    ExpectSamePixels(*general, D3DFMT_X8R8G8B8, v, "general");
  }
}

struct ProgramCase {
  const char* text;
  bool planned;
};
// clang-format off
constexpr ProgramCase kPrograms[] = {
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\nmul r0, r0, v0\n", true},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, v0, t0\nmul r0, t1, r0\n", true},  // products in their own order
    {"ps.1.1\ntex t1\ntex t0\nmul r0, t1, t0\nmul_sat r0, r0, v0\n", true},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\n", true},
    {"ps.1.1\ntex t0\nmul r0, t0, v0\n", true},
    // Alike, but not of the form.
    {"ps.1.1\ntex t0\ntex t1\nmul r1, t0, t1\nmul r0, r1, v0\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1_bias\nmul r0, r0, v0\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, 1-t1\nmul r0, r0, v0\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1.a\nmul r0, r0, v0\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul_x2 r0, t0, t1\nmul r0, r0, v0\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, r0, v0\nmul r0, t0, t1\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\nmul r0, r0, v1\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\nmul r0, r0, r0\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\nadd r0, r0, v0\n", false},
    {"ps.1.1\ntex t0\ntex t1\nmul r0.rgb, t0, t1\n+mov r0.a, v0\n", false},
    {"ps.1.1\ntex t0\ntex t1\ntex t2\nmul r0, t0, t1\nmul r0, r0, t2\n", false},
};
// clang-format on

TEST(RasterTwoStage, PixelShadersOfTheSameProductsTakeThePath) {
  std::mt19937 rng(9);
  const std::vector<D3DCOLOR> a = RandomTexels(rng, 32 * 32), b = RandomTexels(rng, 20 * 12);
  const TextureData t0 = MakeTexture(32, 32, D3DFMT_A8R8G8B8, a),
                    t1 = MakeTexture(20, 12, D3DFMT_X8R8G8B8, b),
                    t2 = MakeTexture(20, 12, D3DFMT_A8R8G8B8, a);
  const DWORD colours[4] = {0xFFFF8040u, 0x8040FF80u, 0xC08040FFu, 0x40FFFFFFu};
  for (const ProgramCase& pc : kPrograms) {
    const std::vector<DWORD> tokens = d3d8test::Tokens(pc.text);
    d3d8ps::Program program;
    ASSERT_TRUE(d3d8ps::DecodeProgram(tokens.data(), &program)) << pc.text;
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
      for (const BlendCase& bl : {kBlends[0], kBlends[1]}) {
        auto state = TwoStageState(t0, t1);
        state.textures[2] = t2.texture;
        state.pixelShader = &program;
        for (int s = 0; s < 3; ++s)
          state.stage[s][D3DTSS_MAGFILTER] = state.stage[s][D3DTSS_MINFILTER] = filter;
        state.stage[0][D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP;
        state.render[D3DRS_ALPHABLENDENABLE] = bl.enable;
        const std::string what =
            std::string(pc.text) + bl.name + ", filter " + std::to_string(filter);
        ASSERT_EQ(Planned(state, D3DFMT_X8R8G8B8), pc.planned) << what;
        for (const Shape& sh : kShapes) {
          Vertex2 v[6];
          ShapeVertices(sh, colours, v);
          ExpectSamePixels(state, D3DFMT_X8R8G8B8, v, what + ", " + sh.name);
        }
      }
  }
}

// The two stages drawn by the program `text`, decoded into *program, which the fused path takes
// into A8R8G8B8.
d3d8raster::DrawState ProgramState(const TextureData& t0, const TextureData& t1, const char* text,
                                   d3d8ps::Program* program) {
  const std::vector<DWORD> tokens = d3d8test::Tokens(text);
  EXPECT_TRUE(d3d8ps::DecodeProgram(tokens.data(), program)) << text;
  auto state = TwoStageState(t0, t1);
  state.pixelShader = program;
  EXPECT_TRUE(Planned(state, D3DFMT_A8R8G8B8)) << text;
  return state;
}

// Channels whose single-precision product lies next to a rounding boundary of ToChannel: the
// units x / 255.0f must be the interpreter's to the last bit (x times a rounded 1 / 255 misses by
// one here in every channel).
TEST(RasterTwoStage, ProgramProductsNextToARoundingBoundary) {
  const D3DCOLOR first = 0xA48E94A7u, second = 0xDE8ED9C1u, diffuse = 0xD9D0F6E7u;
  const TextureData t0 = MakeTexture(2, 2, D3DFMT_A8R8G8B8, std::vector<D3DCOLOR>(4, first)),
                    t1 = MakeTexture(2, 2, D3DFMT_A8R8G8B8, std::vector<D3DCOLOR>(4, second));
  d3d8ps::Program program;
  const auto state = ProgramState(t0, t1, kPrograms[0].text, &program);
  const DWORD colours[4] = {diffuse, diffuse, diffuse, diffuse};
  Vertex2 v[6];
  ShapeVertices(kShapes[0], colours, v);
  ExpectSamePixels(state, D3DFMT_A8R8G8B8, v, "products next to a boundary");
}

// A program's texel coordinates are floats: on a texture of a non-square power-of-two size
// (stage 0), and on one of other sizes (stage 1) at coordinates whose float product by the size
// rounds up to the next texel where the double product does not (0.35f 20, 0x1.aaaaaap-2f 12).
TEST(RasterTwoStage, ProgramTexelCoordinatesAreFloats) {
  std::mt19937 rng(5);
  const TextureData t0 = MakeTexture(32, 8, D3DFMT_A8R8G8B8, RandomTexels(rng, 32 * 8)),
                    t1 = MakeTexture(20, 12, D3DFMT_A8R8G8B8, RandomTexels(rng, 20 * 12));
  d3d8ps::Program program;
  const auto state = ProgramState(t0, t1, kPrograms[3].text, &program);
  const DWORD colours[4] = {0xFFFF8040u, 0x8040FF80u, 0xC08040FFu, 0x40FFFFFFu};
  for (const Shape& sh : kShapes) {
    Vertex2 v[6];
    ShapeVertices(sh, colours, v);
    for (Vertex2& corner : v) {
      corner.u1 = 0.35f;
      corner.v1 = 0x1.aaaaaap-2f;
    }
    ExpectSamePixels(state, D3DFMT_A8R8G8B8, v, sh.name);
  }
}

}  // namespace
}  // namespace raster_test
