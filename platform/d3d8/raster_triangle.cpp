// Filled triangles: guard-band clipping, fixed-point edges with the top-left rule, row spans.
//
// Positions are snapped to 1/256 pixel. A pixel is covered when its centre (integer
// coordinates) is inside all three edges; a centre exactly on an edge counts only for a top edge
// (horizontal, interior below) or a left edge, so triangles sharing an edge never both cover,
// nor both miss, a pixel on it.
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <climits>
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

namespace {

// Corners i and j = i + 1 (mod 3) of a triangle's edges, from the low 32 bits of its X and Y.
__attribute__((target("avx2"), always_inline)) inline __m256d CornerLanes(const int64_t* at,
                                                                          __m256i order) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return _mm256_cvtepi32_pd(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, order)));
}

// Floor of n / d and the remainder, for whole n and d > 0 with |n| < 2^53: a true quotient short
// of a whole number falls short by at least 1 / d, more than half the rounded quotient's step
// there, so the rounded quotient has the same floor. q d and n - q d are exact whole numbers.
__attribute__((target("avx2"), always_inline)) inline __m256d FloorDiv4(__m256d n, __m256d d,
                                                                        __m256d* r) {
  const __m256d q = _mm256_floor_pd(_mm256_div_pd(n, d));
  *r = _mm256_sub_pd(n, _mm256_mul_pd(q, d));
  return q;
}

// Whole doubles under 2^51 to int64: the low bits of their sum with 1.5 2^52.
__attribute__((target("avx2"), always_inline)) inline __m256i Whole4(__m256d v) {
  const __m256d bias = _mm256_set1_pd(0x1.8p52);
  return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(v, bias)), _mm256_castpd_si256(bias));
}

}  // namespace

__attribute__((target("avx2"))) void TriangleRows::RowsTwoAvx2(const Pipeline& p,
                                                               const SnappedTriangle t[2],
                                                               TriangleRows rows[2], bool has[2],
                                                               int either[4]) {
  // Corner i of each triangle as (Y, Y, X, X) in the 32-bit lanes of its half: X[i] and Y[i] are
  // the first and the fourth 64-bit word from X + i, and their low halves their values.
  const __m256i order = _mm256_setr_epi32(6, 6, 0, 0, 6, 6, 0, 0);
  const auto corner = [&](int i) __attribute__((target("avx2"), always_inline)) {
    const auto of = [&](int k) __attribute__((target("avx2"), always_inline)) {
      return _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[k].X + i)), order);
    };
    return _mm256_blend_epi32(of(0), of(1), 0xf0);
  };
  const __m256i c0 = corner(0), c1 = corner(1), c2 = corner(2);
  // (min Y, max Y, min X, max X), negated where a ceiling is taken, in whole pixels: -ceil is
  // floor of the negation. The last column is one past, then all within the clip rectangle.
  const __m256i bounds = _mm256_blend_epi32(_mm256_min_epi32(_mm256_min_epi32(c0, c1), c2),
                                            _mm256_max_epi32(_mm256_max_epi32(c0, c1), c2), 0xaa);
  const __m256i sign = _mm256_setr_epi32(-1, 1, -1, 1, -1, 1, -1, 1);
  const __m256i whole =
      _mm256_add_epi32(_mm256_srai_epi32(_mm256_sign_epi32(bounds, sign), kSubBits),
                       _mm256_setr_epi32(0, 0, 0, 1, 0, 0, 0, 1));
  const __m128i clip = _mm_setr_epi32(-p.clipY0, p.clipY1 - 1, -p.clipX0, p.clipX1);
  const __m256i signedKept = _mm256_min_epi32(whole, _mm256_broadcastsi128_si256(clip));
  const __m256i kept = _mm256_sign_epi32(signedKept, sign);  // yStart, yEnd, ...
  // The greater of each lane over the halves with rows (-yStart + yEnd at least 0): the others'
  // lanes taken as INT_MIN.
  const __m256i rowCount =
      _mm256_add_epi32(signedKept, _mm256_shuffle_epi32(signedKept, _MM_SHUFFLE(2, 3, 0, 1)));
  const __m256i withRows = _mm256_shuffle_epi32(_mm256_cmpgt_epi32(rowCount, _mm256_set1_epi32(-1)),
                                                _MM_SHUFFLE(0, 0, 0, 0));
  const __m256i counted = _mm256_blendv_epi8(_mm256_set1_epi32(INT_MIN), signedKept, withRows);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(either),
                   _mm_sign_epi32(_mm_max_epi32(_mm256_castsi256_si128(counted),
                                                _mm256_extracti128_si256(counted, 1)),
                                  _mm256_castsi256_si128(sign)));
  for (int k = 0; k < 2; ++k) {
    const __m128i half = k == 0 ? _mm256_castsi256_si128(kept) : _mm256_extracti128_si256(kept, 1);
    rows[k].yStart = _mm_cvtsi128_si32(half);
    rows[k].yEnd = _mm_extract_epi32(half, 1);
    rows[k].xStart = _mm_extract_epi32(half, 2);
    rows[k].xEnd = _mm_extract_epi32(half, 3);
    has[k] = rows[k].yStart <= rows[k].yEnd;
    rows[k].clipLo_ = p.clipX0;
    rows[k].clipHi_ = p.clipX1 - 1;
  }
}

