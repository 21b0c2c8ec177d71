// Turned sprites drawn by the one-pass routines for turned primitives (the two triangles of a
// quad walked together, each row fetched, filtered, modulated and blended in registers) against
// the routines they stand in for: every row of each triangle on its own, texels fetched into a
// row and then shaded. The two must agree to the bit on both kernel sets, and the kernel sets
// with each other; point-sampled sprites also to the bit with the general routine. The table
// turns the engine's sprites by the angles the game turns them (none, a quarter turn, a hair,
// and arbitrary ones), at sizes from a few pixels to rows longer than a shading chunk and a
// sliver, in the middle of the target and clipped at each of its edges, under the game's blends
// into each target format these routines write.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d8/span.h"
#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_turned_steps.h"
#include "platform/d3d8/texel_blocks.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

constexpr int kW = 160, kH = 64, kTex = 32;

struct Shape {
  const char* name;
  float w, h;  // destination pixels
  bool wrap;
};
constexpr Shape kShapes[] = {
    {"sprite 32 x 32", 32, 32, true},
    {"tiny 3 x 2", 3, 2, false},
    {"sliver 40 x 0.7", 40, 0.7f, true},
    {"band 150 x 14, rows past a chunk", 150, 14, false},
};

struct Place {
  const char* name;
  float cx, cy;  // centre
};
constexpr Place kPlaces[] = {
    {"inside", 80, 32},        {"clipped left", 2, 30},        {"clipped right", kW - 3, 34},
    {"clipped top", 70, 1.5f}, {"clipped bottom", 90, kH - 2}, {"clipped at a corner", kW, kH},
};

constexpr double kPi = 3.14159265358979;
constexpr double kAngles[] = {0.0, kPi / 2, 0.0005, 0.3, kPi / 4, 2.5, kPi * 200 / 180};

