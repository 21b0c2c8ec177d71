// Axis-aligned rectangles drawn as two triangles: most of the game's draws.
//
// Two triangles whose snapped corners are the four corners of a rectangle and which split it
// along one diagonal cover, by the top-left rule, exactly the pixels whose centres lie in
// [left, right) x [top, bottom). When both halves also give every pixel the same texture
// texels (u depends on x alone, v on y alone, and both halves choose the same texels and
// weights) and the same colour, the texels of each column and row are found once and rows are
// drawn without edge walking.
#include <xmmintrin.h>

#include <cmath>
#include <vector>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {
namespace {

int64_t CeilDiv(int64_t n, int64_t d) {  // d > 0
  int64_t q = n / d;
  if ((n % d != 0) && (n > 0)) ++q;
  return q;
}

bool Usable(const Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= kGuard &&
         std::fabs(v.y) <= kGuard;
}

bool ConstantDiffuseOf(const Interp& in, uint32_t* out) {
  int c[4];
  for (int i = 0; i < 4; ++i) {
    if (in.flat) {
      c[i] = ToChannel(in.flatDiffuse[i]);
    } else {
      if (in.diffuse[i].a != 0.0 || in.diffuse[i].b != 0.0) return false;
      c[i] = ToChannel(in.diffuse[i].c);
    }
  }
  *out = (static_cast<uint32_t>(c[kA]) << 24) | (static_cast<uint32_t>(c[kR]) << 16) |
         (static_cast<uint32_t>(c[kG]) << 8) | static_cast<uint32_t>(c[kB]);
  return true;
}

// Corner index 0..3 of a snapped vertex: bit 0 right, bit 1 bottom.
int Corner(int64_t x, int64_t y, int64_t right, int64_t bottom) {
  return (x == right ? 1 : 0) | (y == bottom ? 2 : 0);
}

struct Tables {
  std::vector<int32_t> points;
  std::vector<BilinearColumn> columns;
};

// floor of a value well inside the int range, without a library call.
inline int FloorSmall(double x) {
  const int i = static_cast<int>(x);
  return i - (x < static_cast<double>(i) ? 1 : 0);
}

inline int32_t AddressOf(long long i, int size, DWORD mode) {
  if (i >= 0 && i < size) return static_cast<int32_t>(i);
  return static_cast<int32_t>(AddressTexel(i, size, mode));
}

// Texel index (point) or pair and weight (bilinear) of a coordinate along an axis, as
// SampleTexture finds them.
inline void Locate(double t, int size, DWORD mode, bool linear, BilinearColumn* out) {
  double x = t * size;
  constexpr double kSmall = 1 << 28;  // no folding needed, floors fit an int
  const bool small = std::fabs(x) < kSmall;
  if (!small) x = FoldTexelCoord(x);
  if (!linear) {
    const long long i = small ? FloorSmall(x) : static_cast<long long>(std::floor(x));
    out->x0 = out->x1 = AddressOf(i, size, mode);
    SetWeight(out, 0);
    return;
  }
  const double f = x - 0.5;
  const double i = small ? static_cast<double>(FloorSmall(f)) : std::floor(f);
  const long long ii = static_cast<long long>(i);
  out->x0 = AddressOf(ii, size, mode);
  out->x1 = AddressOf(ii + 1, size, mode);
  SetWeight(out, BilinearWeight(f - i));
}

// Locates coordinate a (from one half) into out; false when b (from the other half) would
// pick other texels or weights.
bool SameTexels(double a, double b, int size, DWORD mode, bool linear, BilinearColumn* out) {
  Locate(a, size, mode, linear, out);
  if (a == b) return true;
  BilinearColumn other;
  Locate(b, size, mode, linear, &other);
  return out->x0 == other.x0 && out->x1 == other.x1 && out->w == other.w;
}

}  // namespace

void PrefetchTarget(const Pipeline& p, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, p.clipX0);
  y0 = std::max(y0, p.clipY0);
  x1 = std::min(x1, p.clipX1);
  y1 = std::min(y1, p.clipY1);
  if (x0 >= x1 || y0 >= y1) return;
  constexpr int kMaxRows = 96, kMaxBytes = 512;
  const ptrdiff_t bytes = static_cast<ptrdiff_t>(x1 - x0) * p.bytesPerPixel;
  if (y1 - y0 > kMaxRows || bytes > kMaxBytes) return;
  const BYTE* row = p.target.bits + static_cast<ptrdiff_t>(y0) * p.target.pitch +
                    static_cast<ptrdiff_t>(x0) * p.bytesPerPixel;
  for (int y = y0; y < y1; ++y, row += p.target.pitch) {
    for (ptrdiff_t b = 0; b < bytes; b += 64) _mm_prefetch(reinterpret_cast<const char*>(row + b), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + bytes - 1), _MM_HINT_T0);
  }
}

