// The same-work kernels of the rasterizer benchmark: plain AVX2 loops that draw the benchmark's
// quads into an A8R8G8B8 target with the work the device does for them and nothing else:
// bilinear filtering with 8-bit weights, the texel times the quad's colour, and the blend
// (source alpha over inverse source alpha, or source alpha added). No state, no clipping beyond
// the target, no triangle setup beyond a turned quad's four edges: what is left is the limit of
// the pixel work, measured in the same run as the device and SDL2. Not part of the product.
//   DrawQuad       - axis-aligned quads: the texels of a row filtered down once, then across.
//   DrawTurnedQuad - turned quads: each row's covered pixels from the four edges, stepped
//                    exactly, then the texel position walked along the row, eight pixels a
//                    step, their four texels gathered in two pairs.
//
// They filter with the device's integer steps; their texel coordinates are exact where the
// device's come from single-precision vertices, so a weight may differ by one step:
// kKernelTolerance per channel, over a frame where such draws overlap. A turned quad covers the
// pixels the device's two triangles cover: the same corners snapped to the same grid, the same
// rule for pixels on an edge.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_kernel {

constexpr int kKernelTolerance = 4;

struct Surface32 {
  uint32_t* bits;
  int pitch;  // in pixels
  int width, height;
};
struct Texture32 {
  const uint32_t* bits;
  int pitch;  // in pixels
  int width, height;
};

// One axis of a quad: for each pixel, the first texel and the 8-bit weight of the next one.
// Pixel i of the quad samples texel coordinate first + (i + 0.5) * scale - 0.5 (the engine's
// mapping with its half-texel offsets), clamped into the texture.
struct AxisTable {
  int32_t index[1024 + 4];
  int32_t weight[1024 + 4];
};
inline void MakeAxis(int count, double first, double scale, int size, AxisTable* out) {
  for (int i = 0; i < count; ++i) {
    const double t = first + (i + 0.5) * scale - 0.5;
    const double f = std::floor(t);
    int idx = static_cast<int>(f);
    int w = static_cast<int>((t - f) * 256.0 + 0.5);
    if (w >= 256) {
      ++idx;
      w = 0;
    }
    if (idx < 0) idx = 0, w = 0;
    if (idx >= size - 1) idx = size - 1, w = 0;
    out->index[i] = idx;
    out->weight[i] = w;
  }
}

__attribute__((target("avx2"))) inline __m256i Div255(__m256i t) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(-32639)), 7);
}

// Eight filtered source pixels (0xAARRGGBB) times colour (k16: its channels as 16-bit lanes,
// when modulate), blended over the target pixels at out and stored, lanes where live.
__attribute__((target("avx2"), always_inline)) inline void ShadeStore8(uint32_t* out, __m256i src,
                                                                       __m256i live, __m256i k16,
                                                                       bool modulate,
                                                                       bool additive) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c127 = _mm256_set1_epi16(127), c255 = _mm256_set1_epi16(255);
  const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out), live);
  __m256i slo = _mm256_unpacklo_epi8(src, zero), shi = _mm256_unpackhi_epi8(src, zero);
  if (modulate) {
    slo = Div255(_mm256_add_epi16(_mm256_mullo_epi16(slo, k16), c127));
    shi = Div255(_mm256_add_epi16(_mm256_mullo_epi16(shi, k16), c127));
  }
  const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff);
  const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff);
  __m256i r;
  if (additive) {
    const __m256i l = Div255(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo), c127));
    const __m256i hh = Div255(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), c127));
    r = _mm256_adds_epu8(_mm256_packus_epi16(l, hh), d);
  } else {
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i l = Div255(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo),
                                          _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo))),
                         c127));
    const __m256i hh = Div255(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi),
                                          _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi))),
                         c127));
    r = _mm256_packus_epi16(l, hh);
  }
  _mm256_maskstore_epi32(reinterpret_cast<int*>(out), live, r);
}