struct Blend {
  const char* name;
  DWORD src, dst;
};
// The game's blend types that the planned blends take: None, Normal, Add, OneOne.
constexpr Blend kBlends[] = {{"none", D3DBLEND_ONE, D3DBLEND_ZERO},
                             {"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {"add", D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                             {"one one", D3DBLEND_ONE, D3DBLEND_ONE}};

constexpr D3DFORMAT kTargets[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};

// The engine's turned draw: source cell (8, 4)-(24, 28) of the texture with texel offset 0.5
// into a destination of the shape's size about (cx, cy), screen offset -0.5, turned about the
// destination's centre.
// Source: texture coordinates of the corners (u0, v0)-(u1, v1).
struct Source {
  float u0, v0, u1, v1;
};
constexpr Source kCell = {8.5f / kTex, 4.5f / kTex, 23.5f / kTex, 27.5f / kTex};
void TurnedSprite(const Shape& sh, const Place& pl, double angle, DWORD colour, TexVertex q[4],
                  const Source& src = kCell) {
  const float l = pl.cx - sh.w / 2, t = pl.cy - sh.h / 2;
  Quad(q, l - 0.5f, t - 0.5f, l + sh.w - 0.5f, t + sh.h - 0.5f, colour, src.u0, src.v0, src.u1,
       src.v1);
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  for (int i = 0; i < 4; ++i) {
    const float dx = q[i].x + 0.5f - pl.cx, dy = q[i].y + 0.5f - pl.cy;
    q[i].x = pl.cx + dx * c - dy * s - 0.5f;
    q[i].y = pl.cy + dx * s + dy * c - 0.5f;
  }
}

struct Drawing {
  const d3d8raster::DrawState& state;
  const TexVertex* q;
  const Surface& background;
  // The quad drawn under `with` onto a copy of the background.
  Surface DrawnWith(const d3d8raster::DrawState& with) const {
    Surface s = background;
    s.target.bits = s.memory.data();
    d3d8raster::Draw(with, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
    return s;
  }
  Surface Render(bool fast, bool fused, bool avx2) const {
    d3d8raster::detail::SetAvx2Allowed(avx2);
    d3d8raster::detail::SetTurnedRowsFused(fused);
    d3d8raster::detail::SetFastPaths(fast);
    Surface s = DrawnWith(state);
    d3d8raster::detail::SetFastPaths(true);
    d3d8raster::detail::SetTurnedRowsFused(true);
    d3d8raster::detail::SetAvx2Allowed(true);
    return s;
  }
  // Render(true, true, true) with the texture's texel blocks made beforehand, as they are once
  // it has been drawn from long enough.
  Surface RenderFromBlocks() const {
    uint64_t changes = 0;
    d3d8raster::TexelBlocks blocks(&changes);
    d3d8raster::DrawState withBlocks = state;
    withBlocks.textures[0].blocks = &blocks;
    blocks.For(withBlocks.textures[0], d3d8raster::TexelBlocks::kMostTexels);
    EXPECT_EQ(blocks.Made(), 1u);
    return DrawnWith(withBlocks);
  }
  // Drawn by the AVX2 routines (counted in *stepped where the turned steps took it), from the
  // texture's blocks, by the AVX2 rows drawn apart and by the SSE2 kernels: all to the bit.
  void ExpectKernelsAgree(const std::string& what, int* stepped) const {
    const uint64_t before = d3d8raster::detail::TurnedQuadStepsDrawn();
    const Surface avx2 = Render(true, true, true);
    *stepped += d3d8raster::detail::TurnedQuadStepsDrawn() != before;
    const Surface avx2Rows = Render(true, false, true);
    const Surface sse2 = Render(true, true, false);
    ASSERT_TRUE(avx2.memory == avx2Rows.memory) << what << ", AVX2";
    ASSERT_TRUE(avx2.memory == sse2.memory) << what << ", AVX2 against SSE2";
    ASSERT_TRUE(RenderFromBlocks().memory == avx2.memory) << what << ", from texel blocks";
  }
};

// A texture's worth of texels drawn from a generator seeded with `seed`.
std::vector<D3DCOLOR> RandomTexels(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<D3DCOLOR> argb(kTex * kTex);
  for (D3DCOLOR& c : argb) c = static_cast<D3DCOLOR>(rng());
  return argb;
}

// Bilinear filtering on stage 0, both axes addressed by `address`.
void FilterLinear(d3d8raster::DrawState* state, DWORD address) {
  state->stage[0][D3DTSS_MAGFILTER] = state->stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
  state->stage[0][D3DTSS_ADDRESSU] = state->stage[0][D3DTSS_ADDRESSV] = address;
}

// The engine's state drawing `tex` on stage 0 bilinear (both axes addressed by `address`),
// blended by b.
d3d8raster::DrawState FilteredBlend(const TextureData& tex, const Blend& b, DWORD address) {
  auto state = EngineState(kW, kH);
  state.textures[0] = tex.texture;
  state.render[D3DRS_SRCBLEND] = b.src;
  state.render[D3DRS_DESTBLEND] = b.dst;
  FilterLinear(&state, address);
  return state;
}

// A target whose bytes follow a pattern, so that every blend reads pixels of its own.
Surface PatternedTarget(D3DFORMAT format, int times, int shift) {
  Surface s(kW, kH, format);
  for (size_t i = 0; i < s.memory.size(); ++i)
    s.memory[i] = static_cast<BYTE>(i * times + (i >> shift));
  return s;
}

TEST(RasterTurned, TurnedSpritesDrawAsTheirRowsOneByOne) {
  const std::vector<D3DCOLOR> argb = RandomTexels(4242);
  // The same texels with their alpha, and without it: the top bytes of the latter hold the
  // alpha all the same, for the draw to ignore.
  TextureData textures[] = {TextureData(kTex, kTex, D3DFMT_A8R8G8B8, argb),
                            TextureData(kTex, kTex, D3DFMT_X8R8G8B8, argb)};
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x)
      textures[1].memory[static_cast<size_t>(y) * textures[1].texture.pitch + 4 * x + 3] =
          static_cast<BYTE>(argb[static_cast<size_t>(y) * kTex + x] >> 24);
  const bool hasAvx2 = __builtin_cpu_supports("avx2");
  std::vector<Surface> backgrounds;
  for (D3DFORMAT format : kTargets) {
    Surface s(kW, kH, format);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        d3d8raster::PackColor(format, 0x01000000u * ((x * 9 + y * 7) & 255) + 0x20406u * (x ^ y),
                              s.PixelAddress(x, y));
    backgrounds.push_back(s);
  }
  int cases = 0, turned = 0, linear = 0, stepped = 0;
  for (const TextureData& tex : textures)
    for (const Shape& sh : kShapes)
      for (const Place& pl : kPlaces)
        for (size_t a = 0; a < std::size(kAngles); ++a)
          for (DWORD filter : {D3DTEXF_LINEAR, D3DTEXF_POINT})
            for (const Blend& b : kBlends)
              for (size_t t = 0; t < std::size(kTargets); ++t) {
                auto state = EngineState(kW, kH);
                state.textures[0] = tex.texture;
                state.render[D3DRS_SRCBLEND] = b.src;
                state.render[D3DRS_DESTBLEND] = b.dst;
                state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = filter;
                state.stage[0][D3DTSS_ADDRESSU] = state.stage[0][D3DTSS_ADDRESSV] =
                    sh.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
                // White leaves the texels unmodulated; the others tint and fade them, with
                // channels prime to 255 so that the rounding of a product shows.
                const DWORD colour =
                    a % 3 == 0 ? 0xFFFFFFFFu : (a % 3 == 1 ? 0xC4718B4Du : 0x4D8BFF71u);
                TexVertex q[4];
                TurnedSprite(sh, pl, kAngles[a], colour, q);
                const Drawing d{state, q, backgrounds[t]};
                const std::string what = std::string(sh.name) + ", " + pl.name + ", angle " +
                                         std::to_string(kAngles[a]) +
                                         (filter == D3DTEXF_POINT ? ", point" : ", linear") +
                                         ", blend " + b.name + ", target " +
                                         std::to_string(kTargets[t]) + ", texture " +
                                         std::to_string(tex.texture.format);
                ++cases;
                const Surface sse2 = d.Render(true, true, false);
                const Surface sse2Rows = d.Render(true, false, false);
                ASSERT_TRUE(sse2.memory == sse2Rows.memory) << what << ", SSE2";
                if (hasAvx2) {
                  const uint64_t before = d3d8raster::detail::TurnedQuadsDrawn();
                  const uint64_t stepsBefore = d3d8raster::detail::TurnedQuadStepsDrawn();
                  const Surface avx2 = d.Render(true, true, true);
                  turned += d3d8raster::detail::TurnedQuadsDrawn() != before;
                  linear += filter == D3DTEXF_LINEAR;
                  stepped += d3d8raster::detail::TurnedQuadStepsDrawn() != stepsBefore;
                  const Surface avx2Rows = d.Render(true, false, true);
                  ASSERT_TRUE(avx2.memory == avx2Rows.memory) << what << ", AVX2";
                  ASSERT_TRUE(avx2.memory == sse2.memory) << what << ", AVX2 against SSE2";
                  ASSERT_TRUE(d.RenderFromBlocks().memory == avx2.memory)
                      << what << ", from texel blocks";
                }
                if (filter == D3DTEXF_POINT) {
                  const Surface general = d.Render(false, false, true);
                  ASSERT_TRUE(general.memory == sse2.memory) << what << ", general routine";
                }
              }
  // Most of the table (all but the unturned and the quarter-turned quads, which are
  // rectangles) must reach the turned-quad routine.
  if (hasAvx2) {
    EXPECT_GT(turned, cases * 2 / 3) << turned << " of " << cases;
    // The filtered ones through the step lists, bar those clipped down to one triangle.
    EXPECT_GT(stepped, linear / 2) << stepped << " of " << linear;
  }
}

// The kernel switches are read at each draw, not kept with the compiled state: one state drawn
// again (no compiling between) takes the step lists only where AVX2 is allowed, the SSE2 rows
// where it is not, and neither with the one-pass rows switched off.
TEST(RasterTurned, KernelSwitchesTakeEffectWithoutCompilingAgain) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  std::vector<D3DCOLOR> argb(kTex * kTex, 0x80c08040u);
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  auto state = EngineState(kW, kH);
  state.textures[0] = tex.texture;
  state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
  TexVertex q[4];
  TurnedSprite(kShapes[0], kPlaces[0], 0.3, 0xC4718B4Du, q);
  Surface target(kW, kH, D3DFMT_A8R8G8B8);
  const auto draw = [&](bool fused, bool avx2) {
    d3d8raster::detail::SetAvx2Allowed(avx2);
    d3d8raster::detail::SetTurnedRowsFused(fused);
    d3d8raster::Draw(state, target.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
    d3d8raster::detail::SetTurnedRowsFused(true);
    d3d8raster::detail::SetAvx2Allowed(true);
  };
  draw(true, true);
  const uint64_t compiles = d3d8raster::detail::PipelineCompiles();
  struct Case {
    bool fused, avx2;
    int turned, stepped;  // what the draw adds to each count
  } cases[] = {{true, true, 1, 1},
               {true, false, 1, 0},
               {false, true, 0, 0},
               {false, false, 0, 0},
               {true, true, 1, 1}};
  for (const Case& c : cases) {
    const uint64_t turned = d3d8raster::detail::TurnedQuadsDrawn();
    const uint64_t stepped = d3d8raster::detail::TurnedQuadStepsDrawn();
    draw(c.fused, c.avx2);
    EXPECT_EQ(d3d8raster::detail::TurnedQuadsDrawn() - turned, static_cast<uint64_t>(c.turned))
        << "fused " << c.fused << ", AVX2 " << c.avx2;
    EXPECT_EQ(d3d8raster::detail::TurnedQuadStepsDrawn() - stepped,
              static_cast<uint64_t>(c.stepped))
        << "fused " << c.fused << ", AVX2 " << c.avx2;
  }
  EXPECT_EQ(d3d8raster::detail::PipelineCompiles(), compiles);
}

// A fan's or a strip's second triangle shares two corners with the first; its own corner
// beyond the guard band (far, infinite, not a number) leaves the pair to the triangle routine,
// which clips it. The pixels of each triangle drawn by a draw of its own.
TEST(RasterTurned, ASecondTrianglesOwnCornerPastTheGuardBandIsClipped) {
  std::mt19937 rng(77);
  std::vector<D3DCOLOR> argb(kTex * kTex);
  for (D3DCOLOR& c : argb) c = static_cast<D3DCOLOR>(rng()) | 0xff000000u;
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  auto state = EngineState(kW, kH);
  state.textures[0] = tex.texture;
  const float far[] = {1e13f, -1e13f, INFINITY, NAN};
  for (const D3DPRIMITIVETYPE type : {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLESTRIP})
    for (const float at : far) {
      TexVertex q[4];
      TurnedSprite(kShapes[0], kPlaces[0], 0.3, 0xC4718B4Du, q);
      // A strip zigzags: the fan's last two corners swapped make it the same outline.
      if (type == D3DPT_TRIANGLESTRIP) std::swap(q[2], q[3]);
      q[3].x = at;
      q[3].y = at * 0.5f;
      const int tri[2][3] = {{1, 2, 0}, {2, 3, 0}};
      const int stripTri[2][3] = {{0, 1, 2}, {2, 1, 3}};
      Surface whole(kW, kH, D3DFMT_A8R8G8B8, 0xff102030u), apart = whole;
      apart.target.bits = apart.memory.data();
      d3d8raster::Draw(state, whole.target, type, 2, q, sizeof(TexVertex), kTexFvf);
      for (const auto& t : type == D3DPT_TRIANGLEFAN ? tri : stripTri) {
        const TexVertex one[3] = {q[t[0]], q[t[1]], q[t[2]]};
        d3d8raster::Draw(state, apart.target, D3DPT_TRIANGLELIST, 1, one, sizeof(TexVertex),
                         kTexFvf);
      }
      EXPECT_TRUE(whole.memory == apart.memory)
          << (type == D3DPT_TRIANGLEFAN ? "fan" : "strip") << ", corner at " << at;
    }
}

// A turned fan or strip of one colour is paired from its corners as the rectangle memo snapped
// them, each triangle's corners taken from the draw's vertices in its own order: the first
// corner is the origin of the triangle's planes, and rhw (under perspective, or unusable where
// it is zero, negative, infinite or not a number, read as 1) weighs each corner's texture
// coordinates. The pixels of each triangle drawn by a draw of its own.
TEST(RasterTurned, TurnedFansAndStripsDrawAsTheirTrianglesApart) {
  const std::vector<D3DCOLOR> argb = RandomTexels(91);
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  const Surface background = PatternedTarget(D3DFMT_A8R8G8B8, 29, 3);
  struct Rhw {
    const char* name;
    float r[4];
  } rhws[] = {
      {"rhw 1", {1, 1, 1, 1}},
      {"rhw alike", {0.25f, 0.25f, 0.25f, 0.25f}},
      {"rhw per corner", {1.0f, 0.5f, 0.8f, 0.3f}},
      {"rhw of the shared corners apart", {0.5f, 0.5f, 0.9f, 0.5f}},
      {"rhw of the last corner apart", {0.7f, 0.7f, 0.7f, 0.2f}},
      {"rhw zero", {1.0f, 0.0f, 1.0f, 1.0f}},
      {"rhw negative", {1.0f, 1.0f, -0.5f, 1.0f}},
      {"rhw infinite", {0.5f, 0.5f, INFINITY, 0.5f}},
      {"rhw not a number", {NAN, 0.5f, 0.5f, 0.5f}},
  };
  const int fan[2][3] = {{1, 2, 0}, {2, 3, 0}};
  const int strip[2][3] = {{0, 1, 2}, {2, 1, 3}};
  int drawn = 0, cases = 0;
  for (const D3DPRIMITIVETYPE type : {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLESTRIP})
    for (const DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
      for (const Rhw& rhw : rhws)
        for (const Shape& shape : {Shape{"sprite 44 x 30", 44, 30, true}, kShapes[3]})
          for (const double angle : {0.0005, 0.3, kPi / 4, 2.5, kPi * 200 / 180}) {
            auto state = EngineState(kW, kH);
            state.textures[0] = tex.texture;
            FilterLinear(&state, D3DTADDRESS_WRAP);
            state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = filter;
            TexVertex q[4];
            TurnedSprite(shape, kPlaces[0], angle, 0xC4718B4Du, q);
            // A strip zigzags: the fan's last two corners swapped make it the same outline.
            if (type == D3DPT_TRIANGLESTRIP) std::swap(q[2], q[3]);
            for (int i = 0; i < 4; ++i) q[i].rhw = rhw.r[i];
            const std::string what = std::string(type == D3DPT_TRIANGLEFAN ? "fan" : "strip") +
                                     (filter == D3DTEXF_POINT ? ", point, " : ", linear, ") +
                                     rhw.name + ", " + shape.name + ", angle " +
                                     std::to_string(angle);
            Surface whole = background, apart = background;
            whole.target.bits = whole.memory.data();
            apart.target.bits = apart.memory.data();
            const uint64_t before = d3d8raster::detail::TurnedQuadsDrawn();
            d3d8raster::Draw(state, whole.target, type, 2, q, sizeof(TexVertex), kTexFvf);
            drawn += d3d8raster::detail::TurnedQuadsDrawn() != before;
            ++cases;
            for (const auto& t : type == D3DPT_TRIANGLEFAN ? fan : strip) {
              const TexVertex one[3] = {q[t[0]], q[t[1]], q[t[2]]};
              d3d8raster::Draw(state, apart.target, D3DPT_TRIANGLELIST, 1, one, sizeof(TexVertex),
                               kTexFvf);
            }
            EXPECT_TRUE(whole.memory == apart.memory) << what;
          }
  // Every one of them by the turned quads' routine.
  EXPECT_EQ(drawn, cases);
}

// Texture coordinates past the texture's edges: clamped, the samples at and beyond the last
// texel (and before the first) whose two texels are one; wrapped, those at the last texel whose
// neighbour is the first. The turned rows must still agree to the bit with the rows drawn apart
// and with the SSE2 kernels.
TEST(RasterTurned, TurnedSpritesPastTheTextureEdgesDrawAsTheirRows) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  const std::vector<D3DCOLOR> argb = RandomTexels(77);
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  constexpr Shape kEdgeShapes[] = {{"sprite 40 x 36", 40, 36, false},
                                   {"band 90 x 12", 90, 12, false}};
  constexpr Source kSources[] = {{-0.4f, -0.3f, 1.35f, 1.2f}, {0.6f, 0.7f, 1.9f, 2.1f}};
  constexpr double kEdgeAngles[] = {0.3, kPi / 4, 2.5};
  int stepped = 0;
  for (DWORD address : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP})
    for (const Shape& sh : kEdgeShapes)
      for (const Source& src : kSources)
        for (double angle : kEdgeAngles)
          for (const Blend& b : {kBlends[0], kBlends[1]})
            for (D3DFORMAT format : kTargets) {
              const Surface background = PatternedTarget(format, 37, 5);
              const auto state = FilteredBlend(tex, b, address);
              TexVertex q[4];
              TurnedSprite(sh, kPlaces[0], angle, 0xC4718B4Du, q, src);
              const Drawing d{state, q, background};
              const std::string what = std::string(sh.name) + ", source " + std::to_string(src.u0) +
                                       ", angle " + std::to_string(angle) + ", address " +
                                       std::to_string(address) + ", blend " + b.name + ", target " +
                                       std::to_string(format);
              ASSERT_NO_FATAL_FAILURE(d.ExpectKernelsAgree(what, &stepped));
            }
  EXPECT_EQ(stepped, 2 * 2 * 2 * 3 * 2 * 3);
}

// A quad whose second triangle maps the texture apart from the first (its own corner moved in
// the texture): where a row's two spans meet, each pixel must take its own triangle's walk, the
// first walk carried on past the meeting point lands on other texels. Sizes and angles put the
// meeting point at every lane of a step of eight, and at a step's first pixel.
TEST(RasterTurned, TurnedQuadsWhoseTrianglesMapApartDrawAsTheirRows) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  const std::vector<D3DCOLOR> argb = RandomTexels(313);
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  constexpr Shape kBentShapes[] = {{"sprite 40 x 36", 40, 36, true},
                                   {"band 90 x 12", 90, 12, true}};
  int stepped = 0;
  for (const Shape& sh : kBentShapes)
    for (double angle : {0.0005, 0.3, kPi / 4, 2.5})
      for (DWORD address : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP})
        for (D3DFORMAT format : kTargets) {
          const Surface background = PatternedTarget(format, 29, 6);
          auto state = EngineState(kW, kH);
          state.textures[0] = tex.texture;
          FilterLinear(&state, address);
          TexVertex q[4];
          TurnedSprite(sh, kPlaces[0], angle, 0xC4718B4Du, q);
          q[3].u += 9.0f / kTex;  // the second triangle's own corner
          q[3].v -= 3.5f / kTex;
          const Drawing d{state, q, background};
          const std::string what = std::string(sh.name) + ", angle " + std::to_string(angle) +
                                   ", address " + std::to_string(address) + ", target " +
                                   std::to_string(format);
          ASSERT_NO_FATAL_FAILURE(d.ExpectKernelsAgree(what, &stepped));
        }
  EXPECT_EQ(stepped, 2 * 4 * 2 * 3);
}

