// Per-fragment colour: the texture stages, the alpha test and the frame-buffer blend.
//
// Every channel is an integer 0..255. A product of two channels is rounded to the nearest
// integer ((x y + 127) / 255, which never meets a tie); sums saturate at 0 and 255.
#include <algorithm>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {
namespace {

inline int Mul(int x, int y) { return (x * y + 127) / 255; }
inline int Sat(int v) { return std::clamp(v, 0, 255); }
// n / 255 rounded to nearest and saturated, for a signed sum of products.
inline int RoundDiv255(int n) { return n <= 0 ? 0 : std::min(255, (n + 127) / 255); }

struct StageInputs {
  const Color* current;
  const Color* diffuse;
  const Color* specular;
  const Color* texture;
  const Color* tfactor;
};

Color Arg(DWORD arg, const StageInputs& in) {
  Color v;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = *in.diffuse; break;
    case D3DTA_CURRENT: v = *in.current; break;
    case D3DTA_TEXTURE: v = *in.texture; break;
    case D3DTA_TFACTOR: v = *in.tfactor; break;
    case D3DTA_SPECULAR: v = *in.specular; break;
    default:  // TEMP: no temporary register here; it reads zero
      v = Color{{0, 0, 0, 0}};
      break;
  }
  if (arg & D3DTA_ALPHAREPLICATE) v.c[kR] = v.c[kG] = v.c[kB] = v.c[kA];
  if (arg & D3DTA_COMPLEMENT)
    for (int& c : v.c) c = 255 - c;
  return v;
}

// One channel of a stage operation. x0, x1, x2 are the channel of the three arguments; a1 is
// the alpha of argument 1; the blend alphas come from their sources.
int Op(DWORD op, int x0, int x1, int x2, int a1, const StageInputs& in) {
  switch (op) {
    case D3DTOP_SELECTARG1: return x1;
    case D3DTOP_SELECTARG2: return x2;
    case D3DTOP_MODULATE: return Mul(x1, x2);
    case D3DTOP_MODULATE2X: return std::min(255, (2 * x1 * x2 + 127) / 255);
    case D3DTOP_MODULATE4X: return std::min(255, (4 * x1 * x2 + 127) / 255);
    case D3DTOP_ADD: return Sat(x1 + x2);
    case D3DTOP_ADDSIGNED: return Sat(x1 + x2 - 128);
    case D3DTOP_ADDSIGNED2X: return Sat(2 * (x1 + x2 - 128));
    case D3DTOP_SUBTRACT: return Sat(x1 - x2);
    case D3DTOP_ADDSMOOTH: return Sat(x1 + x2 - Mul(x1, x2));
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA: {
      const Color* src = op == D3DTOP_BLENDDIFFUSEALPHA   ? in.diffuse
                         : op == D3DTOP_BLENDTEXTUREALPHA ? in.texture
                         : op == D3DTOP_BLENDFACTORALPHA  ? in.tfactor
                                                          : in.current;
      const int a = src->c[kA];
      return RoundDiv255(x1 * a + x2 * (255 - a));
    }
    case D3DTOP_BLENDTEXTUREALPHAPM: return Sat(x1 + Mul(x2, 255 - in.texture->c[kA]));
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return Sat(x1 + Mul(a1, x2));
    case D3DTOP_MODULATECOLOR_ADDALPHA: return Sat(Mul(x1, x2) + a1);
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return Sat(x1 + Mul(255 - a1, x2));
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return Sat(Mul(255 - x1, x2) + a1);
    case D3DTOP_MULTIPLYADD: return Sat(x0 + Mul(x1, x2));
    case D3DTOP_LERP: return RoundDiv255(x0 * x1 + (255 - x0) * x2);
    default:  // PREMODULATE and the bump-mapping operations: argument 1 passes through
      return x1;
  }
}

}  // namespace

