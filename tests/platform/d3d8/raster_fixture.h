// Helpers of the rasterizer tests: a render target in memory, textures from ARGB values, the
// engine's usual 2D state, and the two vertex layouts the engine sends.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/raster.h"
#include "platform/d3d8/span.h"
#include "reference_raster.h"

namespace raster_test {

struct TexVertex {  // FVF 0x144
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};
static_assert(sizeof(TexVertex) == 28);

struct ShapeVertex {  // FVF 0x44
  float x, y, z, rhw;
  DWORD diffuse;
};
static_assert(sizeof(ShapeVertex) == 20);

constexpr DWORD kTexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kShapeFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// A surface with its own memory; the pitch has slack so that row stepping is exercised.
struct Surface {
  std::vector<BYTE> memory;
  d3d8raster::Target target;
  Surface(int w, int h, D3DFORMAT format, D3DCOLOR fill = 0) {
    const int bpp = d3d8raster::BytesPerPixel(format);
    target.width = w;
    target.height = h;
    target.format = format;
    target.pitch = w * bpp + 8;
    memory.assign(static_cast<size_t>(target.pitch) * h, 0xCD);
    target.bits = memory.data();
    d3d8raster::Fill(target, RECT{0, 0, w, h}, fill);
  }
  BYTE* PixelAddress(int x, int y) {
    return target.bits + y * target.pitch + x * d3d8raster::BytesPerPixel(target.format);
  }
  D3DCOLOR At(int x, int y) { return d3d8raster::UnpackColor(target.format, PixelAddress(x, y)); }
  WORD Raw16(int x, int y) {
    WORD v;
    std::memcpy(&v, PixelAddress(x, y), 2);
    return v;
  }
  // Number of pixels of the given colour.
  int Count(D3DCOLOR c) {
    int n = 0;
    for (int y = 0; y < target.height; ++y)
      for (int x = 0; x < target.width; ++x) n += At(x, y) == c;
    return n;
  }
};

// A texture in one of the device's formats built from ARGB values (row-major).
struct TextureData {
  std::vector<BYTE> memory;
  d3d8raster::Texture texture;
  TextureData(int w, int h, D3DFORMAT format, const std::vector<D3DCOLOR>& argb) {
    const int bpp = d3d8raster::BytesPerPixel(format);
    texture.width = w;
    texture.height = h;
    texture.format = format;
    texture.pitch = w * bpp + 4;
    memory.assign(static_cast<size_t>(texture.pitch) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        d3d8raster::PackColor(format, argb[static_cast<size_t>(y) * w + x],
                              memory.data() + y * texture.pitch + x * bpp);
    texture.bits = memory.data();
  }
};

// The state the engine draws its 2D pictures with: no culling, no depth, alpha blending of
// source alpha over inverse source alpha, stage 0 modulating texture and diffuse.
inline d3d8raster::DrawState EngineState(int w, int h) {
  d3d8raster::DrawState s;
  d3d8raster::DefaultDrawState(&s, w, h, false);
  s.render[D3DRS_CULLMODE] = D3DCULL_NONE;
  s.render[D3DRS_LIGHTING] = FALSE;
  s.render[D3DRS_ALPHABLENDENABLE] = TRUE;
  s.render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
  s.render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
  s.stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
  s.stage[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
  return s;
}

// Stage 0's colour and alpha operations with their arguments.
struct StageOps {
  const char* name;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};
inline void SetStageOps(d3d8raster::DrawState* s, const StageOps& o) {
  DWORD* st = s->stage[0];
  st[D3DTSS_COLOROP] = o.colorOp;
  st[D3DTSS_COLORARG1] = o.colorArg1;
  st[D3DTSS_COLORARG2] = o.colorArg2;
  st[D3DTSS_ALPHAOP] = o.alphaOp;
  st[D3DTSS_ALPHAARG1] = o.alphaArg1;
  st[D3DTSS_ALPHAARG2] = o.alphaArg2;
}

// State that counts coverage: every covered pixel gains 1 in each channel.
inline d3d8raster::DrawState CountingState(int w, int h) {
  d3d8raster::DrawState s = EngineState(w, h);
  s.render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  s.render[D3DRS_DESTBLEND] = D3DBLEND_ONE;
  return s;
}

// The engine's quad: the fan (L, T), (R, T), (R, B), (L, B).
inline void Quad(TexVertex out[4], float l, float t, float r, float b, DWORD color, float u0 = 0,
                 float v0 = 0, float u1 = 1, float v1 = 1) {
  out[0] = {l, t, 0, 1, color, u0, v0};
  out[1] = {r, t, 0, 1, color, u1, v0};
  out[2] = {r, b, 0, 1, color, u1, v1};
  out[3] = {l, b, 0, 1, color, u0, v1};
}

inline reference::Vertex ToReference(const TexVertex& v) {
  return reference::Vertex{v.x, v.y, v.z, v.rhw, v.diffuse, v.u, v.v};
}

inline reference::Texture ReferenceTexture(int w, int h, const std::vector<D3DCOLOR>& argb,
                                           bool linear, bool clamp) {
  reference::Texture t;
  t.width = w;
  t.height = h;
  t.argb.assign(argb.begin(), argb.end());
  t.linear = linear;
  t.clamp = clamp;
  return t;
}

// A w x h surface whose pixels carry a pattern of colours and alphas for blends to read.
inline Surface Patterned(int w, int h, D3DFORMAT format) {
  Surface s(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      d3d8raster::PackColor(format, 0x01000000u * ((x * 11 + y * 5) & 255) + 0x30507u * (x ^ y),
                            s.PixelAddress(x, y));
  return s;
}

// Runs draw() with the specialised routines on or off (off: the general routine draws) and the
// AVX2 kernels allowed or not, then switches both back on.
template <class Draw>
void WithPaths(bool fast, bool avx2, Draw&& draw) {
  d3d8raster::detail::SetAvx2Allowed(avx2);
  d3d8raster::detail::SetFastPaths(fast);
  draw();
  d3d8raster::detail::SetFastPaths(true);
  d3d8raster::detail::SetAvx2Allowed(true);
}

inline int ChannelDistance(D3DCOLOR a, D3DCOLOR b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    worst = d < 0 ? (-d > worst ? -d : worst) : (d > worst ? d : worst);
  }
  return worst;
}

}  // namespace raster_test