// A quad whose two triangles take different constants or different filters: flat shading with
// each triangle's own corner tinted apart (or alike), and a second triangle that shrinks the
// texture where the first enlarges it under minification and magnification filters that differ.
// Each triangle must draw as a draw of its own, on both kernel sets.
TEST(RasterTurned, TurnedQuadsWhoseTrianglesTintOrFilterApartDrawAsEachOnItsOwn) {
  const std::vector<D3DCOLOR> argb = RandomTexels(555);
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  const Surface background = PatternedTarget(D3DFMT_A8R8G8B8, 23, 4);
  struct Case {
    const char* name;
    DWORD shade, second;  // shading, the second triangle's flat corner's colour
    DWORD mag, min;
    float stretch;  // texels added to the far corner's u
  } cases[] = {
      {"flat, tinted apart", D3DSHADE_FLAT, 0x80FF2040u, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0},
      {"flat, faded apart", D3DSHADE_FLAT, 0x40C4718Bu, D3DTEXF_POINT, D3DTEXF_POINT, 0},
      {"flat, tinted alike", D3DSHADE_FLAT, 0xC4718B4Du, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0},
      {"smooth, minified apart", D3DSHADE_GOURAUD, 0xC4718B4Du, D3DTEXF_LINEAR, D3DTEXF_POINT, 90},
      {"smooth, magnified apart", D3DSHADE_GOURAUD, 0xC4718B4Du, D3DTEXF_POINT, D3DTEXF_LINEAR, 90},
  };
  for (const Case& c : cases)
    for (double angle : {0.3, 2.5}) {
      auto state = EngineState(kW, kH);
      state.textures[0] = tex.texture;
      FilterLinear(&state, D3DTADDRESS_WRAP);
      state.stage[0][D3DTSS_MAGFILTER] = c.mag;
      state.stage[0][D3DTSS_MINFILTER] = c.min;
      state.render[D3DRS_SHADEMODE] = c.shade;
      TexVertex q[4];
      TurnedSprite({"sprite 40 x 36", 40, 36, true}, kPlaces[0], angle, 0xC4718B4Du, q);
      q[2].diffuse = c.second;  // the fan's second triangle (2, 3, 0) is flat-shaded from it
      q[3].u += c.stretch / kTex;
      const std::string what = std::string(c.name) + ", angle " + std::to_string(angle);
      const Drawing d{state, q, background};
      Surface apart = background;
      apart.target.bits = apart.memory.data();
      for (const auto& t : {std::array<int, 3>{1, 2, 0}, std::array<int, 3>{2, 3, 0}}) {
        const TexVertex one[3] = {q[t[0]], q[t[1]], q[t[2]]};
        d3d8raster::Draw(state, apart.target, D3DPT_TRIANGLELIST, 1, one, sizeof(TexVertex),
                         kTexFvf);
      }
      const uint64_t before = d3d8raster::detail::TurnedQuadsDrawn();
      const Surface sse2 = d.Render(true, true, false);
      EXPECT_NE(d3d8raster::detail::TurnedQuadsDrawn(), before) << what;
      EXPECT_TRUE(sse2.memory == apart.memory) << what << ", SSE2";
      if (__builtin_cpu_supports("avx2")) {
        EXPECT_TRUE(d.Render(true, true, true).memory == apart.memory) << what << ", AVX2";
      }
    }
}

