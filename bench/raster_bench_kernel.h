// The same-work kernels of the rasterizer benchmark: plain AVX2 loops that draw the benchmark's
// quads into an A8R8G8B8 target with the work the device does for them and nothing else:
// bilinear filtering with 8-bit weights, the texel times the quad's colour, and the blend
// (source alpha over inverse source alpha, or source alpha added). No state, no clipping beyond
// the target, no triangle setup beyond a turned quad's four edges: what is left is the limit of
// the pixel work, measured in the same run as the device and SDL2. Not part of the product.
//   DrawQuad       - axis-aligned quads: the texels of a row filtered down once, then across.
//   DrawTurnedQuad - turned quads: each row's covered pixels from the four edges, stepped
//                    exactly and cut into steps of eight pixels; then each step's texel blocks
//                    and weights; then the steps drawn, a pixel's four texels one 32-byte
//                    block of a copy of the texture laid out for it (TexelBlocks).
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
#include <type_traits>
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

// Source channels as 16-bit lanes (slo, shi) with their alphas spread over each pixel's lanes
// (alo, ahi), blended over the target pixels d (0xAARRGGBB) and stored at out, lanes where live.
__attribute__((target("avx2"), always_inline)) inline void BlendStore8(uint32_t* out, __m256i slo,
                                                                       __m256i shi, __m256i alo,
                                                                       __m256i ahi, __m256i d,
                                                                       __m256i live,
                                                                       bool additive) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c127 = _mm256_set1_epi16(127), c255 = _mm256_set1_epi16(255);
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

// Eight filtered source pixels (0xAARRGGBB) times colour (k16: its channels as 16-bit lanes,
// when modulate), blended over the target pixels at out and stored, lanes where live.
__attribute__((target("avx2"), always_inline)) inline void ShadeStore8(uint32_t* out, __m256i src,
                                                                       __m256i live, __m256i k16,
                                                                       bool modulate,
                                                                       bool additive) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c127 = _mm256_set1_epi16(127);
  const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out), live);
  __m256i slo = _mm256_unpacklo_epi8(src, zero), shi = _mm256_unpackhi_epi8(src, zero);
  if (modulate) {
    slo = Div255(_mm256_add_epi16(_mm256_mullo_epi16(slo, k16), c127));
    shi = Div255(_mm256_add_epi16(_mm256_mullo_epi16(shi, k16), c127));
  }
  const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff);
  const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff);
  BlendStore8(out, slo, shi, alo, ahi, d, live, additive);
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

// v rounded to the nearest integer (halves away from zero), without a branch.
inline int Round(double v) { return static_cast<int>(v + std::copysign(0.5, v)); }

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
// remainder, stepped exactly from row to row (dq, dr a row).
struct TurnEdge {
  int64_t q, r, d, dq, dr;
  int side;  // 1: bounds a row's start, -1: its end, 0: along the row
};

// One step of eight pixels of a turned quad: where it stores, the texel position of its first
// pixel (16.16), and how many of its pixels are live (may exceed 8).
struct TurnStep {
  int32_t at, u, v, live;  // at: pixel index in the target
};
// What a step reads: its pixels' texel blocks and their weights.
struct alignas(32) TurnTexels {
  int32_t at[8];   // block offset in bytes
  int32_t wy[8];   // weight of the bottom row
  int32_t wxp[8];  // (256 - wx) | wx << 16: weights of the left and the right texel
};

