// Sprites of a few pixels each way (drawn pixel by pixel) against the general routine: every
// size up to 5 x 5, each planned blend, point and linear filtering, minified, magnified and
// mirrored mappings, clipped by the target's edge, on both kernel sets, each quad drawn once
// with its setup and once more as a moved copy of the first.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/d3d8/span.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

// Draws each quad at three positions into two surfaces with the same starting pattern, one with
// the fast paths on and one with them off, and compares them only after the third draw, so blended
// results build on earlier ones. Size, mapping, blend and filter are looped in full, while stage
// operations, target, texture, alpha test and colours rotate with a running case number. The
// fast-path and kernel-set switches keep their value between calls, so the test has to put them
// back itself.
constexpr int kW = 12, kH = 10;

struct Mapping {
  const char* name;
  float u0, v0, u1, v1;  // in texels of a 16 x 16 texture
};
// At w = 5 "minified" steps 15 / 5 = 3 texels per pixel and "magnified" 1.2 / 5 = 0.24; "mirrored"
// has u1 < u0 and v1 < v0, so both steps are negative.
constexpr Mapping kMappings[] = {
    {"texel centres", 3.0f, 5.0f, -1.0f, -1.0f},  // u1, v1 < 0: the size of the quad
    {"minified", 0.5f, 0.5f, 15.5f, 15.5f},
    {"magnified", 6.2f, 2.7f, 7.4f, 3.3f},
    {"mirrored", 11.3f, 9.6f, 2.1f, 1.2f},
};

