// Texture sampling: texel addressing and point / bilinear filtering.
//
// Texel i of a row covers u in [i / width, (i + 1) / width); its centre is (i + 0.5) / width.
// Point sampling takes the texel under (u, v); linear sampling weighs the four texels whose
// centres surround it. Each channel of a linear sample is rounded to the nearest 8-bit value.
#include <cmath>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {

long long AddressTexel(long long i, long long n, DWORD mode) {
  if (i >= 0 && i < n) return i;  // every mode leaves texels inside the texture alone
  switch (mode) {
    case D3DTADDRESS_CLAMP: return i < 0 ? 0 : (i >= n ? n - 1 : i);
    case D3DTADDRESS_MIRROR: {
      long long period = 2 * n;
      long long m = ((i % period) + period) % period;
      return m < n ? m : period - 1 - m;
    }
    case D3DTADDRESS_MIRRORONCE: {
      long long m = i < 0 ? -i - 1 : i;
      return m >= n ? n - 1 : m;
    }
    case D3DTADDRESS_BORDER: return (i < 0 || i >= n) ? -1 : i;
    case D3DTADDRESS_WRAP:
    default: return ((i % n) + n) % n;
  }
}

namespace {

Color Texel(const StageConfig& s, long long x, long long y) {
  const long long tx = AddressTexel(x, s.texture.width, s.addressU);
  const long long ty = AddressTexel(y, s.texture.height, s.addressV);
  if (tx < 0 || ty < 0) return s.border;
  const int bpp = BytesPerPixel(s.texture.format);
  const D3DCOLOR c =
      UnpackColor(s.texture.format, s.texture.bits + ty * s.texture.pitch + tx * bpp);
  return Color{{static_cast<int>((c >> 16) & 0xff), static_cast<int>((c >> 8) & 0xff),
                static_cast<int>(c & 0xff), static_cast<int>(c >> 24)}};
}

}  // namespace

// Texel coordinates far outside any texture are folded first so that they fit in 64 bits;
// non-finite coordinates sample texel 0.
double FoldTexelCoord(double t) {
  if (!std::isfinite(t)) return 0.0;
  if (t > 1e15 || t < -1e15) return std::fmod(t, 1e15);
  return t;
}

Color SampleTexture(const StageConfig& s, DWORD filter, double u, double v) {
  if (s.texture.bits == nullptr || s.texture.width <= 0 || s.texture.height <= 0)
    return Color{{255, 255, 255, 255}};
  const double x = FoldTexelCoord(u * s.texture.width);
  const double y = FoldTexelCoord(v * s.texture.height);
  // Anisotropic and cubic filters, which need mipmaps or wider kernels, filter bilinearly here.
  if (filter == D3DTEXF_POINT || filter == D3DTEXF_NONE) {
    return Texel(s, static_cast<long long>(std::floor(x)), static_cast<long long>(std::floor(y)));
  }
  const double fx = x - 0.5, fy = y - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double wx = fx - x0, wy = fy - y0;
  const long long ix = static_cast<long long>(x0), iy = static_cast<long long>(y0);
  const Color t00 = Texel(s, ix, iy), t10 = Texel(s, ix + 1, iy);
  const Color t01 = Texel(s, ix, iy + 1), t11 = Texel(s, ix + 1, iy + 1);
  Color out;
  for (int c = 0; c < 4; ++c) {
    const double top = t00.c[c] * (1.0 - wx) + t10.c[c] * wx;
    const double bottom = t01.c[c] * (1.0 - wx) + t11.c[c] * wx;
    const double value = top * (1.0 - wy) + bottom * wy;
    out.c[c] = static_cast<int>(std::floor(value + 0.5));
  }
  return out;
}

namespace {

// The filter of stage st for the scale of a primitive's texture coordinates.
DWORD FilterOf(const StageConfig& st, const Interp& in) {
  const Plane& pu = in.tex[st.texCoordIndex][0];
  const Plane& pv = in.tex[st.texCoordIndex][1];
  // Screen-space derivatives at the primitive's origin (u = P / q under perspective).
  double dudx = pu.a, dudy = pu.b, dvdx = pv.a, dvdy = pv.b;
  if (in.perspective && in.q.c != 0.0) {
    const double q = in.q.c;
    dudx = (pu.a * q - pu.c * in.q.a) / (q * q);
    dudy = (pu.b * q - pu.c * in.q.b) / (q * q);
    dvdx = (pv.a * q - pv.c * in.q.a) / (q * q);
    dvdy = (pv.b * q - pv.c * in.q.b) / (q * q);
  }
  return FilterForScale(st, dudx, dudy, dvdx, dvdy);
}

// The scale picks between the two filters: none to pick where they are the same.
bool ScalePicks(const StageConfig& st) {
  return st.minFilter != st.magFilter && st.readsTexture && st.texture.bits != nullptr &&
         st.texCoordIndex < kMaxTexCoords;
}

}  // namespace

void ChooseFilters(const Pipeline& p, Interp* in) {
  for (int s = 0; s < p.stageCount; ++s) {
    const StageConfig& st = p.stages[s];
    in->filter[s] = ScalePicks(st) ? FilterOf(st, *in) : st.magFilter;
  }
}

void ChooseQuadFilters(const Pipeline& p, Interp in[2]) {
  for (int s = 0; s < p.stageCount; ++s) {
    const StageConfig& st = p.stages[s];
    if (ScalePicks(st)) {
      in[0].filter[s] = FilterOf(st, in[0]);
      in[1].filter[s] = FilterOf(st, in[1]);
    } else {
      in[0].filter[s] = in[1].filter[s] = st.magFilter;
    }
  }
}

}  // namespace d3d8raster::detail