// Quad [left, left + w) x [top, top + h) on the target samples source texels
// [sl, sr) x [st, sb), modulated by colour (0xAARRGGBB), blended (additive: SRCALPHA / ONE,
// else SRCALPHA / INVSRCALPHA). Per row: the two texture rows blended vertically over the
// texels the quad reads, eight texels a step, then each pixel's two neighbours blended
// horizontally, two pixels a step, then colour, blend and store, eight pixels a step.
__attribute__((target("avx2"))) inline void DrawQuad(const Surface32& dst, const Texture32& tex,
                                                     int left, int top, int w, int h, int sl,
                                                     int st, int sr, int sb, uint32_t colour,
                                                     bool additive) {
  const int x0 = std::max(left, 0), x1 = std::min(left + w, dst.width);
  const int y0 = std::max(top, 0), y1 = std::min(top + h, dst.height);
  if (x0 >= x1 || y0 >= y1) return;
  static thread_local AxisTable cols, rows;
  const double sx = (sr - sl - 1.0) / w, sy = (sb - st - 1.0) / h;
  MakeAxis(x1 - x0, sl + 0.5 + (x0 - left) * sx, sx, tex.width, &cols);
  MakeAxis(y1 - y0, st + 0.5 + (y0 - top) * sy, sy, tex.height, &rows);
  const int n = x1 - x0;
  const int lo = cols.index[0], count = cols.index[n - 1] - lo + 2;  // texels read, and one more
  alignas(32) int16_t column[(1024 + 16) * 4];
  alignas(32) uint32_t pixels[1024 + 8];
  alignas(32) int32_t pairs[1024 + 8];
  for (int i = n; i < n + 4; ++i)
    cols.index[i] = cols.index[n - 1], cols.weight[i] = 0;  // whole steps
  for (int i = 0; i < n + 4; ++i) pairs[i] = (cols.weight[i] << 16) | (256 - cols.weight[i]);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const bool modulate = colour != 0xffffffffu;
  for (int y = y0; y < y1; ++y) {
    const int ry = rows.index[y - y0], wy = rows.weight[y - y0];
    const int ry1 = std::min(ry + 1, tex.height - 1);
    const __m256i wy16 = _mm256_set1_epi16(static_cast<short>(wy));
    const __m256i iy16 = _mm256_set1_epi16(static_cast<short>(256 - wy));
    const uint32_t* r0 = tex.bits + static_cast<ptrdiff_t>(ry) * tex.pitch + lo;
    const uint32_t* r1 = tex.bits + static_cast<ptrdiff_t>(ry1) * tex.pitch + lo;
    // Vertical: (top (256 - wy) + bottom wy) >> 1 per channel (reads up to 7 texels past the
    // span: textures carry a spare row's worth of slack or end inside the sheet).
    for (int i = 0; i < count; i += 8) {
      const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + i));
      const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + i));
      const __m256i a = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), iy16),
                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), wy16)),
          1);
      const __m256i b = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), iy16),
                           _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), wy16)),
          1);
      _mm256_store_si256(reinterpret_cast<__m256i*>(column + 4 * i),
                         _mm256_permute2x128_si256(a, b, 0x20));
      _mm256_store_si256(reinterpret_cast<__m256i*>(column + 4 * i + 16),
                         _mm256_permute2x128_si256(a, b, 0x31));
    }
    // Horizontal: (left (256 - wx) + right wx + 16384) >> 15, four pixels a step.
    for (int i = 0; i < n; i += 4) {
      auto two = [&](int k) __attribute__((target("avx2"))) {
        const __m256i lr =
            _mm256_shuffle_epi8(_mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                     column + 4 * (cols.index[k + 1] - lo))),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                     column + 4 * (cols.index[k] - lo)))),
                                interleave);
        const __m256i weights =
            _mm256_set_m128i(_mm_set1_epi32(pairs[k + 1]), _mm_set1_epi32(pairs[k]));
        return _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(lr, weights), _mm256_set1_epi32(16384)), 15);
      };
      const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(two(i), two(i + 2)), zero);
      _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i),
                      _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, order)));
    }
    // Colour, blend, store.
    uint32_t* out = dst.bits + static_cast<ptrdiff_t>(y) * dst.pitch + x0;
    for (int i = 0; i < n; i += 8) {
      const __m256i live =
          _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      const __m256i src = _mm256_load_si256(reinterpret_cast<const __m256i*>(pixels + i));
      ShadeStore8(out + i, src, live, k16, modulate, additive);
    }
  }
}

