// Axis-aligned rectangles drawn as two triangles: most of the game's draws.
//
// Two triangles whose snapped corners are the four corners of a rectangle and which split it
// along one diagonal cover, by the top-left rule, exactly the pixels whose centres lie in
// [left, right) x [top, bottom). When both halves also give every pixel the same texture
// texels (u depends on x alone, v on y alone, and both halves choose the same texels and
// weights) and the same colour, the texels of each column and row are found once and rows are
// drawn without edge walking.
#include <immintrin.h>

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

// Positions first .. first + count - 1 along one axis: along x on row `fixed`, or along y in
// column `fixed`. Each half evaluates its own plane there as Eval does.
struct Axis {
  const Plane* plane[2];
  const Interp* in[2];
  bool alongX;
  int fixed, first, count;
  int size;
  DWORD mode;
  bool linear;
  double Value(int half, int k) const {
    const double pos = first + k;
    return alongX ? Eval(*plane[half], *in[half], pos, fixed) : Eval(*plane[half], *in[half], fixed, pos);
  }
};

// Four positions a step while both halves give the same texel index and weight at every one
// and the coordinates are small: the same double operations as Value and Locate, lane by lane.
// Returns how many positions it located; the caller takes the rest one by one.
__attribute__((target("avx2"))) int LocateAxisAvx2(const Axis& a, BilinearColumn* out, bool* allCentred) {
  __m256d c[2], ka[2], kb[2], dx[2], dy[2];
  const __m256d steps = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
  for (int h = 0; h < 2; ++h) {
    c[h] = _mm256_set1_pd(a.plane[h]->c);
    ka[h] = _mm256_set1_pd(a.plane[h]->a);
    kb[h] = _mm256_set1_pd(a.plane[h]->b);
  }
  const __m256d size = _mm256_set1_pd(a.size), limit = _mm256_set1_pd(1 << 28);
  const __m256d half = _mm256_set1_pd(0.5), k256 = _mm256_set1_pd(256.0);
  const __m256d signMask = _mm256_set1_pd(-0.0);
  int k = 0;
  for (; k + 4 <= a.count; k += 4) {
    const __m256d pos = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(a.first + k)), steps);
    const __m256d fixed = _mm256_set1_pd(static_cast<double>(a.fixed));
    __m128i index[2], weight[2];
    bool ok = true;
    for (int h = 0; h < 2; ++h) {
      const __m256d ox = _mm256_set1_pd(a.in[h]->x0), oy = _mm256_set1_pd(a.in[h]->y0);
      dx[h] = _mm256_sub_pd(a.alongX ? pos : fixed, ox);
      dy[h] = _mm256_sub_pd(a.alongX ? fixed : pos, oy);
      const __m256d value = _mm256_add_pd(_mm256_add_pd(c[h], _mm256_mul_pd(ka[h], dx[h])), _mm256_mul_pd(kb[h], dy[h]));
      __m256d x = _mm256_mul_pd(value, size);
      // NaN compares false: such lanes go to the scalar path too.
      ok = ok && _mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(signMask, x), limit, _CMP_LT_OQ)) == 0xf;
      if (a.linear) x = _mm256_sub_pd(x, half);
      const __m256d fl = _mm256_floor_pd(x);
      index[h] = _mm256_cvttpd_epi32(fl);
      weight[h] = a.linear ? _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x, fl), k256), half))
                           : _mm_setzero_si128();
    }
    if (!ok) break;
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(index[0], index[1]), _mm_cmpeq_epi32(weight[0], weight[1]));
    if (_mm_movemask_epi8(same) != 0xffff) break;
    alignas(16) int32_t ii[4], ww[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ii), index[0]);
    _mm_store_si128(reinterpret_cast<__m128i*>(ww), weight[0]);
    for (int j = 0; j < 4; ++j) {
      BilinearColumn& o = out[k + j];
      o.x0 = AddressOf(ii[j], a.size, a.mode);
      o.x1 = a.linear ? AddressOf(ii[j] + 1LL, a.size, a.mode) : o.x0;
      SetWeight(&o, ww[j]);
      *allCentred = *allCentred && o.w == 0;
    }
  }
  return k;
}

// Locates every position of the axis for both halves; false when they pick different texels
// or weights somewhere.
bool LocateAxis(const Axis& a, BilinearColumn* out, bool* allCentred) {
  int k = UseAvx2() ? LocateAxisAvx2(a, out, allCentred) : 0;
  for (; k < a.count; ++k) {
    BilinearColumn& o = out[k];
    if (!SameTexels(a.Value(0, k), a.Value(1, k), a.size, a.mode, a.linear, &o)) return false;
    *allCentred = *allCentred && o.w == 0;
  }
  return true;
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
    if (!ConstantDiffuse(in[0], &diffuse) || !ConstantDiffuse(in[1], &d1) || d1 != diffuse)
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
  const Axis across{{pu[0], pu[1]}, {&in[0], &in[1]}, true, y0, x0, x1 - x0,
                    st.texture.width, st.addressU, linear};
  const Axis down{{pv[0], pv[1]}, {&in[0], &in[1]}, false, x0, y0, y1 - y0,
                  st.texture.height, st.addressV, linear};
  if (!LocateAxis(across, columns.data(), &allCentred) || !LocateAxis(down, rows.data(), &allCentred))
    return false;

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
