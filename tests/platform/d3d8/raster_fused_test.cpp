// Filtered rectangles drawn texture row to target in one pass (AVX2, 32-bit textures, the
// planned blends into A8R8G8B8, X8R8G8B8 and R5G6B5 targets) against the routines they stand in
// for: the SSE2 kernels to the bit, and the general routine within the 8-bit weights' rounding. The
// shapes reach each way a step finds its texels: in order (one texel a pixel), picked (texture
// scaled a little), gathered (minified, wrapped across the texture's edge, at the texture's right
// edge), partial steps and rectangles clipped by the target, on narrow rows and on rows wide
// enough to be filtered across once a texture row (rows where the weight down is 0 among them),
// and rectangles magnified down, whose texture rows are filtered across once and kept.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/d3d8/span.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

constexpr int kW = 96, kH = 40, kTexW = 40, kTexH = 24;

struct Shape {
  const char* name;
  int l, t, w, h;  // pixels
  float sl, st;    // first texel (engine mapping: texel offset `off`, screen offset -0.5)
  float sw, sh;    // texels drawn
  float off;
  bool wrap;
};
// clang-format off
constexpr Shape kShapes[] = {
    {"texel centres, 16 over 16", 10, 5, 16, 16, 3, 2, 16, 16, 0.5f, false},
    {"a little over one texel a pixel", 2, 3, 61, 9, 0, 1, 37.2f, 10, 0.0f, false},
    {"one to one, shifted", 7, 1, 29, 6, 1.3f, 0.4f, 29, 6, 0.0f, false},
    {"magnified 1.3 times", 30, 10, 26, 20, 5, 3, 20, 15, 0.5f, false},
    {"wide, magnified 2.4 times", 1, 30, 90, 6, 0, 2, 38, 6, 0.0f, false},
    {"minified twice", 4, 20, 17, 8, 1, 2, 34, 16, 0.5f, false},
    {"across the wrapped edge", 40, 12, 23, 7, 30, 20, 19, 7, 0.3f, true},
    {"clamped at the right edge", 50, 2, 30, 12, 22, 0, 25, 12, 0.0f, false},
    {"partial step only", 80, 30, 5, 3, 8, 8, 5, 3, 0.5f, false},
    {"clipped on every side", -5, -3, kW + 9, kH + 7, 0.2f, 0.3f, kW + 9, kH + 7, 0.0f, true},
    // Wide rows, filtered across once a texture row.
    {"wide, 79 texels over 80 pixels", 3, 2, 80, 23, 0, 0, 80, 23, 0.5f, true},
    {"wide, a little over one texel a pixel", 9, 20, 75, 13, 2.6f, 3.1f, 81, 15.5f, 0.0f, true},
    {"wide, minified across, two texels a pixel down", 0, 27, 70, 9, 1, 1, 140, 18, 0.5f, true},
    {"wide, magnified across to the right edge, rows centred", 20, 0, 70, 20, 10, 2, 35, 20, 0.5f, false},
    // Magnified down at least one and a half times: texture rows filtered across once and kept,
    // each output row filtered down from them.
    {"magnified twice down, one step wide", 5, 2, 8, 30, 3, 4, 6, 15, 0.5f, false},
    {"magnified twice down, a part step at the end", 20, 4, 13, 32, 7, 2, 10, 16, 0.3f, false},
    {"magnified twice down, narrower than a step", 88, 6, 5, 24, 2, 2, 4, 12, 0.5f, false},
    {"magnified three times down, a chunk and a part step", 10, 1, 70, 36, 0, 5, 30, 12, 0.0f, true},
};
// clang-format on

