// Composite scenes of the kinds the game draws, compared with the reference rasterizer: a
// scaled background, modulated alpha-blended sprites, a rotated sprite and an additive glow.
// Linear filtering rounds each sample, and the rounding can carry through modulation and
// blending: tolerance 2 per channel.
#include <gtest/gtest.h>

#include <cmath>

#include "raster_fixture.h"

namespace raster_test {
namespace {

constexpr int kW = 96, kH = 72;

struct Scene {
  Surface device{kW, kH, D3DFMT_A8R8G8B8, 0xFF000000};
  reference::Picture ref{kW, kH, 0xFF000000};

  // Draws the fan into both pictures with the same texture and blend factors.
  void Draw(const TexVertex* v, const TextureData& tex, const std::vector<D3DCOLOR>& argb,
            DWORD src, DWORD dst) {
    auto st = EngineState(kW, kH);
    st.render[D3DRS_SRCBLEND] = src;
    st.render[D3DRS_DESTBLEND] = dst;
    st.textures[0] = tex.texture;
    st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
    d3d8raster::Draw(st, device.target, D3DPT_TRIANGLEFAN, 2, v, sizeof(TexVertex), kTexFvf);
    reference::State rst;
    rst.blend = true;
    rst.srcBlend = src;
    rst.destBlend = dst;
    const reference::Vertex rv[4] = {ToReference(v[0]), ToReference(v[1]), ToReference(v[2]),
                                     ToReference(v[3])};
    reference::DrawFan(&ref, rst,
                       ReferenceTexture(tex.texture.width, tex.texture.height, argb, true, false),
                       rv, 4);
  }

  void ExpectMatch(const char* what) {
    int worst = 0, exact = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int d = ChannelDistance(device.At(x, y), ref.At(x, y));
        worst = d > worst ? d : worst;
        exact += d == 0;
      }
    EXPECT_LE(worst, 2) << what;
    EXPECT_GT(exact, kW * kH * 9 / 10) << what;
  }
};

// The engine's quad for source rectangle (sl, st, sr, sb) of a tw x th texture into destination
// (l, t, r, b): texel offset 0.5 inward, screen offset -0.5.
void EngineQuad(TexVertex q[4], float l, float t, float r, float b, int sl, int st, int sr, int sb,
                int tw, int th, D3DCOLOR color) {
  Quad(q, l - 0.5f, t - 0.5f, r - 0.5f, b - 0.5f, color, (sl + 0.5f) / tw, (st + 0.5f) / th,
       (sr - 0.5f) / tw, (sb - 0.5f) / th);
}

// Rotates the quad about the destination's centre, keeping positions on the 1/256 grid that
// the rasterizer snaps to (the reference does not snap).
void Rotate(TexVertex q[4], float cx, float cy, double angle) {
  for (int i = 0; i < 4; ++i) {
    const double dx = q[i].x - cx, dy = q[i].y - cy;
    const double x = cx + dx * std::cos(angle) - dy * std::sin(angle);
    const double y = cy + dx * std::sin(angle) + dy * std::cos(angle);
    q[i].x = static_cast<float>(std::round(x * 256) / 256);
    q[i].y = static_cast<float>(std::round(y * 256) / 256);
  }
}

std::vector<D3DCOLOR> Pattern(int w, int h, int seed, bool alpha) {
  std::vector<D3DCOLOR> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const DWORD a = alpha ? ((x * 37 + y * 11 + seed) & 0xff) : 0xff;
      const DWORD r = (x * 255 / (w - 1) + seed) & 0xff, g = (y * 255 / (h - 1)) & 0xff;
      const DWORD b = ((x ^ y) * 29 + seed * 3) & 0xff;
      out[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return out;
}

TEST(RasterScene, BackgroundSpritesRotatedSpriteAndGlow) {
  Scene scene;
  const auto bgPixels = Pattern(24, 18, 5, false);
  const auto sheetPixels = Pattern(32, 16, 90, true);
  const auto glowPixels = Pattern(16, 16, 200, true);
  TextureData bg(24, 18, D3DFMT_X8R8G8B8, bgPixels);
  TextureData sheet(32, 16, D3DFMT_A8R8G8B8, sheetPixels);
  TextureData glow(16, 16, D3DFMT_A8R8G8B8, glowPixels);
  TexVertex q[4];

  // Background stretched 4x over the whole target.
  EngineQuad(q, 0, 0, kW, kH, 0, 0, 24, 18, 24, 18, 0xFFFFFFFF);
  scene.Draw(q, bg, bgPixels, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  scene.ExpectMatch("background");

  // 16 x 16 sprites from both frames of the sheet, colour-modulated, some partly off-target.
  const int spots[][2] = {{4, 4}, {30, 10}, {50, 40}, {88, 60}, {-8, 30}};
  for (int i = 0; i < 5; ++i) {
    const int x = spots[i][0], y = spots[i][1], frame = (i & 1) * 16;
    EngineQuad(q, x, y, x + 16, y + 16, frame, 0, frame + 16, 16, 32, 16,
               i == 2 ? 0x80FFFFFF : 0xE0FF8060);
    scene.Draw(q, sheet, sheetPixels, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  }
  scene.ExpectMatch("sprites");

  // A 32 x 32 sprite (the sheet scaled up) rotated by 30 degrees about its centre.
  EngineQuad(q, 40, 20, 72, 52, 0, 0, 16, 16, 32, 16, 0xFFFFFFFF);
  Rotate(q, 56, 36, 3.14159265358979 / 6);
  scene.Draw(q, sheet, sheetPixels, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  scene.ExpectMatch("rotated sprite");

  // Additive glow over everything.
  EngineQuad(q, 20, 8, 52, 40, 0, 0, 16, 16, 16, 16, 0xC0FFE0A0);
  scene.Draw(q, glow, glowPixels, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  scene.ExpectMatch("glow");
}

}  // namespace
}  // namespace raster_test