// Texture coordinates so far out that the walks of some rows end past what a walk can take:
// the quad's rows then start one by one with the walk's tests, the rows past the limit drawn
// by the span routine and the others walked. Still the pixels of the rows drawn apart.
TEST(RasterTurned, TurnedSpritesFarOutInTheTextureDrawAsTheirRows) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  const std::vector<D3DCOLOR> argb = RandomTexels(91);
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  // u times the texture's width within a few hundred texels of 2^28, the walk's limit.
  constexpr Source kFar = {8388600.0f, 0.2f, 8388607.0f, 0.9f};
  const Surface background(kW, kH, D3DFMT_A8R8G8B8, 0xff204060u);
  for (double angle : {0.3, kPi / 4, 2.5}) {
    auto state = EngineState(kW, kH);
    state.textures[0] = tex.texture;
    FilterLinear(&state, D3DTADDRESS_WRAP);
    TexVertex q[4];
    TurnedSprite({"sprite 40 x 36", 40, 36, true}, kPlaces[0], angle, 0xC4718B4Du, q, kFar);
    const Drawing d{state, q, background};
    const uint64_t before = d3d8raster::detail::TurnedQuadsDrawn();
    const Surface avx2 = d.Render(true, true, true);
    EXPECT_NE(d3d8raster::detail::TurnedQuadsDrawn(), before) << angle;
    const Surface avx2Rows = d.Render(true, false, true);
    const Surface sse2 = d.Render(true, true, false);
    EXPECT_TRUE(avx2.memory == avx2Rows.memory) << "angle " << angle << ", AVX2";
    EXPECT_TRUE(avx2.memory == sse2.memory) << "angle " << angle << ", AVX2 against SSE2";
    EXPECT_FALSE(avx2.memory == background.memory) << "angle " << angle << ", nothing drawn";
  }
}