// A texture laid out for turned quads: for each texel, what the vertical filter needs of the
// 2x2 texels it filters from, in one 32-byte block of 16-bit channels, left and right
// interleaved: [top left b << 8, top right b << 8, top left g << 8, ...] then the same of
// bottom - top, so that two loads give a pixel all it reads and its vertical filter is one
// multiply and one add. Beyond the last column or row a block repeats the edge texel (the
// filter weighs it 0 there).
struct TexelBlocks {
  std::vector<uint32_t> bits;  // eight words a block, width blocks a row
  int width = 0, height = 0;
};
__attribute__((target("avx2"))) inline void MakeTexelBlocks(const Texture32& tex,
                                                            TexelBlocks* out) {
  out->width = tex.width, out->height = tex.height;
  out->bits.resize(static_cast<size_t>(tex.width) * tex.height * 8);
  const __m128i zero = _mm_setzero_si128();
  for (int y = 0; y < tex.height; ++y) {
    const uint32_t* top = tex.bits + static_cast<ptrdiff_t>(y) * tex.pitch;
    const uint32_t* bottom = top + (y + 1 < tex.height ? tex.pitch : 0);
    __m128i* row =
        reinterpret_cast<__m128i*>(out->bits.data() + static_cast<size_t>(y) * tex.width * 8);
    auto two = [&](__m128i t, __m128i b, __m128i * block) __attribute__((target("avx2"))) {
      // t, b: the byte pairs (left, right) of two texels of the top and the bottom row.
      _mm_storeu_si128(block, _mm_unpacklo_epi8(zero, t));
      _mm_storeu_si128(block + 1,
                       _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(t, zero)));
      _mm_storeu_si128(block + 2, _mm_unpackhi_epi8(zero, t));
      _mm_storeu_si128(block + 3,
                       _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(t, zero)));
    };
    int x = 0;
    for (; x + 4 < tex.width; x += 4) {  // four blocks a step, the right texels one further on
      auto at = [](const uint32_t* p) __attribute__((target("avx2"))) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      };
      two(_mm_unpacklo_epi8(at(top + x), at(top + x + 1)),
          _mm_unpacklo_epi8(at(bottom + x), at(bottom + x + 1)), row + 2 * x);
      two(_mm_unpackhi_epi8(at(top + x), at(top + x + 1)),
          _mm_unpackhi_epi8(at(bottom + x), at(bottom + x + 1)), row + 2 * x + 4);
    }
    for (; x < tex.width; ++x) {
      const int r = std::min(x + 1, tex.width - 1);
      const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(top[x])),
                                          _mm_cvtsi32_si128(static_cast<int>(top[r])));
      const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bottom[x])),
                                          _mm_cvtsi32_si128(static_cast<int>(bottom[r])));
      alignas(16) __m128i pair[4];
      two(t, b, pair);
      _mm_storeu_si128(row + 2 * x, pair[0]);
      _mm_storeu_si128(row + 2 * x + 1, pair[1]);
    }
  }
}

