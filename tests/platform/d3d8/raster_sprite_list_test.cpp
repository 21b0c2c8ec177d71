// Sprites as batches draw them: rectangles whose pixels each take one texel whole (point
// sampled, or filtered with every pixel on a texel centre) go through the filtered rows' one
// pass and must give the general routine's pixels to the bit, on both kernel sets; and a long
// triangle list of sprite quads draws each quad as that quad drawn alone, copies of one drawn
// before taken from what its setup kept.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/span.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

constexpr int kW = 120, kH = 40, kTexW = 96, kTexH = 24;

Surface Backdrop(D3DFORMAT format) { return Patterned(kW, kH, format); }

// X8R8G8B8 texels carry noise in their unused byte.
TextureData Texels(D3DFORMAT format, const std::vector<D3DCOLOR>& argb) {
  TextureData t(kTexW, kTexH, format, argb);
  if (format == D3DFMT_X8R8G8B8)
    for (int i = 0; i < kTexW * kTexH; ++i)
      t.memory[static_cast<size_t>((i / kTexW) * t.texture.pitch + 4 * (i % kTexW) + 3)] =
          static_cast<BYTE>(argb[static_cast<size_t>(i)] >> 9);
  return t;
}

// The engine's sprite of w x h pixels at (l, t) from texel (sl, st): texel edges on pixel edges.
void Sprite(TexVertex q[4], int l, int t, int w, int h, int sl, int st, DWORD colour) {
  Quad(q, l - 0.5f, t - 0.5f, l + w - 0.5f, t + h - 0.5f, colour, static_cast<float>(sl) / kTexW,
       static_cast<float>(st) / kTexH, static_cast<float>(sl + w) / kTexW,
       static_cast<float>(st + h) / kTexH);
}

struct Rect {
  const char* name;
  int l, t, w, h, sl, st;
};
constexpr Rect kRects[] = {
    {"16 x 16", 7, 5, 16, 16, 3, 2},
    {"wide rows", 10, 20, 80, 9, 8, 4},
    {"a partial step", 100, 30, 5, 3, 40, 9},
    {"clipped", -6, -4, 30, 12, 0, 0},
    {"clipped right, wide", 50, 25, 85, 20, 2, 1},
};

TEST(RasterSpriteList, WholeTexelRectanglesMatchTheGeneralRoutineBitForBit) {
  std::mt19937 rng(3);
  std::vector<D3DCOLOR> argb(kTexW * kTexH);
  for (D3DCOLOR& c : argb) c = static_cast<D3DCOLOR>(rng());
  const TextureData textures[] = {Texels(D3DFMT_A8R8G8B8, argb), Texels(D3DFMT_X8R8G8B8, argb)};
  const DWORD blends[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {D3DBLEND_ONE, D3DBLEND_ONE},
                             {D3DBLEND_SRCALPHA, D3DBLEND_ONE}};
  for (const Rect& r : kRects)
    for (const auto& blend : blends)
      for (const TextureData& tex : textures)
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
          for (D3DFORMAT target : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
            for (DWORD colour : {0xFFFFFFFFu, 0xC0A05030u}) {
              auto state = EngineState(kW, kH);
              state.textures[0] = tex.texture;
              state.render[D3DRS_SRCBLEND] = blend[0];
              state.render[D3DRS_DESTBLEND] = blend[1];
              state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = filter;
              TexVertex q[4];
              Sprite(q, r.l, r.t, r.w, r.h, r.sl, r.st, colour);
              Surface out[3] = {Backdrop(target), Backdrop(target), Backdrop(target)};
              for (int k = 0; k < 3; ++k)  // general, SSE2, AVX2
                WithPaths(k != 0, k == 2, [&] {
                  d3d8raster::Draw(state, out[k].target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex),
                                   kTexFvf);
                });
              const std::string what =
                  std::string(r.name) + ", blend " + std::to_string(blend[0]) + "/" +
                  std::to_string(blend[1]) + ", texture " + std::to_string(tex.texture.format) +
                  ", filter " + std::to_string(filter) + ", target " + std::to_string(target) +
                  ", colour " + std::to_string(colour);
              ASSERT_TRUE(out[1].memory == out[0].memory) << what << " (SSE2)";
              ASSERT_TRUE(out[2].memory == out[0].memory) << what << " (AVX2)";
            }
}

TEST(RasterSpriteList, EachQuadOfAListIsDrawnAsItsQuadAlone) {
  std::mt19937 rng(11);
  std::vector<D3DCOLOR> argb(kTexW * kTexH);
  for (D3DCOLOR& c : argb) c = static_cast<D3DCOLOR>(rng());
  const TextureData tex = Texels(D3DFMT_A8R8G8B8, argb);
  auto state = EngineState(kW, kH);
  state.textures[0] = tex.texture;
  state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
  // Sprites of three kinds moved by whole pixels, some across the target's edges, one turned,
  // one in two colours (neither kept nor copied), as a list of two triangles each.
  std::vector<TexVertex> list;
  for (int i = 0; i < 60; ++i) {
    const int kind = static_cast<int>(rng() % 3);
    const int w = kind == 2 ? 70 : 12 + 4 * kind, h = kind == 2 ? 5 : 10;
    TexVertex q[4];
    Sprite(q, static_cast<int>(rng() % (kW + 10)) - 10, static_cast<int>(rng() % (kH + 6)) - 6, w,
           h, 4 * kind, 2 * kind, static_cast<DWORD>(rng()) | 0x20000000u);
    if (i == 17)
      for (TexVertex& v : q) v.x += (v.y - q[0].y) * 0.3f;
    if (i == 23) q[2].diffuse ^= 0x00FF0000u;
    for (int k : {0, 1, 2, 2, 3, 0}) list.push_back(q[k]);
  }
  const UINT quads = static_cast<UINT>(list.size() / 6);
  Surface alone = Backdrop(D3DFMT_X8R8G8B8), together = Backdrop(D3DFMT_X8R8G8B8);
  for (UINT i = 0; i < quads; ++i)
    d3d8raster::Draw(state, alone.target, D3DPT_TRIANGLELIST, 2, &list[6 * i], sizeof(TexVertex),
                     kTexFvf);
  const uint64_t before = d3d8raster::detail::QuadsDrawnAgain();
  d3d8raster::Draw(state, together.target, D3DPT_TRIANGLELIST, 2 * quads, list.data(),
                   sizeof(TexVertex), kTexFvf);
  EXPECT_GE(d3d8raster::detail::QuadsDrawnAgain() - before, 10u);
  EXPECT_TRUE(together.memory == alone.memory);
  // Each pixel on a texel centre: the general routine's pixels too.
  Surface general = Backdrop(D3DFMT_X8R8G8B8);
  WithPaths(false, true, [&] {
    d3d8raster::Draw(state, general.target, D3DPT_TRIANGLELIST, 2 * quads, list.data(),
                     sizeof(TexVertex), kTexFvf);
  });
  EXPECT_TRUE(together.memory == general.memory);
}

}  // namespace
}  // namespace raster_test