// A primitive's walk step and the bounds on its rows' walk starts, u and v each from its own
// plane and the texture's own side, the columns' reach from x and the rows' from y: against the
// same sums taken one axis at a time, on planes and rectangles (wide, tall, far from the planes'
// origin) whose bounds fall either side of each limit. Two primitives set up together must come
// out as each set up on its own.
TEST(RasterTurned, TurnedRowsBoundEachAxisOnItsOwn) {
  using d3d8raster::detail::kWalkLimit, d3d8raster::detail::kWalkNearLimit,
      d3d8raster::detail::kWalkOne, d3d8raster::detail::kWalkStepLimit;
  static d3d8raster::detail::Pipeline p{};
  static d3d8raster::detail::Interp in{}, other{};
  p.fast.texCoordIndex = 1;
  in.filter[0] = D3DTEXF_LINEAR;
  const bool hasAvx2 = __builtin_cpu_supports("avx2");
  std::mt19937 rng(41);
  const auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const auto signedPow = [&](double lo, double hi) {
    return (rng() & 1 ? 1.0 : -1.0) * std::exp2(uniform(lo, hi));
  };
  int counts[2][2] = {};  // [inside][near]
  int longSteps = 0;
  for (int i = 0; i < 20000; ++i) {
    const int w = 1 << (rng() % 11), h = 1 << (rng() % 11);
    p.stages[0].texture.width = w;
    p.stages[0].texture.height = h;
    const int x0 = static_cast<int>(rng() % 4096), y0 = static_cast<int>(rng() % 4096);
    const int x1 = x0 + 1 + static_cast<int>(rng() % (i % 2 ? 3000 : 8));
    const int y1 = y0 + static_cast<int>(rng() % (i % 2 ? 6 : 3000));
    in.x0 = uniform(-100.0, 4200.0);
    in.y0 = uniform(-100.0, 4200.0);
    const int fastK = static_cast<int>(rng() % 3);
    in.fastK = fastK == 0 ? 0xffffffffu : fastK == 1 ? 0x80ffffffu : 0x12345678u;
    // Bounds from 2^10 to 2^31 texels (the limits are 2^19 and 2^28), steps from 2^-12 to 2^27.
    d3d8raster::detail::Plane u{signedPow(-2, 31) / w, signedPow(-12, 27) / w,
                                signedPow(-12, 27) / w},
        v{signedPow(-2, 31) / h, signedPow(-12, 27) / h, signedPow(-12, 27) / h};
    const double mx = std::max(std::fabs(x0 - in.x0), std::fabs(x1 - 1 - in.x0));
    const double my = std::max(std::fabs(y0 - in.y0), std::fabs(y1 - in.y0));
    if (i % 4 == 0) {
      // u's bound within a column's or a row's reach of the near limit, or of the other.
      const double limit = i % 8 ? kWalkNearLimit : kWalkLimit;
      const double reach = std::fabs(u.a) * mx + std::fabs(u.b) * my;
      const double c = (limit - 1.5) / w - reach + uniform(-2.0, 2.0) * std::fabs(u.a);
      if (c > 0) u.c = c;
    }
    in.tex[1][0] = u;
    in.tex[1][1] = v;
    d3d8raster::detail::TurnedRows t;
    t.Setup(p, in, true, x0, y0, x1, y1);
    const double su = u.a * w, sv = v.a * h;
    const std::string what = "case " + std::to_string(i);
    if (hasAvx2) {
      // Set up together with a second primitive (its own constant, now and then point-sampled,
      // either first or second; the first's planes and rectangle, or those swapped about and
      // a rectangle of its own): each as set up on its own.
      const bool apart = i % 3 != 0;
      other = in;
      other.tex[1][0] = apart ? v : u;
      other.tex[1][1] = apart ? u : v;
      if (apart) other.x0 = in.y0;
      other.fastK = in.fastK ^ 0x01000000u;
      other.filter[0] = i % 5 == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
      const int x2 = apart ? y0 % 977 : x0, y2 = apart ? x0 % 501 : y0;
      const int rect[2][4] = {{x0, y0, x1, y1},
                              {x2, y2, apart ? x2 + 9 : x1, apart ? y2 + y1 % 501 : y1}};
      const bool swap = i % 2;
      const d3d8raster::detail::Interp* two[2] = {swap ? &other : &in, swap ? &in : &other};
      const int(*r)[4] = rect;
      const int rects[2][4] = {{r[swap][0], r[swap][1], r[swap][2], r[swap][3]},
                               {r[!swap][0], r[!swap][1], r[!swap][2], r[!swap][3]}};
      d3d8raster::detail::TriangleRows rows[2];
      for (int k = 0; k < 2; ++k) {
        rows[k].xStart = rects[k][0];
        rows[k].yStart = rects[k][1];
        rows[k].xEnd = rects[k][2];
        rows[k].yEnd = rects[k][3];
      }
      d3d8raster::detail::TurnedRows together[2];
      d3d8raster::detail::OriginLanes origins;
      d3d8raster::detail::TurnedRows::SetupTwoAvx2(p, two, rows, together, &origins);
      for (int k = 0; k < 2; ++k) {
        // The walks' origins of both, u then v of each.
        for (int axis = 0; axis < 2; ++axis) {
          const int lane = 2 * k + axis;
          const d3d8raster::detail::Plane& plane = two[k]->tex[p.fast.texCoordIndex][axis];
          ASSERT_EQ(origins.c[lane], plane.c) << what << ", lane " << lane;
          ASSERT_EQ(origins.minusA[lane], -plane.a) << what << ", lane " << lane;
          ASSERT_EQ(origins.b[lane], plane.b) << what << ", lane " << lane;
          ASSERT_EQ(origins.x0[lane], two[k]->x0) << what << ", lane " << lane;
          ASSERT_EQ(origins.y0[lane], two[k]->y0) << what << ", lane " << lane;
          ASSERT_EQ(origins.size[lane], (axis == 0 ? w : h) * kWalkOne)
              << what << ", lane " << lane;
        }
      }
      for (int k = 0; k < 2; ++k) {
        d3d8raster::detail::TurnedRows alone;
        alone.Setup(p, *two[k], true, rects[k][0], rects[k][1], rects[k][2], rects[k][3]);
        const d3d8raster::detail::TurnedRows& o = together[k];
        const std::string which = what + ", together as " + std::to_string(k);
        ASSERT_EQ(o.avx2, alone.avx2) << which;
        ASSERT_EQ(o.inside, alone.inside) << which;
        ASSERT_EQ(o.near, alone.near) << which;
        ASSERT_EQ(o.m.on, alone.m.on) << which;
        ASSERT_EQ(o.m.k, alone.m.k) << which;
        ASSERT_EQ(o.m.texMask, alone.m.texMask) << which;
        ASSERT_EQ(o.w, alone.w) << which;
        ASSERT_EQ(o.h, alone.h) << which;
        ASSERT_EQ(o.du, alone.du) << which;
        ASSERT_EQ(o.dv, alone.dv) << which;
      }
    }
    if (!(std::fabs(su) < kWalkStepLimit && std::fabs(sv) < kWalkStepLimit)) {
      ++longSteps;
      EXPECT_FALSE(t.inside || t.near) << what;
      continue;
    }
    ASSERT_EQ(t.du, static_cast<int64_t>(su * kWalkOne)) << what;
    ASSERT_EQ(t.dv, static_cast<int64_t>(sv * kWalkOne)) << what;
    ASSERT_EQ(t.w, w);
    ASSERT_EQ(t.h, h);
    const double bu = (std::fabs(u.c) + std::fabs(u.a) * mx + std::fabs(u.b) * my) * w + 1.5;
    const double bv = (std::fabs(v.c) + std::fabs(v.a) * mx + std::fabs(v.b) * my) * h + 1.5;
    const bool inside = bu < kWalkLimit && bv < kWalkLimit;
    const bool near = bu < kWalkNearLimit && bv < kWalkNearLimit;
    ASSERT_EQ(t.inside, inside) << what;
    ASSERT_EQ(t.near, near) << what;
    ++counts[inside][near];
  }
  // Every outcome met many times.
  EXPECT_GT(longSteps, 100);
  EXPECT_GT(counts[0][0], 100);
  EXPECT_GT(counts[1][0], 100);
  EXPECT_GT(counts[1][1], 100);
}