namespace {

// Edge's values of a triangle's edges 0, 1, 2 in the 64-bit lanes 0, 1, 2 (lane 3 a spare
// zero-length edge), and which of them bound a row's start (up) or lie along the rows.
struct EdgeValues {
  __m256i q, r, d, dq, dr, side;
  __m256d up, along;
};

// Edges' values in doubles, four lanes a triangle: every one a whole number under 2^48 (the
// products within the guard band under 2^47), so each product and difference is exact, and so is
// each floor division (FloorDiv4). sy: the row times kSub in every lane.
__attribute__((target("avx2"), always_inline)) inline EdgeValues EdgeValuesAvx2(
    const SnappedTriangle& t, __m256d sy) {
  static_assert(offsetof(SnappedTriangle, Y) == offsetof(SnappedTriangle, X) + 3 * sizeof(int64_t));
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  const __m256d sub = _mm256_set1_pd(static_cast<double>(kSub));
  const __m256d xi = CornerLanes(t.X, _mm256_setr_epi32(0, 2, 4, 0, 0, 0, 0, 0));
  const __m256d xj = CornerLanes(t.X, _mm256_setr_epi32(2, 4, 0, 0, 0, 0, 0, 0));
  const __m256d yi = CornerLanes(t.X + 2, _mm256_setr_epi32(2, 4, 6, 2, 0, 0, 0, 0));
  const __m256d yj = CornerLanes(t.X + 2, _mm256_setr_epi32(4, 6, 2, 2, 0, 0, 0, 0));
  const __m256d dx = _mm256_sub_pd(xj, xi), dy = _mm256_sub_pd(yj, yi);
  const __m256d down = _mm256_cmp_pd(dy, zero, _CMP_GT_OQ),
                up = _mm256_cmp_pd(dy, zero, _CMP_LT_OQ);
  const __m256d along = _mm256_cmp_pd(dy, zero, _CMP_EQ_OQ);
  // Not a top or left edge: the bias of 1.
  const __m256d biased =
      _mm256_or_pd(down, _mm256_and_pd(along, _mm256_cmp_pd(dx, zero, _CMP_LE_OQ)));
  const __m256d e0 = _mm256_add_pd(_mm256_mul_pd(dx, _mm256_sub_pd(sy, yi)), _mm256_mul_pd(dy, xi));
  const __m256d n = _mm256_sub_pd(e0, _mm256_and_pd(biased, one));
  const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), dy);
  const __m256d d = _mm256_blendv_pd(_mm256_mul_pd(size, sub), one, along);
  __m256d r, dr;
  const __m256d q = FloorDiv4(n, d, &r);
  // The step: floor(dx / |dy|) and the remainder times kSub; along the rows dx kSub over 1.
  const __m256d dqRows = FloorDiv4(dx, _mm256_blendv_pd(size, one, along), &dr);
  const __m256d dq = _mm256_blendv_pd(dqRows, _mm256_mul_pd(dqRows, sub), along);
  dr = _mm256_mul_pd(dr, sub);
  return EdgeValues{
      Whole4(q),  Whole4(r),  Whole4(d),
      Whole4(dq), Whole4(dr), _mm256_sub_epi64(_mm256_castpd_si256(down), _mm256_castpd_si256(up)),
      up,         along};
}

