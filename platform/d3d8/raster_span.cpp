// The general span routine: every state combination, one pixel at a time. Specialised routines
// chosen by SelectSpan must give the same pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {
namespace {

// Draws one row of a primitive, pixel by pixel, into the colour and depth buffers. GeneralSpan
// evaluates the interpolation planes at each pixel, gets a colour from the texture stages or the
// pixel shader, then runs fog, alpha test, depth test, blending, write mask and packing in that
// order. A pixel dropped at one step skips the later ones, so the order decides what reaches
// memory. DepthStage turns z into the buffer's integer format and DepthPasses compares it with the
// stored value.
bool DepthPasses(DWORD func, DWORD z, DWORD stored) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return z < stored;
    case D3DCMP_EQUAL: return z == stored;
    case D3DCMP_LESSEQUAL: return z <= stored;
    case D3DCMP_GREATER: return z > stored;
    case D3DCMP_NOTEQUAL: return z != stored;
    case D3DCMP_GREATEREQUAL: return z >= stored;
    // D3DCMP_ALWAYS lands here, as does a value outside the enum.
    default: return true;
  }
}

// Depth test (and write) at pixel (x, y); z in [0, 1] after clamping.
bool DepthStage(const Pipeline& p, int x, int y, double z) {
  // NaN and both infinities become 1.0, the far end; std::clamp would let NaN through to the
  // integer conversion.
  const double zc = std::isfinite(z) ? std::clamp(z, 0.0, 1.0) : 1.0;
  BYTE* row = p.depth.bits + static_cast<ptrdiff_t>(y) * p.depth.pitch;
  if (p.depth.format == D3DFMT_D16 || p.depth.format == D3DFMT_D16_LOCKABLE) {
    // Rounds to nearest: z = 0.5 gives 32767.5 + 0.5 = 32768.
    const DWORD value = static_cast<DWORD>(zc * 65535.0 + 0.5);
    WORD stored;
    std::memcpy(&stored, row + 2 * x, 2);
    if (!DepthPasses(p.depthFunc, value, stored)) return false;
    if (p.depthWrite) {
      const WORD w = static_cast<WORD>(value);
      std::memcpy(row + 2 * x, &w, 2);
    }
    return true;
  }
  DWORD stored;
  std::memcpy(&stored, row + 4 * x, 4);
  DWORD value, keep = 0, shift = 0;
  if (p.depth.format == D3DFMT_D32) {
    value = static_cast<DWORD>(zc * 4294967295.0 + 0.5);
  } else {  // D24S8 / D24X8: depth in the high 24 bits
    value = static_cast<DWORD>(zc * 16777215.0 + 0.5);
    // The low byte stays out of the comparison and is put back on a write: value 0x800000 with
    // keep 0x12 is stored as 0x80000012.
    keep = stored & 0xff;
    shift = 8;
  }
  if (!DepthPasses(p.depthFunc, value, stored >> shift)) return false;
  if (p.depthWrite) {
    const DWORD w = (value << shift) | keep;
    std::memcpy(row + 4 * x, &w, 4);
  }
  return true;
}

}  // namespace

// Covers x0 up to but not including x1. Nothing here checks bounds, so the caller must clip the
// span to the target.
void GeneralSpan(const Pipeline& p, const Interp& in, int y, int x0, int x1) {
  const int bpp = p.bytesPerPixel;
  BYTE* row = p.target.bits + static_cast<ptrdiff_t>(y) * p.target.pitch;
  const double fy = y;
  double tex[kMaxTexCoords][4];
  for (int x = x0; x < x1; ++x) {
    const double fx = x;
    double w = 1.0;
    // Under perspective the planes hold attribute times q, so multiplying by w = 1 / q recovers
    // the attribute; q = 0 yields 0 instead of infinity.
    if (in.perspective) {
      const double q = Eval(in.q, in, fx, fy);
      w = q != 0.0 ? 1.0 / q : 0.0;
    }
    Color diffuse, specular{{0, 0, 0, 0}};
    for (int c = 0; c < 4; ++c) {
      if (in.flat) {
        diffuse.c[c] = ToChannel(in.flatDiffuse[c]);
        if (p.readsSpecular) specular.c[c] = ToChannel(in.flatSpecular[c]);
      } else {
        diffuse.c[c] = ToChannel(Eval(in.diffuse[c], in, fx, fy) * w);
        if (p.readsSpecular) specular.c[c] = ToChannel(Eval(in.specular[c], in, fx, fy) * w);
      }
    }
    for (int s = 0; s < p.stageCount; ++s) {
      const int t = p.stages[s].texCoordIndex;
      if (!p.stages[s].readsTexture || t >= kMaxTexCoords) continue;
      for (int k = 0; k < p.texComponents; ++k) tex[t][k] = Eval(in.tex[t][k], in, fx, fy) * w;
    }
    Color src;
    if (!p.pixelShader)
      src = RunStages(p, diffuse, specular, tex, in.filter);
    else if (!ShadePixel(p, diffuse, specular, tex, in.filter, &src))
      continue;
    if (p.fog) {
      // The fog plane runs from 0 to 255. A factor of 0.5 mixes source 200 and fog 100 to 150;
      // alpha is left alone.
      double f = Eval(in.fog, in, fx, fy) * w / 255.0;
      f = f > 0.0 ? std::min(f, 1.0) : 0.0;  // NaN reads 0
      for (int c = 0; c < 3; ++c) src.c[c] = ToChannel(f * src.c[c] + (1.0 - f) * p.fogColor.c[c]);
    }
    if (p.alphaTest && !AlphaTestPasses(p.alphaFunc, src.c[kA], p.alphaRef)) continue;
    // Comes after the tests that can drop the pixel, because DepthStage also writes depth. z is
    // linear in screen space, so it takes no w.
    if (p.depthTest && !DepthStage(p, x, y, Eval(in.z, in, fx, fy))) continue;

    BYTE* pixel = row + x * bpp;
    Color out = src;
    // The target is read back only when blending or a masked channel needs its old value.
    if (p.blend || p.colorWriteMask != 0xf) {
      const D3DCOLOR d = UnpackColor(p.target.format, pixel);
      const Color dst{{static_cast<int>((d >> 16) & 0xff), static_cast<int>((d >> 8) & 0xff),
                       static_cast<int>(d & 0xff), static_cast<int>(d >> 24)}};
      if (p.blend) out = Blend(p, src, dst);
      static constexpr DWORD kMaskBit[4] = {D3DCOLORWRITEENABLE_RED, D3DCOLORWRITEENABLE_GREEN,
                                            D3DCOLORWRITEENABLE_BLUE, D3DCOLORWRITEENABLE_ALPHA};
      for (int c = 0; c < 4; ++c)
        if (!(p.colorWriteMask & kMaskBit[c])) out.c[c] = dst.c[c];
    }
    const D3DCOLOR packed = (static_cast<DWORD>(out.c[kA]) << 24) |
                            (static_cast<DWORD>(out.c[kR]) << 16) |
                            (static_cast<DWORD>(out.c[kG]) << 8) | static_cast<DWORD>(out.c[kB]);
    if (p.dither)
      PackColorDithered(p.target.format, packed, x, y, pixel);
    else
      PackColor(p.target.format, packed, pixel);
  }
}

}  // namespace d3d8raster::detail