// ---- turned quads ----

// v rounded to the nearest integer (halves away from zero).
inline int Round(double v) { return static_cast<int>(v + (v < 0 ? -0.5 : 0.5)); }

// The snapped grid of corner positions (1/256 pixel), as the device's.
constexpr int kTurnSub = 256;

inline int64_t SnapCorner(float v) {
  const double d = static_cast<double>(v) * kTurnSub;
  const int64_t whole = static_cast<int64_t>(d);
  const double rest = d - static_cast<double>(whole);
  return whole + (rest >= 0.5 ? 1 : (rest <= -0.5 ? -1 : 0));
}
inline int64_t FloorDiv64(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One edge of a convex quad as the row bound it gives: per row, floor((e - bias) / d) with its
// remainder, stepped exactly from row to row.
struct TurnEdge {
  int64_t q, r, d, dq, dr;
  int side;  // 1: bounds a row's start, -1: its end, 0: along the row
  void Step() {
    r += dr;
    if (r >= d) r -= d, ++q;
    q += dq;
  }
};

// Eight 32-bit lanes of pixel weights, each pixel's weight spread over the 16-bit lanes of one
// 128-bit half: pixels a, b (lanes idx) into the low and high halves.
__attribute__((target("avx2"))) inline __m256i SpreadPair(__m256i pairs, int a, int b) {
  return _mm256_permutevar8x32_epi32(pairs, _mm256_setr_epi32(a, a, a, a, b, b, b, b));
}

// The bilinear samples of four pixels whose texel pairs (left | right << 32) of the top and the
// bottom row are top and bottom, as 16-bit channel lanes: pixels 0 and 2 of the four, then 1
// and 3 (each pair of a 128-bit half). wyN / wxN: the weights of those pixels, spread.
__attribute__((target("avx2"))) inline __m256i FilterPairs(__m256i top, __m256i bottom,
                                                           __m256i wy02, __m256i wy13, __m256i wx02,
                                                           __m256i wx13) {
  const __m256i zero = _mm256_setzero_si256(), c256 = _mm256_set1_epi16(256);
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i half = _mm256_set1_epi32(16384);
  // Vertical: (top (256 - wy) + bottom wy) >> 1 on [left | right] of each pixel.
  const __m256i v02 = _mm256_srli_epi16(
      _mm256_add_epi16(
          _mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_sub_epi16(c256, wy02)),
          _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), wy02)),
      1);
  const __m256i v13 = _mm256_srli_epi16(
      _mm256_add_epi16(
          _mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_sub_epi16(c256, wy13)),
          _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), wy13)),
      1);
  // Horizontal: (left (256 - wx) + right wx + 16384) >> 15 per channel.
  const __m256i h02 = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v02, interleave), wx02), half), 15);
  const __m256i h13 = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v13, interleave), wx13), half), 15);
  return _mm256_packs_epi32(h02, h13);  // pixels 0, 1 | 2, 3
}

// The 64-bit texel pairs at texels a, b, c, d (+ offset) in the qwords of one register.
__attribute__((target("avx2"))) inline __m256i PairsAt(const uint32_t* base, int a, int b, int c,
                                                       int d, int offset) {
  auto two = [&](int x, int y) __attribute__((target("avx2"))) {
    return _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + x + offset))),
        reinterpret_cast<const double*>(base + y + offset)));
  };
  return _mm256_set_m128i(two(c, d), two(a, b));
}