// Turned quad: corners (x, y) in the device's pixel space (pixel centres on whole numbers), in
// order round the quad, corner 0 sampling texel coordinate (s0, t0) of the source rectangle
// [sl, sr) x [st, sb) with the engine's half-texel offsets: corner 1 (sr - 0.5, st + 0.5), corner
// 3 (sl + 0.5, sb - 0.5). Modulated by colour, blended as DrawQuad. Returns the pixels drawn.
//
// Three passes over the quad: the rows' spans cut into steps of eight pixels (no branch on a
// row's length), then every step's block offsets and weights, then one loop drawing every step,
// so that the steps of consecutive rows overlap in the processor instead of waiting on a
// mispredicted row end, and a step's loads have their addresses long before it is drawn.
__attribute__((target("avx2"))) inline int64_t DrawTurnedQuad(const Surface32& dst,
                                                              const TexelBlocks& tex,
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
  const int64_t minX = std::min({X[0], X[1], X[2], X[3]}),
                maxX = std::max({X[0], X[1], X[2], X[3]});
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
    // A flat edge only tells by its sign whether a row is inside; divided by its length it
    // keeps that sign and stays small.
    e.d = kx != 0 ? (kx > 0 ? kx : -kx) : std::max<int64_t>((dx > 0 ? dx : -dx) * kTurnSub, 1);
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
  const int32_t du8 = Round(dudx * 8 * one), dv8 = Round(dvdx * 8 * one);

  // Pass 1: the steps. Every row writes the most steps a row of this quad can have and keeps
  // as many as it needs, so the loop's length does not depend on the row. The four edges step
  // side by side in the 32-bit lanes of one register (enough for quads under 2^14 pixels
  // wide and high: the remainders stay below 2^31).
  const int most = static_cast<int>((maxX - minX) / kTurnSub + 2 + 7) / 8;
  static thread_local std::vector<TurnStep> steps;
  constexpr int kAhead = 8;  // steps between a prefetch and the step it serves
  const size_t need = static_cast<size_t>(y1 - y0 + 2) * most + kAhead;
  if (steps.size() < need) steps.resize(need);
  TurnStep* at = steps.data();
  int64_t drawn = 0;
  auto lanes4 = [&](auto field) __attribute__((target("avx2"))) {
    return _mm_setr_epi32(static_cast<int>(field(edges[0])), static_cast<int>(field(edges[1])),
                          static_cast<int>(field(edges[2])), static_cast<int>(field(edges[3])));
  };
  __m128i q = lanes4([](const TurnEdge& e) { return e.q; });
  __m128i r = lanes4([](const TurnEdge& e) { return e.r; });
  const __m128i d = lanes4([](const TurnEdge& e) { return e.d; });
  const __m128i dLess = _mm_sub_epi32(d, _mm_set1_epi32(1));
  const __m128i dq = lanes4([](const TurnEdge& e) { return e.dq; });
  const __m128i dr = lanes4([](const TurnEdge& e) { return e.dr; });
  const __m128i side = lanes4([](const TurnEdge& e) { return e.side; });
  const __m128i none4 = _mm_setzero_si128();
  const __m128i starts = _mm_cmpgt_epi32(side, none4), ends = _mm_cmpgt_epi32(none4, side);
  const __m128i flat = _mm_cmpeq_epi32(side, none4);
  const __m128i lowest = _mm_set1_epi32(0), highest = _mm_set1_epi32(dst.width - 1);
  const __m128d origin = _mm_setr_pd(u0, v0), alongX = _mm_setr_pd(dudx, dvdx),
                alongY = _mm_setr_pd(dudy, dvdy), scale = _mm_set1_pd(one);
  const __m128d sign = _mm_set1_pd(-0.0), halfD = _mm_set1_pd(0.5);
  const __m128i delta = _mm_setr_epi32(8, du8, dv8, -8);
  for (int y = y0; y <= y1; ++y) {
    // Row start: the largest -q of the starting edges; row end: the smallest q of the ending
    // ones; none where a flat edge is negative.
    __m128i lo = _mm_max_epi32(_mm_blendv_epi8(lowest, _mm_sub_epi32(none4, q), starts), lowest);
    __m128i hi = _mm_min_epi32(_mm_blendv_epi8(highest, q, ends), highest);
    lo = _mm_max_epi32(lo, _mm_shuffle_epi32(lo, 0x4e));
    lo = _mm_max_epi32(lo, _mm_shuffle_epi32(lo, 0xb1));
    hi = _mm_min_epi32(hi, _mm_shuffle_epi32(hi, 0x4e));
    hi = _mm_min_epi32(hi, _mm_shuffle_epi32(hi, 0xb1));
    const bool any = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(flat, q))) == 0;
    r = _mm_add_epi32(r, dr);
    const __m128i carry = _mm_cmpgt_epi32(r, dLess);
    r = _mm_sub_epi32(r, _mm_and_si128(d, carry));
    q = _mm_sub_epi32(_mm_add_epi32(q, dq), carry);
    const int x0 = _mm_cvtsi128_si32(lo);
    const int n = any ? std::max(_mm_cvtsi128_si32(hi) - x0 + 1, 0) : 0;
    drawn += n;
    // The texel position of the row's first pixel, as (u0 + dudx px + dudy py) one.
    const __m128d uv =
        _mm_mul_pd(_mm_add_pd(_mm_add_pd(origin, _mm_mul_pd(alongX, _mm_set1_pd(x0 - ox))),
                              _mm_mul_pd(alongY, _mm_set1_pd(y - oy))),
                   scale);
    const __m128i uvWhole =
        _mm_cvttpd_epi32(_mm_add_pd(uv, _mm_or_pd(_mm_and_pd(uv, sign), halfD)));
    __m128i step = _mm_setr_epi32(y * dst.pitch + x0, _mm_cvtsi128_si32(uvWhole),
                                  _mm_extract_epi32(uvWhole, 1), n);
    for (int j = 0; j < most; ++j, step = _mm_add_epi32(step, delta))
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + j), step);
    at += (n + 7) >> 3;
  }
  const TurnStep* const end = at;

  // Pass 2: what each step reads, ahead of the drawing so that its loads have their addresses
  // early. Eight pixels a step. A position p (16.16) is clamped into the texture, then p + 128
  // gives the texel (its whole part) and the weight of the next one (its next 8 bits): the
  // device's weight round(fraction * 256), where 256 means the next texel at weight 0.
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneU = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(Round(dudx * one)));
  const __m256i laneV = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(Round(dvdx * one)));
  const __m256i half = _mm256_set1_epi32(128);
  const __m256i uMax = _mm256_set1_epi32((tex.width - 1) << 16);
  const __m256i vMax = _mm256_set1_epi32((tex.height - 1) << 16);
  const __m256i rowPitch = _mm256_set1_epi32(1 | (tex.width << 16));  // (1, pitch) word pairs
  const __m256i zero = _mm256_setzero_si256();
  const __m256i byte = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256);
  const __m256i nextMask = _mm256_set1_epi32(0x00ff0000);
  static thread_local std::vector<TurnTexels> texels;
  if (texels.size() < steps.size()) texels.resize(steps.size());
  {
    TurnTexels* t = texels.data();
    for (const TurnStep* s = steps.data(); s < end; ++s, ++t) {
      const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(s->u), laneU);
      const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(s->v), laneV);
      const __m256i cu = _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(u, zero), uMax), half);
      const __m256i cv = _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(v, zero), vMax), half);
      // Block: (u >> 16) + (v >> 16) pitch, one multiply-add of word pairs; 32 bytes each.
      _mm256_store_si256(
          reinterpret_cast<__m256i*>(t->at),
          _mm256_slli_epi32(
              _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(cu, 16), cv, 0xaa), rowPitch),
              5));
      _mm256_store_si256(reinterpret_cast<__m256i*>(t->wy),
                         _mm256_and_si256(_mm256_srli_epi32(cv, 8), byte));
      const __m256i wx16 = _mm256_and_si256(_mm256_slli_epi32(cu, 8), nextMask);
      _mm256_store_si256(
          reinterpret_cast<__m256i*>(t->wxp),
          _mm256_add_epi32(_mm256_sub_epi32(wx16, _mm256_srli_epi32(wx16, 16)), c256));
    }
  }

  // Pass 3: draw, eight pixels a step.
  const __m256i c127 = _mm256_set1_epi16(127);
  const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
  // Word 0 / dword k of each 128-bit half spread over the half.
  __m256i wordOf[4], dwordOf[4];
  for (int k = 0; k < 4; ++k) {
    const char a = static_cast<char>(4 * k);
    wordOf[k] = _mm256_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, a, a + 1, a, a + 1, a,
                                 a + 1, a, a + 1, a, a + 1, a, a + 1, a, a + 1, a, a + 1, a, a + 1,
                                 a, a + 1, a, a + 1, a, a + 1);
    dwordOf[k] = _mm256_setr_epi8(a, a + 1, a + 2, a + 3, a, a + 1, a + 2, a + 3, a, a + 1, a + 2,
                                  a + 3, a, a + 1, a + 2, a + 3, a, a + 1, a + 2, a + 3, a, a + 1,
                                  a + 2, a + 3, a, a + 1, a + 2, a + 3, a, a + 1, a + 2, a + 3);
  }
  const __m256i alphaOf = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                           6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  const char* blocks = reinterpret_cast<const char*>(tex.bits.data());
  // One loop for each way to shade, so that none of them tests the colour or the blend a step.
  auto draw = [&](auto modulating, auto adding) __attribute__((target("avx2"))) {
    constexpr bool modulate = decltype(modulating)::value, additive = decltype(adding)::value;
    const TurnTexels* t = texels.data();
    for (const TurnStep* s = steps.data(); s < end; ++s, ++t) {
      const __m256i wy = _mm256_load_si256(reinterpret_cast<const __m256i*>(t->wy));
      const __m256i wxp = _mm256_load_si256(reinterpret_cast<const __m256i*>(t->wxp));
      const int32_t* idx = t->at;
      __m256i h[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        // Pixels k and k + 4: (top << 8) + wy (bottom - top), halved with the horizontal pass's
        // rounding (64 on both texels is 16384 on their sum); then left (256 - wx) + right wx.
        auto part = [&](int i, int half) __attribute__((target("avx2"))) {
          return _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + idx[i]) + half);
        };
        const __m256i top = _mm256_set_m128i(part(k + 4, 0), part(k, 0));
        const __m256i down = _mm256_set_m128i(part(k + 4, 1), part(k, 1));
        const __m256i vert = _mm256_avg_epu16(
            _mm256_add_epi16(top, _mm256_mullo_epi16(down, _mm256_shuffle_epi8(wy, wordOf[k]))),
            c127);
        h[k] = _mm256_srli_epi32(_mm256_madd_epi16(vert, _mm256_shuffle_epi8(wxp, dwordOf[k])), 15);
      }
      // As 16-bit channels: pixels 0, 1 | 4, 5 and 2, 3 | 6, 7, as the target's pixels unpack.
      __m256i slo = _mm256_packs_epi32(h[0], h[1]), shi = _mm256_packs_epi32(h[2], h[3]);
      // Colour, blend, store the live lanes.
      const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(s->live), lanes);
      uint32_t* const out = dst.bits + s->at;
      // The target row eight steps on (past the last step, an earlier quad's: still in the
      // target): the sprites land anywhere on a target larger than L2.
      _mm_prefetch(reinterpret_cast<const char*>(dst.bits + s[kAhead].at), _MM_HINT_T0);
      const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out), live);
      if constexpr (modulate) {
        slo = Div255(_mm256_add_epi16(_mm256_mullo_epi16(slo, k16), c127));
        shi = Div255(_mm256_add_epi16(_mm256_mullo_epi16(shi, k16), c127));
      }
      const __m256i alo = _mm256_shuffle_epi8(slo, alphaOf),
                    ahi = _mm256_shuffle_epi8(shi, alphaOf);
      BlendStore8(out, slo, shi, alo, ahi, d, live, additive);
    }
  };
  using Yes = std::true_type;
  using No = std::false_type;
  if (colour != 0xffffffffu)
    additive ? draw(Yes(), Yes()) : draw(Yes(), No());
  else
    additive ? draw(No(), Yes()) : draw(No(), No());
  return drawn;
}

}  // namespace bench_kernel