// The values into the Edge structs: each edge's q, r, d, dq in one store and its dr, side in
// another.
__attribute__((target("avx2"), always_inline)) inline void StoreEdges(const EdgeValues& v,
                                                                      TriangleRows::Edge e[3]) {
  using Edge = TriangleRows::Edge;
  static_assert(offsetof(Edge, r) == 8 && offsetof(Edge, d) == 16 && offsetof(Edge, dq) == 24 &&
                offsetof(Edge, dr) == 32 && offsetof(Edge, side) == 40 && sizeof(Edge) == 48);
  const __m256i qr02 = _mm256_unpacklo_epi64(v.q, v.r), qr13 = _mm256_unpackhi_epi64(v.q, v.r);
  const __m256i dd02 = _mm256_unpacklo_epi64(v.d, v.dq), dd13 = _mm256_unpackhi_epi64(v.d, v.dq);
  const __m256i ds02 = _mm256_unpacklo_epi64(v.dr, v.side),
                ds13 = _mm256_unpackhi_epi64(v.dr, v.side);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&e[0].q),
                      _mm256_permute2x128_si256(qr02, dd02, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&e[1].q),
                      _mm256_permute2x128_si256(qr13, dd13, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&e[2].q),
                      _mm256_permute2x128_si256(qr02, dd02, 0x31));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&e[0].dr), _mm256_castsi256_si128(ds02));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&e[1].dr), _mm256_castsi256_si128(ds13));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&e[2].dr), _mm256_extracti128_si256(ds02, 1));
}

// By the mask of a triangle's start edges (bit i: edge i), the 32-bit lanes of its corners'
// coordinates (CornerWords) that give its start edges (which 0) and its end edges (which 1) in
// PairLanes' order: edges of a kind in their order, the one of a kind twice. Lanes 0 to 3 take
// each edge's first corner, lanes 4 to 7 its second; lanes 2 and 3 repeat lanes 0 and 1 (and 6
// and 7 lanes 4 and 5), so that either triangle's words can be read through the same row. Masks
// 0 and 7 (three edges of one kind) bound no triangle's rows and are never read.
struct LaneOrder {
  alignas(32) int32_t x[8][2][8], y[8][2][8];
};
constexpr LaneOrder MakeLaneOrder() {
  constexpr int kPick[8][4] = {{0, 0, 0, 0}, {0, 0, 1, 2}, {1, 1, 0, 2}, {0, 1, 2, 2},
                               {2, 2, 0, 1}, {0, 2, 1, 1}, {1, 2, 0, 0}, {0, 0, 0, 0}};
  constexpr int kX[3] = {0, 2, 1}, kY[3] = {3, 5, 7};  // each corner's x and y in CornerWords
  LaneOrder o{};
  for (int mask = 0; mask < 8; ++mask)
    for (int which = 0; which < 2; ++which)
      for (int lane = 0; lane < 8; ++lane) {
        const int edge = kPick[mask][2 * which + lane % 2];
        const int corner = lane < 4 ? edge : (edge + 1) % 3;
        o.x[mask][which][lane] = kX[corner];
        o.y[mask][which][lane] = kY[corner];
      }
  return o;
}
constexpr LaneOrder kLaneOrder = MakeLaneOrder();