// Turned quad: corners (x, y) in the device's pixel space (pixel centres on whole numbers), in
// order round the quad, corner 0 sampling texel coordinate (s0, t0) of the source rectangle
// [sl, sr) x [st, sb) with the engine's half-texel offsets: corner 1 (sr - 0.5, st + 0.5), corner
// 3 (sl + 0.5, sb - 0.5). Modulated by colour, blended as DrawQuad. Returns the pixels drawn.
__attribute__((target("avx2"))) inline int64_t DrawTurnedQuad(const Surface32& dst,
                                                              const Texture32& tex,
                                                              const float corner[4][2], int sl,
                                                              int st, int sr, int sb,
                                                              uint32_t colour, bool additive) {
  int64_t X[4], Y[4];
  for (int i = 0; i < 4; ++i) X[i] = SnapCorner(corner[i][0]), Y[i] = SnapCorner(corner[i][1]);
  // The interior on the positive side of every edge.
  const int64_t area = (X[1] - X[0]) * (Y[3] - Y[0]) - (Y[1] - Y[0]) * (X[3] - X[0]);
  if (area == 0) return 0;
  int order[4] = {0, 1, 2, 3};
  if (area < 0) order[1] = 3, order[3] = 1;
  const int64_t minY = std::min({Y[0], Y[1], Y[2], Y[3]}),
                maxY = std::max({Y[0], Y[1], Y[2], Y[3]});
  const int y0 = static_cast<int>(std::max<int64_t>(-FloorDiv64(-minY, kTurnSub), 0));
  const int y1 = static_cast<int>(std::min<int64_t>(FloorDiv64(maxY, kTurnSub), dst.height - 1));
  if (y0 > y1) return 0;
  TurnEdge edges[4];
  for (int k = 0; k < 4; ++k) {
    const int i = order[k], j = order[(k + 1) % 4];
    const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    const int64_t e0 = dx * (static_cast<int64_t>(y0) * kTurnSub - Y[i]) + dy * X[i];
    const int64_t kx = -dy * kTurnSub;
    TurnEdge& e = edges[k];
    e.side = kx > 0 ? 1 : (kx < 0 ? -1 : 0);
    e.d = kx != 0 ? (kx > 0 ? kx : -kx) : 1;
    const int64_t n = e0 - (topLeft ? 0 : 1), step = dx * kTurnSub;
    e.q = FloorDiv64(n, e.d);
    e.r = n - e.q * e.d;
    e.dq = FloorDiv64(step, e.d);
    e.dr = step - e.dq * e.d;
  }
  // The texel position (coordinate - 0.5) as an affine map of the pixel, from the snapped
  // corners 0, 1 and 3, in 16.16 fixed point.
  const double ax = (X[1] - X[0]) / double{kTurnSub}, ay = (Y[1] - Y[0]) / double{kTurnSub};
  const double bx = (X[3] - X[0]) / double{kTurnSub}, by = (Y[3] - Y[0]) / double{kTurnSub};
  const double det = ax * by - ay * bx;
  const double ox = X[0] / double{kTurnSub}, oy = Y[0] / double{kTurnSub};
  const double su = sr - sl - 1.0, sv = sb - st - 1.0;  // texels from corner 0 to 1, 0 to 3
  // (x, y) - corner 0 = s (ax, ay) + t (bx, by): s = (by dx - bx dy) / det, t = (ax dy - ay dx) /
  // det.
  const double dudx = su * by / det, dudy = -su * bx / det;
  const double dvdx = -sv * ay / det, dvdy = sv * ax / det;
  const double u0 = sl, v0 = st;  // texel coordinate - 0.5 at corner 0
  const double one = 65536.0;
  const __m256i du8 = _mm256_set1_epi32(static_cast<int>(Round(dudx * 8 * one)));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(Round(dvdx * 8 * one)));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i stepU = _mm256_set1_epi32(static_cast<int>(Round(dudx * one)));
  const __m256i stepV = _mm256_set1_epi32(static_cast<int>(Round(dvdx * one)));
  const __m256i uMax = _mm256_set1_epi32((tex.width - 1) << 16);
  const __m256i vMax = _mm256_set1_epi32((tex.height - 1) << 16);
  const __m256i pitch = _mm256_set1_epi32(tex.pitch);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
  const __m256i c256 = _mm256_set1_epi32(256), frac = _mm256_set1_epi32(0xffff);
  const __m256i order8 = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  const bool modulate = colour != 0xffffffffu;
  const uint32_t* base = tex.bits;
  int64_t drawn = 0;
  for (int y = y0; y <= y1; ++y) {
    int64_t lo = 0, hi = dst.width - 1;
    bool any = true;
    for (TurnEdge& e : edges) {
      if (e.side > 0)
        lo = std::max(lo, -e.q);
      else if (e.side < 0)
        hi = std::min(hi, e.q);
      else if (e.q < 0)
        any = false;
      e.Step();
    }
    if (!any || lo > hi) continue;
    const int x0 = static_cast<int>(lo), n = static_cast<int>(hi - lo + 1);
    drawn += n;
    const double px = x0 - ox, py = y - oy;
    __m256i u = _mm256_add_epi32(
        _mm256_set1_epi32(static_cast<int>(Round((u0 + dudx * px + dudy * py) * one))),
        _mm256_mullo_epi32(lanes, stepU));
    __m256i v = _mm256_add_epi32(
        _mm256_set1_epi32(static_cast<int>(Round((v0 + dvdx * px + dvdy * py) * one))),
        _mm256_mullo_epi32(lanes, stepV));
    uint32_t* out = dst.bits + static_cast<ptrdiff_t>(y) * dst.pitch + x0;
    for (int i = 0; i < n; i += 8, u = _mm256_add_epi32(u, du8), v = _mm256_add_epi32(v, dv8)) {
      // Clamped addressing: a position clamped into the texture samples as the edge texel.
      const __m256i cu = _mm256_min_epi32(_mm256_max_epi32(u, zero), uMax);
      const __m256i cv = _mm256_min_epi32(_mm256_max_epi32(v, zero), vMax);
      const __m256i wx = _mm256_srli_epi32(
          _mm256_add_epi32(_mm256_srli_epi32(_mm256_and_si256(cu, frac), 7), _mm256_set1_epi32(1)),
          1);
      const __m256i wy = _mm256_srli_epi32(
          _mm256_add_epi32(_mm256_srli_epi32(_mm256_and_si256(cv, frac), 7), _mm256_set1_epi32(1)),
          1);
      const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(cv, 16), pitch),
                                          _mm256_srli_epi32(cu, 16));
      // The texel pairs of the top and the bottom row, one 64-bit load each (cheaper than
      // gathers here).
      alignas(32) int32_t idx[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(idx), at);
      const __m256i t0 = PairsAt(base, idx[0], idx[1], idx[2], idx[3], 0);
      const __m256i t1 = PairsAt(base, idx[4], idx[5], idx[6], idx[7], 0);
      const __m256i b0 = PairsAt(base, idx[0], idx[1], idx[2], idx[3], tex.pitch);
      const __m256i b1 = PairsAt(base, idx[4], idx[5], idx[6], idx[7], tex.pitch);
      const __m256i wyp = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
      const __m256i wxp = _mm256_or_si256(_mm256_sub_epi32(c256, wx), _mm256_slli_epi32(wx, 16));
      const __m256i p0123 = FilterPairs(t0, b0, SpreadPair(wyp, 0, 2), SpreadPair(wyp, 1, 3),
                                        SpreadPair(wxp, 0, 2), SpreadPair(wxp, 1, 3));
      const __m256i p4567 = FilterPairs(t1, b1, SpreadPair(wyp, 4, 6), SpreadPair(wyp, 5, 7),
                                        SpreadPair(wxp, 4, 6), SpreadPair(wxp, 5, 7));
      const __m256i src = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(p0123, p4567), order8);
      const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
      ShadeStore8(out + i, src, live, k16, modulate, additive);
    }
  }
  return drawn;
}

}  // namespace bench_kernel