// Texture coordinates a few hundred texels either side of the farthest at which the steps'
// walk starts are truncated beside 1.5 2^52 (kWalkNearLimit): short of it the quad is drawn as
// steps, past it as rows, and either way as the rows drawn apart and the SSE2 kernels draw it.
TEST(RasterTurned, TurnedSpritesAtTheStepsWalkBoundDrawAsTheirRows) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  const std::vector<D3DCOLOR> argb = RandomTexels(93);
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, argb);
  const float limit = static_cast<float>(d3d8raster::detail::kWalkNearLimit) / kTex;
  const struct {
    Source src;
    bool steps;
  } kCases[] = {{{limit - 14.0f, 0.2f, limit - 12.8f, 1.4f}, true},
                {{0.3f, limit - 14.0f, 1.1f, limit - 13.0f}, true},
                {{limit + 6.0f, 0.2f, limit + 7.2f, 1.4f}, false},
                {{0.3f, limit + 6.0f, 1.1f, limit + 7.0f}, false}};
  const Surface background = PatternedTarget(D3DFMT_A8R8G8B8, 37, 5);
  for (const auto& c : kCases)
    for (double angle : {0.3, kPi / 4, 2.5}) {
      auto state = EngineState(kW, kH);
      state.textures[0] = tex.texture;
      state.render[D3DRS_SRCBLEND] = kBlends[1].src;
      state.render[D3DRS_DESTBLEND] = kBlends[1].dst;
      FilterLinear(&state, D3DTADDRESS_WRAP);
      TexVertex q[4];
      TurnedSprite({"sprite 40 x 36", 40, 36, true}, kPlaces[0], angle, 0xC4718B4Du, q, c.src);
      const Drawing d{state, q, background};
      int stepped = 0;
      const std::string what = "source " + std::to_string(c.src.u0) + ", " +
                               std::to_string(c.src.v0) + ", angle " + std::to_string(angle);
      ASSERT_NO_FATAL_FAILURE(d.ExpectKernelsAgree(what, &stepped));
      EXPECT_EQ(stepped, c.steps ? 1 : 0) << what;
    }
}