// A triangle's corners as 32-bit words (each coordinate's low half, which holds its value):
// X0, X2, X1, Y0, X2, Y1, Y0, Y2.
__attribute__((target("avx2"), always_inline)) inline __m256i CornerWords(
    const SnappedTriangle& t) {
  static_assert(offsetof(SnappedTriangle, Y) == offsetof(SnappedTriangle, X) + 3 * sizeof(int64_t));
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.X));      // X0 X1 X2 Y0
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.X + 2));  // X2 Y0 Y1 Y2
  return _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xaa);
}

// Four edges' values as 32-bit words (exact where they fit them: q, r, d, dq, dr), and the
// lanes whose values leave 32 bits through the rows walked (PairLanes::narrow).
struct PickedWords {
  __m128i q, r, d, dq, dr;
  __m256d past;
};

// EdgeValuesAvx2's q, r, d, dq and dr of four edges that each bound a row's start (starts) or
// each its end, none along the rows, from their first corners' (xi, yi) and second corners'
// (xj, yj): a start edge rises (dy < 0, no bias), an end edge falls (dy > 0, the bias of 1).
// rows: the rows walked (one at least), in every lane. kWide: the values stored as PairLanes'
// 64-bit lanes too.
template <bool kWide>
__attribute__((target("avx2"), always_inline)) inline PickedWords PickedEdgeValues(
    __m256i x, __m256i y, __m256d sy, __m256d rows, bool starts, TriangleRows::PairLanes* lanes,
    int which) {
  const __m256d sub = _mm256_set1_pd(static_cast<double>(kSub));
  const __m256d xi = _mm256_cvtepi32_pd(_mm256_castsi256_si128(x));
  const __m256d xj = _mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1));
  const __m256d yi = _mm256_cvtepi32_pd(_mm256_castsi256_si128(y));
  const __m256d yj = _mm256_cvtepi32_pd(_mm256_extracti128_si256(y, 1));
  const __m256d dx = _mm256_sub_pd(xj, xi), dy = _mm256_sub_pd(yj, yi);
  const __m256d e0 = _mm256_add_pd(_mm256_mul_pd(dx, _mm256_sub_pd(sy, yi)), _mm256_mul_pd(dy, xi));
  const __m256d n = starts ? e0 : _mm256_sub_pd(e0, _mm256_set1_pd(1.0));
  const __m256d size = starts ? _mm256_sub_pd(yi, yj) : dy;
  const __m256d d = _mm256_mul_pd(size, sub);
  __m256d r, dr;
  const __m256d q = FloorDiv4(n, d, &r);
  const __m256d dq = FloorDiv4(dx, size, &dr);
  dr = _mm256_mul_pd(dr, sub);
  if constexpr (kWide) {
    const auto store = [](int64_t * to, __m256i v) __attribute__((target("avx2"), always_inline)) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(to), v);
    };
    store(lanes->q[which], Whole4(q));
    store(lanes->r[which], Whole4(r));
    store(lanes->d[which], Whole4(d));
    store(lanes->dq[which], Whole4(dq));
    store(lanes->dr[which], Whole4(dr));
  }
  // Past 32 bits: d above 2^30, or |q| + rows (|dq| + 1) from 2^30 on (which, with a row at
  // least, |dq| above 2^30 is too). The doubles are exact whole numbers, and the sum is exact or,
  // where rounded, far past the limit either way.
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d reach = _mm256_add_pd(
      _mm256_andnot_pd(sign, q),
      _mm256_mul_pd(rows, _mm256_add_pd(_mm256_andnot_pd(sign, dq), _mm256_set1_pd(1.0))));
  const __m256d past = _mm256_or_pd(_mm256_cmp_pd(d, _mm256_set1_pd(0x1p30), _CMP_GT_OQ),
                                    _mm256_cmp_pd(reach, _mm256_set1_pd(0x1p30 - 1), _CMP_GT_OQ));
  return PickedWords{_mm256_cvtpd_epi32(q),  _mm256_cvtpd_epi32(r),  _mm256_cvtpd_epi32(d),
                     _mm256_cvtpd_epi32(dq), _mm256_cvtpd_epi32(dr), past};
}

}  // namespace