bool DrawFastRect(const Pipeline& p, const Vertex* const tri1[3], const Vertex& flat1,
                  const Vertex* const tri2[3], const Vertex& flat2) {
  for (int i = 0; i < 3; ++i)
    if (!Usable(*tri1[i]) || !Usable(*tri2[i])) return false;
  SnappedTriangle s[2];
  if (!SnapTriangle(*tri1[0], *tri1[1], *tri1[2], &s[0]) ||
      !SnapTriangle(*tri2[0], *tri2[1], *tri2[2], &s[1]))
    return false;
  int64_t left = s[0].X[0], right = left, top = s[0].Y[0], bottom = top;
  for (const SnappedTriangle& t : s)
    for (int i = 0; i < 3; ++i) {
      left = std::min(left, t.X[i]);
      right = std::max(right, t.X[i]);
      top = std::min(top, t.Y[i]);
      bottom = std::max(bottom, t.Y[i]);
    }
  // Every corner on the rectangle; each triangle leaves out one corner, the two opposite ones.
  int missing[2];
  for (int k = 0; k < 2; ++k) {
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
      if ((s[k].X[i] != left && s[k].X[i] != right) || (s[k].Y[i] != top && s[k].Y[i] != bottom))
        return false;
      sum += Corner(s[k].X[i], s[k].Y[i], right, bottom);
    }
    missing[k] = 6 - sum;  // corners are distinct (non-zero area), so 0 + 1 + 2 + 3 - missing
  }
  if (missing[0] + missing[1] != 3) return false;

  Interp in[2];
  TriangleInterp(p, s[0], flat1, &in[0]);
  TriangleInterp(p, s[1], flat2, &in[1]);
  if (in[0].perspective || in[1].perspective) return false;
  const FastPlan& f = p.fast;
  uint32_t diffuse = 0xffffffffu;
  if (f.kDiffuse[0] || f.kDiffuse[1]) {
    uint32_t d1;
    if (!ConstantDiffuseOf(in[0], &diffuse) || !ConstantDiffuseOf(in[1], &d1) || d1 != diffuse)
      return false;
  }

  const int x0 = static_cast<int>(std::max<int64_t>(CeilDiv(left, kSub), p.clipX0));
  const int x1 = static_cast<int>(std::min<int64_t>(CeilDiv(right, kSub), p.clipX1));
  const int y0 = static_cast<int>(std::max<int64_t>(CeilDiv(top, kSub), p.clipY0));
  const int y1 = static_cast<int>(std::min<int64_t>(CeilDiv(bottom, kSub), p.clipY1));
  if (x0 >= x1 || y0 >= y1) return true;
  if (f.blend != FastBlend::kReplace) PrefetchTarget(p, x0, y0, x1, y1);
  const uint32_t k = StageConstant(p, diffuse);
  alignas(32) uint32_t texels[kChunk];

  if (!f.textured) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; x += kChunk) ShadeRow(p, texels, k, y, x, std::min(kChunk, x1 - x));
    return true;
  }

  const int t = f.texCoordIndex;
  const Plane* pu[2] = {&in[0].tex[t][0], &in[1].tex[t][0]};
  const Plane* pv[2] = {&in[0].tex[t][1], &in[1].tex[t][1]};
  if (in[0].filter[0] != in[1].filter[0] || pu[0]->b != 0.0 || pu[1]->b != 0.0 ||
      pv[0]->a != 0.0 || pv[1]->a != 0.0)
    return false;
  const DWORD filter = in[0].filter[0];
  const bool linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
  const StageConfig& st = p.stages[0];

  static thread_local std::vector<BilinearColumn> columns, rows;
  columns.resize(static_cast<size_t>(x1 - x0));
  rows.resize(static_cast<size_t>(y1 - y0));
  bool allCentred = true;  // every weight 0: the bilinear sample is the texel itself
  // The two halves may evaluate a coordinate a rounding step apart; what counts is that they
  // pick the same texels with the same weights.
  for (int x = x0; x < x1; ++x) {
    BilinearColumn& c = columns[static_cast<size_t>(x - x0)];
    if (!SameTexels(Eval(*pu[0], in[0], x, y0), Eval(*pu[1], in[1], x, y0), st.texture.width,
                    st.addressU, linear, &c))
      return false;
    allCentred = allCentred && c.w == 0;
  }
  for (int y = y0; y < y1; ++y) {
    BilinearColumn& r = rows[static_cast<size_t>(y - y0)];
    if (!SameTexels(Eval(*pv[0], in[0], x0, y), Eval(*pv[1], in[1], x0, y), st.texture.height,
                    st.addressV, linear, &r))
      return false;
    allCentred = allCentred && r.w == 0;
  }

  if (!linear || allCentred) {
    static thread_local std::vector<int32_t> points;
    points.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) points[i] = columns[i].x0;
    for (int y = y0; y < y1; ++y) {
      const int row = rows[static_cast<size_t>(y - y0)].x0;
      for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        FetchPoint(p, points.data() + (x - x0), row, n, texels);
        ShadeRow(p, texels, k, y, x, n);
      }
    }
    return true;
  }
  // Texel range of each chunk of columns, for the separable filter, and whether every column
  // of the chunk weighs a texel and its right neighbour (or its texel alone).
  static thread_local std::vector<int32_t> ranges;
  ranges.clear();
  for (int x = x0; x < x1; x += kChunk) {
    const BilinearColumn* c = columns.data() + (x - x0);
    int32_t lo = c[0].x0, hi = lo;
    bool adjacent = true;
    for (int i = 0, n = std::min(kChunk, x1 - x); i < n; ++i) {
      lo = std::min(lo, std::min(c[i].x0, c[i].x1));
      hi = std::max(hi, std::max(c[i].x0, c[i].x1));
      adjacent = adjacent && (c[i].x1 == c[i].x0 + 1 || c[i].w == 0);
    }
    ranges.push_back(lo);
    ranges.push_back(hi);
    ranges.push_back(adjacent ? 1 : 0);
  }
  for (int y = y0; y < y1; ++y) {
    const BilinearColumn& r = rows[static_cast<size_t>(y - y0)];
    for (int x = x0, chunk = 0; x < x1; x += kChunk, chunk += 3) {
      const int n = std::min(kChunk, x1 - x);
      FetchBilinear(p, columns.data() + (x - x0), ranges[chunk], ranges[chunk + 1],
                    ranges[chunk + 2] != 0, r.x0, r.x1, r.w, n, texels);
      ShadeRow(p, texels, k, y, x, n);
    }
  }
  return true;
}

}  // namespace d3d8raster::detail
