// Filled triangles: guard-band clipping, fixed-point edges with the top-left rule, row spans.
//
// Positions are snapped to 1/256 pixel. A pixel is covered when its centre (integer
// coordinates) is inside all three edges; a centre exactly on an edge counts only for a top edge
// (horizontal, interior below) or a left edge, so triangles sharing an edge never both cover,
// nor both miss, a pixel on it.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/d3d8/raster_internal.h"
#include "platform/d3d8/raster_rows.h"
#include "platform/d3d8/span.h"

namespace d3d8raster::detail {
namespace {

// kGuard (raster_internal.h) keeps every fixed-point product well inside 64 bits.

// Whole pixels from 1/kSub positions: an arithmetic shift is floor division by kSub.
int64_t FloorSub(int64_t n) { return n >> kSubBits; }
int64_t CeilSub(int64_t n) { return -((-n) >> kSubBits); }

// q = floor(n / d) and r = n - q d, 0 <= r < d, for d > 0, by one division: the truncated
// remainder is negative exactly where truncation rounded up, and then q is one less.
template <typename Int>
void FloorDivRem(Int n, Int d, int64_t* q, int64_t* r) {
  const Int tq = n / d, tr = n % d;
  const Int below = tr < 0 ? Int{-1} : Int{0};
  *q = tq + below;
  *r = tr + (d & below);
}

bool Finite(const Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The point at t from a to b; perspective-correct attributes stay correct because attribute x
// rhw and rhw are both linear in screen space.
Vertex Lerp(const Vertex& a, const Vertex& b, double t) {
  Vertex o;
  const double ra = Rhw(a), rb = Rhw(b);
  o.x = a.x + (b.x - a.x) * t;
  o.y = a.y + (b.y - a.y) * t;
  o.z = a.z + (b.z - a.z) * t;
  o.rhw = ra + (rb - ra) * t;
  auto attr = [&](double fa, double fb) { return (fa * ra + (fb * rb - fa * ra) * t) / o.rhw; };
  for (int c = 0; c < 4; ++c) {
    o.diffuse[c] = attr(a.diffuse[c], b.diffuse[c]);
    o.specular[c] = attr(a.specular[c], b.specular[c]);
  }
  for (int i = 0; i < kMaxTexCoords; ++i)
    for (int k = 0; k < 4; ++k) o.tex[i][k] = attr(a.tex[i][k], b.tex[i][k]);
  o.pointSize = a.pointSize;
  return o;
}

// Clips a convex polygon to one side of x = bound (axis 0) or y = bound (axis 1).
int ClipSide(const Vertex* in, int n, Vertex* out, int axis, double bound, bool keepBelow) {
  auto coord = [axis](const Vertex& v) { return axis == 0 ? v.x : v.y; };
  auto inside = [&](const Vertex& v) { return keepBelow ? coord(v) <= bound : coord(v) >= bound; };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const Vertex& a = in[i];
    const Vertex& b = in[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out[m++] = a;
    if (ia != ib) {
      Vertex& v = out[m++];
      v = Lerp(a, b, (bound - coord(a)) / (coord(b) - coord(a)));
      (axis == 0 ? v.x : v.y) = bound;  // exact, whatever the rounding of a huge span
    }
  }
  return m;
}

void RasterTriangle(const Pipeline& p, const Vertex& va, const Vertex& vb, const Vertex& vc,
                    const Vertex& flatVertex) {
  SnappedTriangle t;
  if (!SnapTriangle(va, vb, vc, &t)) return;
  TriangleRows rows;
  if (!rows.Setup(p, t)) return;

  Interp in;
  TriangleInterp(p, t, flatVertex, &in);
  if (p.fast.enabled && p.fast.blend != FastBlend::kReplace)
    PrefetchTarget(p, rows.xStart, rows.yStart, rows.xEnd, rows.yEnd + 1);
  for (int y = rows.yStart; y <= rows.yEnd; ++y) {
    int x0, x1;
    if (rows.Span(&x0, &x1)) p.span(p, in, y, x0, x1);
  }
}

}  // namespace

bool TriangleRows::Rows(const Pipeline& p, const SnappedTriangle& t) {
  const int64_t* X = t.X;
  const int64_t* Y = t.Y;
  const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  yStart = static_cast<int>(std::max<int64_t>(CeilSub(minY), p.clipY0));
  yEnd = static_cast<int>(std::min<int64_t>(FloorSub(maxY), p.clipY1 - 1));
  if (yStart > yEnd) return false;
  const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
  xStart = static_cast<int>(std::max<int64_t>(CeilSub(minX), p.clipX0));
  xEnd = static_cast<int>(std::min<int64_t>(FloorSub(maxX) + 1, p.clipX1));
  clipLo_ = p.clipX0;
  clipHi_ = p.clipX1 - 1;
  return true;
}

void TriangleRows::Edges(const SnappedTriangle& t, int row) {
  const int64_t* X = t.X;
  const int64_t* Y = t.Y;
  edgeRow_ = row;
  // Like yStart, a row of the clip rectangle: the products below keep within the same bounds.
  const int64_t sy = static_cast<int64_t>(row) * kSub;
  // Unrolled: each edge's two corners then known, and its divisions overlap the others'.
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    // Edge value at pixel x of the first row: e0 + k x, inside when >= bias; each row adds
    // dx kSub to e0.
    const int64_t e0 = dx * (sy - Y[i]) + dy * X[i];
    const int64_t k = -dy * kSub;
    Edge& e = edges[i];
    e.side = k > 0 ? 1 : (k < 0 ? -1 : 0);
    e.d = k != 0 ? (k > 0 ? k : -k) : 1;
    const int64_t n = e0 - (topLeft ? 0 : 1);
    FloorDivRem(n, e.d, &e.q, &e.r);
    if (dy != 0) {
      // The step dx kSub over d = |dy| kSub: floor(dx / |dy|), and the remainder times kSub.
      // Within the guard band dx and dy fit 32 bits.
      FloorDivRem(static_cast<int32_t>(dx), static_cast<int32_t>(dy > 0 ? dy : -dy), &e.dq, &e.dr);
      e.dr *= kSub;
    } else {
      e.dq = dx * kSub;  // over d = 1
      e.dr = 0;
    }
  }
}

bool TriangleRows::Span(int* x0, int* x1) {
  int64_t lo = clipLo_, hi = clipHi_;
  bool any = true;
  for (Edge& e : edges) {
    // e.q is floor((e0 - bias) / |k|): the first pixel inside a left edge is -q, the last
    // inside a right edge q; an edge along the row leaves the row empty when q < 0.
    if (e.side > 0)
      lo = std::max(lo, -e.q);
    else if (e.side < 0)
      hi = std::min(hi, e.q);
    else if (e.q < 0)
      any = false;
    // The carry without a branch: it follows the edge's slope, too irregular to predict.
    const int64_t r = e.r + e.dr;
    const int64_t over = (e.d - 1 - r) >> 63;  // all ones when r >= d
    e.r = r - (e.d & over);
    e.q += e.dq - over;
  }
  if (!any || lo > hi) return false;
  *x0 = static_cast<int>(lo);
  *x1 = static_cast<int>(hi) + 1;
  return true;
}

TriangleRows::Edge TriangleRows::EdgeBefore(int i, int row) const {
  // Back from row edgeRow_'s n = q d + r by whole rows of dq d + dr each.
  Edge e = edges[i];
  const int64_t n = e.q * e.d + e.r - static_cast<int64_t>(edgeRow_ - row) * (e.dq * e.d + e.dr);
  FloorDivRem(n, e.d, &e.q, &e.r);
  return e;
}

namespace {

// Puts the interior of a snapped triangle on the positive side of every edge; false for a
// triangle of zero area.
[[gnu::always_inline]] inline bool Orient(SnappedTriangle* t) {
  int64_t* X = t->X;
  int64_t* Y = t->Y;
  const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  if (area < 0) {
    std::swap(t->v[1], t->v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  return true;
}

// RoundHalfAway of x and y on the grid, both at once. A corner within the guard band (or clipped
// to it) is under 2^23 grid steps out, where truncating to 32 bits is truncating to 64.
[[gnu::always_inline]] inline void SnapCorner(SnappedTriangle* t, int i, const Vertex& v) {
  static_assert(offsetof(Vertex, y) == offsetof(Vertex, x) + sizeof(double));
  t->v[i] = &v;
  const __m128d scaled = _mm_mul_pd(_mm_loadu_pd(&v.x), _mm_set1_pd(static_cast<double>(kSub)));
  const __m128i whole = _mm_cvttpd_epi32(scaled);  // x, y in the low two lanes
  const __m128d rest = _mm_sub_pd(scaled, _mm_cvtepi32_pd(whole));
  // The comparisons' 64-bit masks moved to those two 32-bit lanes: -1 where true.
  const auto low = [](__m128d mask) {
    return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(3, 3, 2, 0));
  };
  const __m128i snapped =
      _mm_add_epi32(_mm_sub_epi32(whole, low(_mm_cmpge_pd(rest, _mm_set1_pd(0.5)))),
                    low(_mm_cmple_pd(rest, _mm_set1_pd(-0.5))));
  t->X[i] = _mm_cvtsi128_si32(snapped);
  t->Y[i] = _mm_cvtsi128_si32(_mm_shuffle_epi32(snapped, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Both coordinates finite and within the guard band.
[[gnu::always_inline]] inline bool InGuard(const Vertex& v) {
  const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_loadu_pd(&v.x));
  return _mm_movemask_pd(_mm_cmple_pd(size, _mm_set1_pd(kGuard))) == 3;  // NaN compares false
}

}  // namespace

bool SnapTriangle(const Vertex& va, const Vertex& vb, const Vertex& vc, SnappedTriangle* t) {
  SnapCorner(t, 0, va);
  SnapCorner(t, 1, vb);
  SnapCorner(t, 2, vc);
  return Orient(t);
}

bool SnapQuad(const Vertex* const tri1[3], const Vertex* const tri2[3], SnappedTriangle s[2]) {
  for (int i = 0; i < 3; ++i) {
    if (!InGuard(*tri1[i])) return false;
    SnapCorner(&s[0], i, *tri1[i]);
  }
  // A fan's or a strip's second triangle repeats two vertices of the first: those are taken
  // as the first snapped them.
  for (int i = 0; i < 3; ++i) {
    const Vertex* v = tri2[i];
    const int j = v == tri1[0] ? 0 : v == tri1[1] ? 1 : v == tri1[2] ? 2 : -1;
    if (j >= 0) {
      s[1].v[i] = v;
      s[1].X[i] = s[0].X[j];
      s[1].Y[i] = s[0].Y[j];
      continue;
    }
    if (!InGuard(*v)) return false;
    SnapCorner(&s[1], i, *v);
  }
  return Orient(&s[0]) && Orient(&s[1]);
}

bool SnapQuadCorners(const Vertex* const tri1[3], const Vertex* const tri2[3],
                     const QuadCorners& corners, const int at[2][3], SnappedTriangle s[2]) {
  const Vertex* const* tri[2] = {tri1, tri2};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) {
      const int32_t* xy = corners.xy + 2 * at[k][i];
      s[k].v[i] = tri[k][i];
      s[k].X[i] = xy[0];
      s[k].Y[i] = xy[1];
    }
  return Orient(&s[0]) && Orient(&s[1]);
}

namespace {

// SnappedBasis, inlined into TriangleInterp (every triangle drawn).
[[gnu::always_inline]] inline PlaneBasis BasisOf(const SnappedTriangle& t) {
  // Planes in pixel units from the snapped positions.
  const int64_t* X = t.X;
  const int64_t* Y = t.Y;
  const double x0 = static_cast<double>(X[0]) / kSub, y0 = static_cast<double>(Y[0]) / kSub;
  const double x1 = static_cast<double>(X[1]) / kSub - x0,
               y1 = static_cast<double>(Y[1]) / kSub - y0;
  const double x2 = static_cast<double>(X[2]) / kSub - x0,
               y2 = static_cast<double>(Y[2]) / kSub - y0;
  const double d = x1 * y2 - x2 * y1;
  return PlaneBasis{x0, y0, {y2 / d, -y1 / d}, {-x2 / d, x1 / d}};
}

}  // namespace

PlaneBasis SnappedBasis(const SnappedTriangle& t) { return BasisOf(t); }

void TriangleInterp(const Pipeline& p, const SnappedTriangle& t, const Vertex& flatVertex,
                    Interp* in) {
  BuildInterp(p, t.v, BasisOf(t), flatVertex, in);
}

void QuadInterp(const Pipeline& p, const SnappedTriangle s[2], const Vertex& flat0,
                const Vertex& flat1, Interp in[2]) {
  const PlaneBasis basis[2] = {BasisOf(s[0]), BasisOf(s[1])};
  BuildQuadInterp(p, s[0].v, s[1].v, basis, flat0, flat1, in);
}

void DrawTriangle(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Vertex& flatVertex) {
  if (!Finite(a) || !Finite(b) || !Finite(c)) return;
  const Vertex* v[3] = {&a, &b, &c};
  bool inGuard = true;
  for (const Vertex* x : v)
    if (std::fabs(x->x) > kGuard || std::fabs(x->y) > kGuard) inGuard = false;
  if (inGuard) {
    RasterTriangle(p, a, b, c, flatVertex);
    return;
  }
  // Each side adds at most one vertex: 3 + 4.
  Vertex poly[8], tmp[8];
  poly[0] = a;
  poly[1] = b;
  poly[2] = c;
  int n = 3;
  n = ClipSide(poly, n, tmp, 0, -kGuard, false);
  n = ClipSide(tmp, n, poly, 0, kGuard, true);
  n = ClipSide(poly, n, tmp, 1, -kGuard, false);
  n = ClipSide(tmp, n, poly, 1, kGuard, true);
  for (int i = 1; i + 1 < n; ++i) RasterTriangle(p, poly[0], poly[i], poly[i + 1], flatVertex);
}

}  // namespace d3d8raster::detail