struct Blend {
  const char* name;
  DWORD src, dst;
};
constexpr Blend kBlendCases[] = {{"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                 {"add", D3DBLEND_ONE, D3DBLEND_ONE},
                                 {"alpha add", D3DBLEND_SRCALPHA, D3DBLEND_ONE}};

struct Stage {
  const char* name;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};
// clang-format off
constexpr Stage kStageCases[] = {
    {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {"texture alpha, diffuse colour", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
};
// clang-format on

Surface Render(const d3d8raster::DrawState& state, D3DFORMAT format, const TexVertex* q, bool fast,
               bool avx2) {
  Surface s(kW, kH, format);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      d3d8raster::PackColor(format, 0x01000000u * ((x * 11 + y * 5) & 255) + 0x30507u * (x ^ y),
                            s.PixelAddress(x, y));
  d3d8raster::detail::SetAvx2Allowed(avx2);
  d3d8raster::detail::SetFastPaths(fast);
  d3d8raster::Draw(state, s.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kTexFvf);
  d3d8raster::detail::SetFastPaths(true);
  d3d8raster::detail::SetAvx2Allowed(true);
  return s;
}

TEST(RasterFused, FilteredRectanglesMatchTheSse2KernelsAndTheGeneralRoutine) {
  std::mt19937 rng(77);
  std::vector<D3DCOLOR> argb(kTexW * kTexH);
  for (D3DCOLOR& c : argb) c = static_cast<D3DCOLOR>(rng());
  TextureData textures[] = {TextureData(kTexW, kTexH, D3DFMT_A8R8G8B8, argb),
                            TextureData(kTexW, kTexH, D3DFMT_X8R8G8B8, argb),
                            TextureData(kTexW, kTexH, D3DFMT_X8R8G8B8, argb)};
  // The last one with its unused top bytes as an application may leave them: the routines must
  // take the texels' alpha as all ones whatever is stored there.
  {
    TextureData& x = textures[2];
    for (int y = 0; y < kTexH; ++y)
      for (int i = 0; i < kTexW; ++i)
        x.memory[static_cast<size_t>(y) * x.texture.pitch + 4 * i + 3] = static_cast<BYTE>(rng());
  }
  for (const Shape& sh : kShapes)
    for (const Blend& b : kBlendCases)
      for (const Stage& st : kStageCases)
        for (const TextureData& tex : textures)
          for (D3DFORMAT target : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
            for (DWORD colour : {0xFFFFFFFFu, 0xC0A05030u}) {
              auto state = EngineState(kW, kH);
              state.textures[0] = tex.texture;
              state.render[D3DRS_SRCBLEND] = b.src;
              state.render[D3DRS_DESTBLEND] = b.dst;
              state.stage[0][D3DTSS_COLOROP] = st.colorOp;
              state.stage[0][D3DTSS_COLORARG1] = st.colorArg1;
              state.stage[0][D3DTSS_COLORARG2] = st.colorArg2;
              state.stage[0][D3DTSS_ALPHAOP] = st.alphaOp;
              state.stage[0][D3DTSS_ALPHAARG1] = st.alphaArg1;
              state.stage[0][D3DTSS_ALPHAARG2] = st.alphaArg2;
              state.stage[0][D3DTSS_MAGFILTER] = state.stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
              state.stage[0][D3DTSS_ADDRESSU] = state.stage[0][D3DTSS_ADDRESSV] =
                  sh.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
              TexVertex q[4];
              Quad(q, sh.l - 0.5f, sh.t - 0.5f, sh.l + sh.w - 0.5f, sh.t + sh.h - 0.5f, colour,
                   (sh.sl + sh.off) / kTexW, (sh.st + sh.off) / kTexH,
                   (sh.sl + sh.sw - sh.off) / kTexW, (sh.st + sh.sh - sh.off) / kTexH);
              const std::string what = std::string(sh.name) + ", " + b.name + ", " + st.name +
                                       ", texture " + std::to_string(tex.texture.format) +
                                       ", target " + std::to_string(target) + ", colour " +
                                       std::to_string(colour);
              Surface general = Render(state, target, q, false, true);
              Surface sse2 = Render(state, target, q, true, false);
              Surface avx2 = Render(state, target, q, true, true);
              ASSERT_TRUE(avx2.memory == sse2.memory) << what;
              int worst = 0;
              for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                  worst = std::max(worst, ChannelDistance(general.At(x, y), avx2.At(x, y)));
              // One step of a 5- or 6-bit channel, widened, on R5G6B5.
              ASSERT_LE(worst, target == D3DFMT_R5G6B5 ? 9 : 2) << what;
            }
}

}  // namespace
}  // namespace raster_test