struct Blend {
  bool enable;
  DWORD src, dst;
};
constexpr Blend kBlends[] = {{false, D3DBLEND_ONE, D3DBLEND_ZERO},
                             {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             {true, D3DBLEND_ONE, D3DBLEND_ONE},
                             {true, D3DBLEND_SRCALPHA, D3DBLEND_ONE}};

// clang-format off
constexpr StageOps kStages[] = {
    {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {"tfactor colour, diffuse alpha", D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0},
    {"diffuse colour, texture alpha", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0},
    {"untextured", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0},
};
// clang-format on

constexpr D3DFORMAT kTargets[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
constexpr D3DFORMAT kTextures[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4};

// x ^ y is at most 15 here, so the largest colour channel is 13 * 15 = 195 and nothing carries
// into the next one. Pixel (3, 2) gets alpha (111 + 182) & 255 = 0x25 and so 0x250B0D07.
Surface Patterned(D3DFORMAT format) {
  Surface s(kW, kH, format);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      d3d8raster::PackColor(format, 0x01000000u * ((x * 37 + y * 91) & 255) + 0x0b0d07u * (x ^ y),
                            s.PixelAddress(x, y));
  return s;
}

TEST(RasterSmall, FewPixelSpritesDrawAsTheGeneralRoutine) {
  std::mt19937 rng(77);
  std::vector<TextureData> textures;
  for (D3DFORMAT f : kTextures) {
    std::vector<D3DCOLOR> argb(16 * 16);
    for (D3DCOLOR& c : argb) c = static_cast<D3DCOLOR>(rng());
    textures.emplace_back(16, 16, f, argb);
  }
  // Runs on through both kernel sets: sizes up to 5 x 5 make 800 cases a set, no multiple of 36,
  // so the second set meets the rotated choices in another order.
  int cases = 0;
  for (bool avx2 : {true, false}) {
    d3d8raster::detail::SetAvx2Allowed(avx2);
    for (int h = 1; h <= d3d8raster::detail::kSmallRect + 1; ++h)
      for (int w = 1; w <= d3d8raster::detail::kSmallRect + 1; ++w)
        for (const Mapping& m : kMappings)
          for (const Blend& b : kBlends)
            for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
              const int pick = cases++;
              // The divisors 4 and 12 make the three choices count like digits, so 36 cases in a
              // row meet each combination once. Case 17 takes stage 1, target 4 % 3 = 1 and
              // texture 1.
              const StageOps& sg = kStages[pick % std::size(kStages)];
              const D3DFORMAT target = kTargets[pick / 4 % std::size(kTargets)];
              const TextureData& tex = textures[pick / 12 % textures.size()];
              auto st = EngineState(kW, kH);
              st.textures[0] = tex.texture;
              st.render[D3DRS_ALPHABLENDENABLE] = b.enable;
              st.render[D3DRS_SRCBLEND] = b.src;
              st.render[D3DRS_DESTBLEND] = b.dst;
              st.render[D3DRS_TEXTUREFACTOR] = pick % 5 == 0 ? 0xFFFFFFFFu : 0x80C0A060u;
              if (pick % 7 == 0) {
                st.render[D3DRS_ALPHATESTENABLE] = TRUE;
                st.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
                st.render[D3DRS_ALPHAREF] = 0x60;
              }
              SetStageOps(&st, sg);
              st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = filter;
              st.stage[0][D3DTSS_ADDRESSU] = pick % 3 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
              const DWORD colour = pick % 5 == 1 ? 0xFFFFFFFFu : static_cast<DWORD>(rng());
              // A negative end gives one texel per pixel: w = 3 runs u from 3 to 6, which puts
              // whole-pixel positions on 3.5, 4.5 and 5.5.
              const float u1 = m.u1 < 0 ? m.u0 + static_cast<float>(w) : m.u1;
              const float v1 = m.v1 < 0 ? m.v0 + static_cast<float>(h) : m.v1;
              // Inside the target, then moved by whole pixels (a copy of the kept quad), then
              // partly off its top left corner.
              const float at[3][2] = {{2, 3}, {6, 4}, {1.0f - static_cast<float>(w) / 2, -1}};
              Surface fast = Patterned(target), general = Patterned(target);
              // At 5 x 5 the second position ends at pixel (10, 8), still inside the target. For
              // odd w the third is off by half a pixel: w = 3 puts its left edge at 1 - 1.5 - 0.5
              // = -1.
              for (const auto& p : at) {
                TexVertex q[4];
                Quad(q, p[0] - 0.5f, p[1] - 0.5f, p[0] + static_cast<float>(w) - 0.5f,
                     p[1] + static_cast<float>(h) - 0.5f, colour, m.u0 / 16, m.v0 / 16, u1 / 16,
                     v1 / 16);
                d3d8raster::Draw(st, fast.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex),
                                 kTexFvf);
                d3d8raster::detail::SetFastPaths(false);
                d3d8raster::Draw(st, general.target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex),
                                 kTexFvf);
                // Back on before the next position, or its first draw would take the general
                // routine too.
                d3d8raster::detail::SetFastPaths(true);
              }
              const bool untextured =
                  sg.colorArg1 == D3DTA_DIFFUSE && sg.alphaArg1 == D3DTA_DIFFUSE;
              const bool exact = filter == D3DTEXF_POINT || untextured;
              // A five-bit channel moves in steps of about 8 out of 255, so 9 lets a filtered
              // R5G6B5 result land one step away.
              const int tolerance = exact ? 0 : target == D3DFMT_R5G6B5 ? 9 : 2;
              // A filtered alpha one level apart can change the test's outcome: 0x60 fails GREATER
              // 0x60 while 0x61 passes. That pixel then differs by a whole colour, so larger
              // distances are left out in these cases.
              const bool flips = !exact && st.render[D3DRS_ALPHATESTENABLE];
              int worst = 0;
              for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                  const int d = ChannelDistance(fast.At(x, y), general.At(x, y));
                  if (!flips || d <= tolerance) worst = std::max(worst, d);
                }
              EXPECT_LE(worst, tolerance)
                  << w << "x" << h << " " << m.name << ", " << sg.name << ", blend " << b.src << "/"
                  << b.dst << (b.enable ? "" : " off")
                  << (filter == D3DTEXF_POINT ? ", point" : ", linear") << ", target " << target
                  << ", texture " << tex.texture.format << (avx2 ? ", avx2" : ", sse2")
                  << (st.render[D3DRS_ALPHATESTENABLE] ? ", alpha test" : "");
            }
  }
  d3d8raster::detail::SetAvx2Allowed(true);
}

}  // namespace
}  // namespace raster_test