// The walks' starts are truncated to 64-bit integers four at a time, by shifts of the mantissa
// (|x| < 2^60) or beside 1.5 2^52 (|x| < 2^51), where the scalar conversion takes one at a time:
// each must agree with it on every double in its range, at the binary point's every position,
// on both sides of zero and of each whole number, at the range's ends, and on zero and the
// smallest values.
__attribute__((target("avx2"))) void TruncateFour(bool near, const double in[4], int64_t out[4]) {
  const __m256d x = _mm256_loadu_pd(in);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      near ? d3d8raster::detail::TruncateNearToInt64x4(x)
                           : d3d8raster::detail::TruncateToInt64x4(x));
}
TEST(RasterTurned, WalkStartsTruncateAsTheScalarConversion) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  for (const int top : {60, 51}) {
    const double limit = std::ldexp(1.0, top);
    std::vector<double> values = {0.0,     -0.0,     5e-324,        -5e-324,       0.25,   -0.25,
                                  0.99999, -0.99999, 1.0,           -1.0,          1.5,    -1.5,
                                  2.0,     -2.5,     1073741823.75, -1073741824.5, 0x1p50, -0x1p50};
    for (int e = -3; e < top; ++e)
      for (double f : {1.0, 1.0000000001, 1.5, 1.9999999999}) {
        const double x = std::ldexp(f, e);
        for (double v : {x, -x, std::nextafter(x, 0.0), -std::nextafter(x, 0.0),
                         std::nextafter(x, 1e300), -std::nextafter(x, 1e300)})
          if (std::fabs(v) < limit) values.push_back(v);
      }
    for (double end : {limit - 1.0, limit - 0.5, limit - 1.5, std::nextafter(limit, 0.0)})
      values.insert(values.end(), {end, -end});
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> walk(-limit, limit), near(-4096.0, 4096.0);
    for (int i = 0; i < 4000; ++i) values.push_back(i % 2 ? walk(rng) : near(rng) * 0x1p32);
    while (values.size() % 4 != 0) values.push_back(0.5);
    for (size_t i = 0; i < values.size(); i += 4) {
      int64_t got[4];
      TruncateFour(top == 51, &values[i], got);
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(got[k], static_cast<int64_t>(values[i + k]))
            << "below 2^" << top << ": " << std::hexfloat << values[i + k];
    }
  }
}

// The filtered texels times the constant by one rounding multiply with the constant's scales
// must give the products of the division by 255 for every texel and constant byte, in every
// channel's lane, the kept channels taken as 255. out: the texels' lanes lo and hi modulated by
// the division ([0], [1]), then by the scales ([2], [3]).
__attribute__((target("avx2"))) void ModulateBothWays(uint32_t k, const uint16_t keep[16],
                                                      const uint16_t texels[2][16],
                                                      uint16_t out[4][16]) {
  using namespace d3d8raster::detail;
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels[0]));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels[1]));
  const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep));
  __m256i lanes[4] = {lo, hi, lo, hi};
  const __m256i k16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(k)));
  ModulateLanes(&lanes[0], &lanes[1], k16, kept, ShadeConstants());
  ModulateScaled(&lanes[2], &lanes[3], ModulateScaleLanes(k), kept);
  for (int r = 0; r < 4; ++r) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r]), lanes[r]);
}
TEST(RasterTurned, ModulationByScalesMatchesTheDivisionForEveryTexelAndConstant) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  // No kept channel, and the blue and alpha kept.
  const uint16_t keeps[2][4] = {{0, 0, 0, 0}, {0xff, 0, 0, 0xff}};
  for (const auto& keepBytes : keeps)
    for (int c = 0; c < 256; ++c) {
      // Each channel's constant byte runs through all 256 values, each channel a different one.
      const uint32_t k = static_cast<uint32_t>(c) | static_cast<uint32_t>(255 - c) << 8 |
                         static_cast<uint32_t>((c * 37 + 11) & 255) << 16 |
                         static_cast<uint32_t>(c ^ 0x5a) << 24;
      uint16_t keepLanes[16];
      for (int i = 0; i < 16; ++i) keepLanes[i] = keepBytes[i % 4];
      for (int t0 = 0; t0 < 256; t0 += 8) {
        // Texels t0 .. t0 + 7 in every channel: pixel p of the sixteen lanes of lo and hi.
        uint16_t texels[2][16];
        for (int i = 0; i < 16; ++i) {
          texels[0][i] = static_cast<uint16_t>(t0 + i / 4);
          texels[1][i] = static_cast<uint16_t>(t0 + 4 + i / 4);
        }
        uint16_t out[4][16];
        ModulateBothWays(k, keepLanes, texels, out);
        for (int h = 0; h < 2; ++h)
          for (int i = 0; i < 16; ++i) {
            const unsigned byte = k >> 8 * (i % 4) & 255;
            const unsigned t = keepBytes[i % 4] ? 255u : texels[h][i];
            ASSERT_EQ(out[h][i], (t * byte + 127) / 255) << "texel " << t << ", constant " << byte;
            ASSERT_EQ(out[2 + h][i], out[h][i]) << "texel " << t << ", constant " << byte;
          }
      }
    }
}