Color RunStages(const Pipeline& p, const Color& diffuse, const Color& specular,
                const double (*texCoords)[4], const DWORD* filters) {
  Color current = diffuse;
  static const double kOrigin[2] = {0.0, 0.0};
  for (int s = 0; s < p.stageCount; ++s) {
    const StageConfig& st = p.stages[s];
    Color texel{{255, 255, 255, 255}};
    if (st.readsTexture) {
      const double* uv = st.texCoordIndex < kMaxTexCoords ? texCoords[st.texCoordIndex] : kOrigin;
      texel = SampleTexture(st, filters[s], uv[0], uv[1]);
    }
    const StageInputs in{&current, &diffuse, &specular, &texel, &p.tfactor};
    Color out = current;
    const Color c0 = Arg(st.colorArg0, in), c1 = Arg(st.colorArg1, in), c2 = Arg(st.colorArg2, in);
    const bool dot3 = st.colorOp == D3DTOP_DOTPRODUCT3 && !st.colorPasses;
    if (st.colorPasses) {
      // An unbound texture: the colour passes through unchanged.
    } else if (dot3) {
      int dot = 0;
      for (int c = 0; c < 3; ++c) dot += (c1.c[c] - 128) * (c2.c[c] - 128);
      const int v = Sat((4 * dot + (dot >= 0 ? 127 : -127)) / 255);
      for (int& c : out.c) c = v;  // the result goes to every channel, alpha included
    } else {
      for (int c = 0; c < 3; ++c)
        out.c[c] = Op(st.colorOp, c0.c[c], c1.c[c], c2.c[c], c1.c[kA], in);
    }
    // An alpha DISABLE beside an enabled colour operation keeps the incoming alpha.
    if (st.alphaOp != D3DTOP_DISABLE && !dot3 && !st.alphaPasses) {
      const Color a0 = Arg(st.alphaArg0, in), a1 = Arg(st.alphaArg1, in),
                  a2 = Arg(st.alphaArg2, in);
      out.c[kA] = Op(st.alphaOp, a0.c[kA], a1.c[kA], a2.c[kA], a1.c[kA], in);
    }
    current = out;
  }
  if (p.specularAdd)
    for (int c = 0; c < 3; ++c) current.c[c] = Sat(current.c[c] + specular.c[c]);
  return current;
}

bool AlphaTestPasses(DWORD func, int alpha, int ref) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return alpha < ref;
    case D3DCMP_EQUAL: return alpha == ref;
    case D3DCMP_LESSEQUAL: return alpha <= ref;
    case D3DCMP_GREATER: return alpha > ref;
    case D3DCMP_NOTEQUAL: return alpha != ref;
    case D3DCMP_GREATEREQUAL: return alpha >= ref;
    default: return true;
  }
}

namespace {

// Factor of one channel c (0..255) for a blend factor.
int Factor(DWORD factor, int c, const Color& src, const Color& dst) {
  switch (factor) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return src.c[c];
    case D3DBLEND_INVSRCCOLOR: return 255 - src.c[c];
    case D3DBLEND_SRCALPHA: return src.c[kA];
    case D3DBLEND_INVSRCALPHA: return 255 - src.c[kA];
    case D3DBLEND_DESTALPHA: return dst.c[kA];
    case D3DBLEND_INVDESTALPHA: return 255 - dst.c[kA];
    case D3DBLEND_DESTCOLOR: return dst.c[c];
    case D3DBLEND_INVDESTCOLOR: return 255 - dst.c[c];
    case D3DBLEND_SRCALPHASAT: return c == kA ? 255 : std::min(src.c[kA], 255 - dst.c[kA]);
    default: return 255;
  }
}

}  // namespace

Color Blend(const Pipeline& p, const Color& src, const Color& dst) {
  Color out;
  for (int c = 0; c < 4; ++c) {
    const int s = src.c[c], d = dst.c[c];
    switch (p.blendOp) {
      case D3DBLENDOP_MIN:  // MIN and MAX ignore the factors
        out.c[c] = std::min(s, d);
        break;
      case D3DBLENDOP_MAX: out.c[c] = std::max(s, d); break;
      case D3DBLENDOP_SUBTRACT:
        out.c[c] =
            RoundDiv255(s * Factor(p.srcBlend, c, src, dst) - d * Factor(p.destBlend, c, src, dst));
        break;
      case D3DBLENDOP_REVSUBTRACT:
        out.c[c] =
            RoundDiv255(d * Factor(p.destBlend, c, src, dst) - s * Factor(p.srcBlend, c, src, dst));
        break;
      default:
        out.c[c] =
            RoundDiv255(s * Factor(p.srcBlend, c, src, dst) + d * Factor(p.destBlend, c, src, dst));
        break;
    }
  }
  return out;
}

}  // namespace d3d8raster::detail