__attribute__((target("avx2"))) bool TriangleRows::PairLanesTwoAvx2(TriangleRows rows[2],
                                                                    const SnappedTriangle t[2],
                                                                    int row, int rowCount,
                                                                    PairLanes* lanes) {
  const __m256d sy = _mm256_set1_pd(static_cast<double>(row) * kSub);
  const __m256i c0 = CornerWords(t[0]), c1 = CornerWords(t[1]);
  // Each edge's first and second corner's y, triangle 0's edges in lanes 0 to 2 and triangle 1's
  // in lanes 4 to 6; lanes 3 and 7 compare a corner with itself and are not read.
  const __m256i yi = _mm256_blend_epi32(
      _mm256_permutevar8x32_epi32(c0, _mm256_setr_epi32(3, 5, 7, 3, 3, 5, 7, 3)),
      _mm256_permutevar8x32_epi32(c1, _mm256_setr_epi32(3, 5, 7, 3, 3, 5, 7, 3)), 0xf0);
  const __m256i yj = _mm256_blend_epi32(
      _mm256_permutevar8x32_epi32(c0, _mm256_setr_epi32(5, 7, 3, 3, 5, 7, 3, 3)),
      _mm256_permutevar8x32_epi32(c1, _mm256_setr_epi32(5, 7, 3, 3, 5, 7, 3, 3)), 0xf0);
  const int up = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(yi, yj)));
  const int along = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(yi, yj)));
  const int starts[2] = {up & 7, (up >> 4) & 7};
  // An edge along the rows (or no edge of one kind) leaves each triangle's rows to their edges.
  if ((along & 0x77) != 0 || starts[0] == 0 || starts[0] == 7 || starts[1] == 0 || starts[1] == 7) {
    for (int k = 0; k < 2; ++k) {
      StoreEdges(EdgeValuesAvx2(t[k], sy), rows[k].edges);
      rows[k].edgeRow_ = row;
    }
    return false;
  }
  // Triangle 0's edges in lanes 0 and 1 of each half, triangle 1's in lanes 2 and 3.
  const auto pick = [&](const int32_t(*at)[2][8], int which)
      __attribute__((target("avx2"), always_inline)) {
    return _mm256_blend_epi32(
        _mm256_permutevar8x32_epi32(
            c0, _mm256_load_si256(reinterpret_cast<const __m256i*>(at[starts[0]][which]))),
        _mm256_permutevar8x32_epi32(
            c1, _mm256_load_si256(reinterpret_cast<const __m256i*>(at[starts[1]][which]))),
        0xcc);
  };
  const __m256d walked = _mm256_set1_pd(rowCount);
  const PickedWords starting = PickedEdgeValues<false>(pick(kLaneOrder.x, 0), pick(kLaneOrder.y, 0),
                                                       sy, walked, true, lanes, 0);
  const PickedWords ending = PickedEdgeValues<false>(pick(kLaneOrder.x, 1), pick(kLaneOrder.y, 1),
                                                     sy, walked, false, lanes, 1);
  lanes->narrow = _mm256_movemask_pd(_mm256_or_pd(starting.past, ending.past)) == 0;
  if (!lanes->narrow) {
    // The values made again as 64-bit lanes (a quad of edges that long is rare).
    PickedEdgeValues<true>(pick(kLaneOrder.x, 0), pick(kLaneOrder.y, 0), sy, walked, true, lanes,
                           0);
    PickedEdgeValues<true>(pick(kLaneOrder.x, 1), pick(kLaneOrder.y, 1), sy, walked, false, lanes,
                           1);
    return true;
  }
  // The start edges' words k0j0, k0j1, k1j0, k1j1 and the end edges' after them, into the order
  // of the narrow lanes.
  const auto narrow =
      [](int32_t * to, __m128i start, __m128i end) __attribute__((target("avx2"), always_inline)) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(to),
                       _mm256_permutevar8x32_epi32(_mm256_set_m128i(end, start),
                                                   _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
  };
  narrow(lanes->q32, starting.q, ending.q);
  narrow(lanes->r32, starting.r, ending.r);
  narrow(lanes->d32, starting.d, ending.d);
  narrow(lanes->dq32, starting.dq, ending.dq);
  narrow(lanes->dr32, starting.dr, ending.dr);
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