// A turned sprite drawn from its own target, its rows past a shading chunk drawn by the span
// routine between the steps of the rows around them: every pixel must read the texels as the
// rows drawn one by one leave them, so the rows before a long one are drawn before it. (Each
// row reads rows well above or below its own: within a row the routines read and write in
// pieces of their own sizes.)
TEST(RasterTurned, TurnedSpritesDrawnFromTheirOwnTargetReadItAsTheRowsLeaveIt) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  const Shape band = {"band 150 x 14", 150, 14, false};
  // The band's texels ten rows below the pixels they fill (each row reads rows drawn after it,
  // as they were), or ten above (rows drawn before it); turned by a hair, so that the rows
  // read are 6 to 14 rows away.
  constexpr Source kBelow = {5.0f / kW, 35.0f / kH, 155.0f / kW, 49.0f / kH};
  constexpr Source kAbove = {5.0f / kW, 15.0f / kH, 155.0f / kW, 29.0f / kH};
  for (const Source& src : {kBelow, kAbove})
    for (double angle : {0.05, -0.04})
      for (const Blend& b : {kBlends[0], kBlends[1]}) {
        const Surface background = PatternedTarget(D3DFMT_A8R8G8B8, 37, 5);
        auto state = EngineState(kW, kH);
        state.render[D3DRS_SRCBLEND] = b.src;
        state.render[D3DRS_DESTBLEND] = b.dst;
        FilterLinear(&state, D3DTADDRESS_CLAMP);
        TexVertex q[4];
        TurnedSprite(band, kPlaces[0], angle, 0xC4718B4Du, q, src);
        // Drawn into a copy of the background from that copy itself (self), or from the
        // background as it was.
        const auto render = [&](bool self, bool fused, bool avx2) {
          Surface s = background;
          s.target.bits = s.memory.data();
          d3d8raster::Texture& t = state.textures[0];
          t.bits = self ? s.memory.data() : background.memory.data();
          t.pitch = s.target.pitch;
          t.width = kW;
          t.height = kH;
          t.format = D3DFMT_A8R8G8B8;
          d3d8raster::detail::SetAvx2Allowed(avx2);
          d3d8raster::detail::SetTurnedRowsFused(fused);
          d3d8raster::Draw(state, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
          d3d8raster::detail::SetTurnedRowsFused(true);
          d3d8raster::detail::SetAvx2Allowed(true);
          return s;
        };
        const std::string what = "source v " + std::to_string(src.v0) + ", angle " +
                                 std::to_string(angle) + ", blend " + b.name;
        const uint64_t before = d3d8raster::detail::TurnedQuadStepsDrawn();
        const Surface steps = render(true, true, true);
        ASSERT_NE(d3d8raster::detail::TurnedQuadStepsDrawn(), before) << what;
        // Read from above, the texels include some the draw wrote.
        ASSERT_EQ(steps.memory == render(false, true, true).memory, src.v0 == kBelow.v0) << what;
        ASSERT_TRUE(steps.memory == render(true, false, true).memory) << what << ", AVX2 rows";
        ASSERT_TRUE(steps.memory == render(true, true, false).memory) << what << ", SSE2";
      }
}

// A target whose last row ends where its memory does, right before a page the process may not
// touch: a draw that reads or writes a byte past the last pixel faults.
class GuardedTarget {
 public:
  GuardedTarget(D3DFORMAT format, const std::vector<BYTE>& bytes) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const int bpp = d3d8raster::BytesPerPixel(format);
    size_ = static_cast<size_t>(kW) * bpp * kH;
    mapped_ = (size_ + page - 1) / page * page + page;
    void* const m =
        mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(m, MAP_FAILED);
    base_ = static_cast<BYTE*>(m);
    EXPECT_EQ(mprotect(base_ + mapped_ - page, page, PROT_NONE), 0);
    target.bits = base_ + mapped_ - page - size_;
    target.pitch = kW * bpp;
    target.width = kW;
    target.height = kH;
    target.format = format;
    std::copy_n(bytes.begin(), std::min(bytes.size(), size_), target.bits);
  }
  ~GuardedTarget() { munmap(base_, mapped_); }
  GuardedTarget(const GuardedTarget&) = delete;
  GuardedTarget& operator=(const GuardedTarget&) = delete;
  std::vector<BYTE> Bytes() const { return {target.bits, target.bits + size_}; }
  d3d8raster::Target target;

 private:
  BYTE* base_ = nullptr;
  size_t size_ = 0, mapped_ = 0;
};

// Turned sprites whose last steps reach the end of a target without padding after its rows
// (each blend, each target format): the steps touch no byte past the last pixel and draw what
// the rows drawn one by one draw.
TEST(RasterTurned, TurnedSpritesAtTheEndOfTheTargetTouchNothingPastIt) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  const TextureData tex(kTex, kTex, D3DFMT_A8R8G8B8, RandomTexels(77));
  int stepped = 0;
  for (D3DFORMAT format : kTargets)
    for (const Blend& b : kBlends)
      // Over the target's last corner, moved a pixel at a time: the last row's last step ends
      // at each of its eight pixels past the target's last.
      for (int past = 0; past < 8; ++past)
        for (double angle : {0.3, 2.5}) {
          const Place pl = {"corner", static_cast<float>(kW + past), kH};
          const Surface background = PatternedTarget(format, 29, 3);
          const auto state = FilteredBlend(tex, b, D3DTADDRESS_CLAMP);
          TexVertex q[4];
          TurnedSprite(kShapes[0], pl, angle, 0xC4718B4Du, q);
          // The background's rows without the padding after each.
          std::vector<BYTE> rows;
          const int rowBytes = kW * d3d8raster::BytesPerPixel(format);
          for (int y = 0; y < kH; ++y) {
            const auto from = background.memory.begin() + y * background.target.pitch;
            rows.insert(rows.end(), from, from + rowBytes);
          }
          const auto render = [&](bool fused) {
            GuardedTarget t(format, rows);
            d3d8raster::detail::SetTurnedRowsFused(fused);
            d3d8raster::Draw(state, t.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
            d3d8raster::detail::SetTurnedRowsFused(true);
            return t.Bytes();
          };
          const std::string what = "corner moved by " + std::to_string(past) + ", angle " +
                                   std::to_string(angle) + ", blend " + b.name + ", target " +
                                   std::to_string(format);
          const uint64_t before = d3d8raster::detail::TurnedQuadStepsDrawn();
          const std::vector<BYTE> steps = render(true);
          stepped += d3d8raster::detail::TurnedQuadStepsDrawn() != before;
          ASSERT_TRUE(steps == render(false)) << what;
        }
  EXPECT_GT(stepped, 0);
}

}  // namespace
}  // namespace raster_test
