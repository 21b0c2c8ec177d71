// The same-work kernel of the rasterizer benchmark: a plain AVX2 loop that draws the
// benchmark's axis-aligned quads into an A8R8G8B8 target with the work the device does for them
// and nothing else: bilinear filtering with 8-bit weights, the texel times the quad's colour,
// and the blend (source alpha over inverse source alpha, or source alpha added). No state, no
// clipping beyond the target, no triangle setup: what is left is the limit of the pixel work,
// measured in the same run as the device and SDL2. Not part of the product.
//
// It filters with the device's integer steps; its texel coordinates are exact where the
// device's come from single-precision vertices, so a weight may differ by one step:
// kKernelTolerance per channel, over a frame where such draws overlap.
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
  const __m256i c127 = _mm256_set1_epi16(127), c255 = _mm256_set1_epi16(255);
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
      const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + i), live);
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
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, r);
    }
  }
}

}  // namespace bench_kernel