__attribute__((target("avx2"))) bool SnapQuadCornersAvx2(const Vertex* const tri1[3],
                                                         const Vertex* const tri2[3],
                                                         const QuadCorners& corners,
                                                         const int at[2][3], SnappedTriangle s[2]) {
  // The corners' x lanes in the quad's, triangle 0's in the low half and 1's in the high one
  // (each half's last lane unread): at[0][0..3], then at[0][2..5] moved down one lane.
  const int* const index = &at[0][0];
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(index));
  const __m128i high =
      _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(index + 2)), 4);
  const __m256i xLanes = _mm256_slli_epi32(_mm256_set_m128i(high, low), 1);
  const __m256i xy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(corners.xy));
  __m256i xs = _mm256_permutevar8x32_epi32(xy, xLanes);
  __m256i ys = _mm256_permutevar8x32_epi32(xy, _mm256_add_epi32(xLanes, _mm256_set1_epi32(1)));
  // Orient's area of each half's triangle. Corners in the guard band differ by under 2^24 grid
  // steps: the differences are exact in 32 bits, their products in 64.
  const __m256i dx = _mm256_sub_epi32(xs, _mm256_shuffle_epi32(xs, 0));
  const __m256i dy = _mm256_sub_epi32(ys, _mm256_shuffle_epi32(ys, 0));
  // (X1 - X0)(Y2 - Y0) in the low 64 bits of each half, (X2 - X0)(Y1 - Y0) in the high ones.
  const __m256i products = _mm256_mul_epi32(_mm256_shuffle_epi32(dx, _MM_SHUFFLE(3, 2, 3, 1)),
                                            _mm256_shuffle_epi32(dy, _MM_SHUFFLE(3, 1, 3, 2)));
  // The area in the low 64 bits, minus it in the high ones.
  const __m256i area =
      _mm256_sub_epi64(products, _mm256_shuffle_epi32(products, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m256i zero = _mm256_setzero_si256();
  if (_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(area, zero))) != 0) return false;
  // All ones across a half whose triangle turns the other way: its corners 1 and 2 swapped.
  const __m256i flip =
      _mm256_shuffle_epi32(_mm256_cmpgt_epi64(zero, area), _MM_SHUFFLE(1, 0, 1, 0));
  xs = _mm256_blendv_epi8(xs, _mm256_shuffle_epi32(xs, _MM_SHUFFLE(3, 1, 2, 0)), flip);
  ys = _mm256_blendv_epi8(ys, _mm256_shuffle_epi32(ys, _MM_SHUFFLE(3, 1, 2, 0)), flip);
  // Each store's fourth lane runs into the next field, written after it; the last one's stops
  // at Y[2].
  static_assert(offsetof(SnappedTriangle, X) == 3 * sizeof(void*) &&
                offsetof(SnappedTriangle, Y) ==
                    offsetof(SnappedTriangle, X) + 3 * sizeof(int64_t) &&
                sizeof(SnappedTriangle) == offsetof(SnappedTriangle, Y) + 3 * sizeof(int64_t));
  const Vertex* const* tri[2] = {tri1, tri2};
  const __m256i three = _mm256_setr_epi64x(-1, -1, -1, 0);
  for (int k = 0; k < 2; ++k) {
    const __m256i v = _mm256_maskload_epi64(reinterpret_cast<const long long*>(tri[k]), three);
    // (Each permute with its own immediate: a loop that is not unrolled passes no constant.)
    const __m256i swap =
        k == 0 ? _mm256_permute4x64_epi64(flip, 0x00) : _mm256_permute4x64_epi64(flip, 0xaa);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(s[k].v),
        _mm256_blendv_epi8(v, _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0)), swap));
    const __m128i x = k == 0 ? _mm256_castsi256_si128(xs) : _mm256_extracti128_si256(xs, 1);
    const __m128i y = k == 0 ? _mm256_castsi256_si128(ys) : _mm256_extracti128_si256(ys, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s[k].X), _mm256_cvtepi32_epi64(x));
    const __m256i wideY = _mm256_cvtepi32_epi64(y);
    if (k == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(s[k].Y), wideY);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s[k].Y), _mm256_castsi256_si128(wideY));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(s[k].Y + 2), _mm256_extracti128_si256(wideY, 1));
    }
  }
  return true;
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

namespace {

// BasisOf of both triangles, each with its operations in its own lanes: x0, y0 and then the
// numerators y2, -y1, -x2, x1 over d.
__attribute__((target("avx2"))) void BasesAvx2(const SnappedTriangle s[2], PlaneBasis basis[2]) {
  static_assert(offsetof(PlaneBasis, y0) == sizeof(double) &&
                offsetof(PlaneBasis, ax) == 2 * sizeof(double) &&
                offsetof(PlaneBasis, by) == 4 * sizeof(double));
  const __m256d scale = _mm256_set1_pd(1.0 / kSub);  // a power of two: exact, as dividing is
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k) {
    // X0, X1, X2, Y0 and Y0, Y1, Y2 (Y0) in pixels.
    const __m256d xs =
        _mm256_mul_pd(CornerLanes(s[k].X, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)), scale);
    const __m256d ys =
        _mm256_mul_pd(CornerLanes(s[k].X + 2, _mm256_setr_epi32(2, 4, 6, 2, 0, 0, 0, 0)), scale);
    // Lanes 1 and 2: x1, x2 and y1, y2.
    const __m256d dx = _mm256_sub_pd(xs, _mm256_permute4x64_pd(xs, 0x00));
    const __m256d dy = _mm256_sub_pd(ys, _mm256_permute4x64_pd(ys, 0x00));
    // Lane 1: x1 y2, lane 2: x2 y1; d = x1 y2 - x2 y1.
    const __m256d cross = _mm256_mul_pd(dx, _mm256_permute4x64_pd(dy, _MM_SHUFFLE(3, 1, 2, 0)));
    const __m256d d =
        _mm256_sub_pd(_mm256_permute4x64_pd(cross, 0x55), _mm256_permute4x64_pd(cross, 0xaa));
    // (y2, y1, x2, x1), then the middle two negated.
    const __m256d pairs = _mm256_permute2f128_pd(dy, dx, 0x20);   // y0' y1 | x0' x1
    const __m256d across = _mm256_permute2f128_pd(dy, dx, 0x31);  // y2 . | x2 .
    const __m256d num = _mm256_xor_pd(_mm256_shuffle_pd(across, pairs, 0b1010),
                                      _mm256_setr_pd(0.0, -0.0, -0.0, 0.0));
    _mm_storeu_pd(&basis[k].x0,
                  _mm_unpacklo_pd(_mm256_castpd256_pd128(xs), _mm256_castpd256_pd128(ys)));
    _mm256_storeu_pd(basis[k].ax, _mm256_div_pd(num, d));
  }
}

}  // namespace

void QuadInterp(const Pipeline& p, const SnappedTriangle s[2], const Vertex& flat0,
                const Vertex& flat1, Interp in[2], bool avx2, const uint32_t* colour) {
  PlaneBasis basis[2];
  if (avx2) {
    BasesAvx2(s, basis);
    BuildQuadInterpAvx2(p, s[0].v, s[1].v, basis, flat0, flat1, in, colour);
    return;
  }
  basis[0] = BasisOf(s[0]);
  basis[1] = BasisOf(s[1]);
  BuildQuadInterp(p, s[0].v, s[1].v, basis, flat0, flat1, in, colour);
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
