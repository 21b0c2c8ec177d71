// Bilinear texels of rectangles from 32-bit textures, horizontal step first:
//   row value  h = (tl (256 - wx) + tr wx) >> 1        (fits a signed 16-bit lane)
//   sample       (h0 (256 - wy) + h1 wy + 16384) >> 15
// A rectangle's consecutive output rows read overlapping pairs of texture rows, so each texture
// row is filtered across once and kept (FilteredRows) for the output rows after it. The SSE2
// and AVX2 forms compute the same integers. With both weights 0 the sample is the texel itself.
#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "platform/d3d8/span_avx2.h"

namespace d3d8raster::detail {
namespace {

// The texels (column.x0, column.x1) of a row as one 64-bit value, left in the low half.
template <bool kXrgb>
inline uint64_t TexelPair(const BYTE* row, const BilinearColumn& c) {
  uint32_t l, r;
  std::memcpy(&l, row + 4 * static_cast<ptrdiff_t>(c.x0), 4);
  std::memcpy(&r, row + 4 * static_cast<ptrdiff_t>(c.x1), 4);
  if (kXrgb) {
    l |= 0xff000000u;
    r |= 0xff000000u;
  }
  return static_cast<uint64_t>(r) << 32 | l;
}

template <bool kXrgb>
void FilterAcrossScalar(const BYTE* row, const BilinearColumn* columns, int from, int n,
                        int16_t* out) {
  for (int i = from; i < n; ++i) {
    const uint64_t pair = TexelPair<kXrgb>(row, columns[i]);
    const uint32_t w = static_cast<uint32_t>(columns[i].w);
    for (int c = 0; c < 4; ++c) {
      const uint32_t l = (pair >> (8 * c)) & 0xff, r = (pair >> (32 + 8 * c)) & 0xff;
      out[4 * i + c] = static_cast<int16_t>((l * (256 - w) + r * w) >> 1);
    }
  }
}

// One pixel's [left | right] texels, widened to 16-bit lanes, as the weighted pair sums of its
// four channels >> 1.
inline __m128i Across(__m128i lr16, int32_t pair) {
  const __m128i inter = _mm_unpacklo_epi16(lr16, _mm_srli_si128(lr16, 8));
  return _mm_srli_epi32(_mm_madd_epi16(inter, _mm_set1_epi32(pair)), 1);
}

template <bool kXrgb>
void FilterAcrossSse2(const BYTE* row, const BilinearColumn* columns, int n, int16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128i v = _mm_set_epi64x(static_cast<long long>(TexelPair<kXrgb>(row, columns[i + 1])),
                                     static_cast<long long>(TexelPair<kXrgb>(row, columns[i])));
    const __m128i a = Across(_mm_unpacklo_epi8(v, zero), columns[i].pair);
    const __m128i b = Across(_mm_unpackhi_epi8(v, zero), columns[i + 1].pair);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packs_epi32(a, b));
  }
  FilterAcrossScalar<kXrgb>(row, columns, i, n, out);
}

template <bool kXrgb>
__attribute__((target("avx2"))) void FilterAcrossAvx2(const BYTE* row,
                                                      const BilinearColumn* columns, int n,
                                                      int16_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i alpha = _mm256_set1_epi32(kXrgb ? static_cast<int>(0xff000000u) : 0);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    // Pixels 0 1 | 2 3: unpacking bytes works within the 128-bit halves.
    __m256i v;
    const BilinearColumn* c = columns + i;
    if (c[0].x1 == c[0].x0 + 1 && c[1].x1 == c[1].x0 + 1 && c[2].x1 == c[2].x0 + 1 &&
        c[3].x1 == c[3].x0 + 1) {
      // Each pixel's two texels side by side: one 64-bit load each.
      auto at = [row](int x) {
        return _mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(row + 4 * static_cast<ptrdiff_t>(x)));
      };
      const __m128i lo = _mm_unpacklo_epi64(at(c[0].x0), at(c[1].x0));
      const __m128i hi = _mm_unpacklo_epi64(at(c[2].x0), at(c[3].x0));
      v = _mm256_or_si256(_mm256_set_m128i(hi, lo), alpha);
    } else {
      v = _mm256_setr_epi64x(static_cast<long long>(TexelPair<kXrgb>(row, c[0])),
                             static_cast<long long>(TexelPair<kXrgb>(row, c[1])),
                             static_cast<long long>(TexelPair<kXrgb>(row, c[2])),
                             static_cast<long long>(TexelPair<kXrgb>(row, c[3])));
    }
    const __m256i even =
        _mm256_shuffle_epi8(_mm256_unpacklo_epi8(v, zero), interleave);  // pixels 0, 2
    const __m256i odd =
        _mm256_shuffle_epi8(_mm256_unpackhi_epi8(v, zero), interleave);  // pixels 1, 3
    const __m256i we =
        _mm256_set_m128i(_mm_set1_epi32(columns[i + 2].pair), _mm_set1_epi32(columns[i].pair));
    const __m256i wo =
        _mm256_set_m128i(_mm_set1_epi32(columns[i + 3].pair), _mm_set1_epi32(columns[i + 1].pair));
    const __m256i a = _mm256_srli_epi32(_mm256_madd_epi16(even, we), 1);
    const __m256i b = _mm256_srli_epi32(_mm256_madd_epi16(odd, wo), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_packs_epi32(a, b));
  }
  FilterAcrossScalar<kXrgb>(row, columns, i, n, out);
}

void DownScalar(const int16_t* h0, const int16_t* h1, int wy, int from, int n, uint32_t* out) {
  for (int i = from; i < n; ++i) {
    uint32_t v = 0;
    for (int c = 0; c < 4; ++c)
      v |= static_cast<uint32_t>((h0[4 * i + c] * (256 - wy) + h1[4 * i + c] * wy + 16384) >> 15)
           << (8 * c);
    out[i] = v;
  }
}

// Two rows of filtered pixels as four pixels' samples (16-bit lanes, two pixels a register).
inline __m128i Down2(__m128i h0, __m128i h1, __m128i weights, __m128i half) {
  const __m128i lo =
      _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(h0, h1), weights), half), 15);
  const __m128i hi =
      _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(h0, h1), weights), half), 15);
  return _mm_packs_epi32(lo, hi);
}

void DownSse2(const int16_t* h0, const int16_t* h1, int wy, int n, uint32_t* out) {
  const __m128i weights = _mm_set1_epi32(
      static_cast<int>((static_cast<uint32_t>(wy) << 16) | static_cast<uint32_t>(256 - wy)));
  const __m128i half = _mm_set1_epi32(16384);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i a =
        Down2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + 4 * i)),
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + 4 * i)), weights, half);
    const __m128i b =
        Down2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + 4 * i + 8)),
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + 4 * i + 8)), weights, half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
  DownScalar(h0, h1, wy, i, n, out);
}

__attribute__((target("avx2"))) inline __m256i Down4(const int16_t* h0, const int16_t* h1,
                                                     __m256i weights, __m256i half) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1));
  const __m256i lo = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights), half), 15);
  const __m256i hi = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights), half), 15);
  return _mm256_packs_epi32(lo, hi);  // pixels 0 1 | 2 3
}

__attribute__((target("avx2"))) void DownAvx2(const int16_t* h0, const int16_t* h1, int wy, int n,
                                              uint32_t* out) {
  const __m256i weights = _mm256_set1_epi32(
      static_cast<int>((static_cast<uint32_t>(wy) << 16) | static_cast<uint32_t>(256 - wy)));
  const __m256i half = _mm256_set1_epi32(16384);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i a = Down4(h0 + 4 * i, h1 + 4 * i, weights, half);
    const __m256i b = Down4(h0 + 4 * i + 16, h1 + 4 * i + 16, weights, half);
    // Bytes of pixels 0 1 4 5 | 2 3 6 7, put in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xd8));
  }
  DownScalar(h0, h1, wy, i, n, out);
}

template <bool kXrgb>
void FilterAcross(const BYTE* row, const BilinearColumn* columns, int n, int16_t* out) {
  if (UseAvx2())
    FilterAcrossAvx2<kXrgb>(row, columns, n, out);
  else
    FilterAcrossSse2<kXrgb>(row, columns, n, out);
}

// The two filtered rows sample rows row0 and row1 (weight wy on row1) read, each filtered across
// only where keep does not hold it yet.
void KeptRows(const Pipeline& p, const BilinearColumn* columns, int n, int row0, int row1, int wy,
              FilteredRows* keep, const int16_t* rows[2]) {
  const Texture& t = p.stages[0].texture;
  const bool xrgb = p.fast.texel == FastTexel::kXrgb;
  // A zero weight on the second row leaves it out.
  const int want[2] = {row0, wy == 0 ? row0 : row1};
  rows[0] = rows[1] = nullptr;
  for (int k = 0; k < 2; ++k)
    for (int s = 0; s < 2; ++s)
      if (keep->row[s] == want[k]) rows[k] = keep->h[s];
  for (int k = 0; k < 2; ++k) {
    if (rows[k] != nullptr) continue;
    // The slot the other row does not hold.
    const int s = rows[1 - k] == keep->h[0] ? 1 : 0;
    const BYTE* texels = t.bits + static_cast<ptrdiff_t>(want[k]) * t.pitch;
    if (xrgb)
      FilterAcross<true>(texels, columns, n, keep->h[s]);
    else
      FilterAcross<false>(texels, columns, n, keep->h[s]);
    keep->row[s] = want[k];
    rows[k] = keep->h[s];
    if (want[1] == want[0]) rows[1 - k] = rows[k];
  }
}

// Eight samples of DownAvx2, pixels i .. i + 7, as 0xAARRGGBB lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i DownStep(const int16_t* h0,
                                                                       const int16_t* h1, int i,
                                                                       __m256i weights,
                                                                       __m256i half) {
  const __m256i a = Down4(h0 + 4 * i, h1 + 4 * i, weights, half);
  const __m256i b = Down4(h0 + 4 * i + 16, h1 + 4 * i + 16, weights, half);
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xd8);
}

// DownAvx2 and the planned blend of ShadeRow into an X8R8G8B8 row (BlendOpaqueAvx2) in one pass,
// n >= 8: the same steps on the same integers, the samples never stored. The row ends with a step
// over its last eight pixels, blended from the row as it was before the whole steps.
__attribute__((target("avx2"))) void DownShadeOpaqueAvx2(FastBlend mode, const int16_t* h0,
                                                         const int16_t* h1, int wy,
                                                         const Modulation& m, BYTE* row, int n) {
  const __m256i weights = _mm256_set1_epi32(
      static_cast<int>((static_cast<uint32_t>(wy) << 16) | static_cast<uint32_t>(256 - wy)));
  const __m256i half = _mm256_set1_epi32(16384);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  auto shade = [&](int i) __attribute__((target("avx2"), always_inline)) {
    __m256i s = DownStep(h0, h1, i, weights, half);
    if (m.on) s = Modulate8(s, m);
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * i));
    return _mm256_or_si256(Blend8(mode, s, d), opaque);
  };
  const __m256i last = shade(n - 8);
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 4 * i), shade(i));
  if (i != n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 4 * (n - 8)), last);
}

}  // namespace

void FetchBilinearKept(const Pipeline& p, const BilinearColumn* columns, int n, int row0, int row1,
                       int wy, FilteredRows* keep, uint32_t* out) {
  const int16_t* rows[2];
  KeptRows(p, columns, n, row0, row1, wy, keep, rows);
  if (UseAvx2())
    DownAvx2(rows[0], rows[1], wy, n, out);
  else
    DownSse2(rows[0], rows[1], wy, n, out);
}

bool ShadeBilinearKept(const Pipeline& p, const BilinearColumn* columns, int n, int row0, int row1,
                       int wy, FilteredRows* keep, uint32_t k, int y, int x0) {
  const FastPlan& f = p.fast;
  if (n < 8 || !UseAvx2() || !f.textured || f.target != FastTarget::kXrgb || p.alphaTest ||
      f.blend == FastBlend::kReplace || f.blend == FastBlend::kGeneric)
    return false;
  const int16_t* rows[2];
  KeptRows(p, columns, n, row0, row1, wy, keep, rows);
  BYTE* row = p.target.bits + static_cast<ptrdiff_t>(y) * p.target.pitch +
              static_cast<ptrdiff_t>(x0) * p.bytesPerPixel;
  DownShadeOpaqueAvx2(f.blend, rows[0], rows[1], wy, Modulation{Modulates(f, k), k, f.texMask}, row,
                      n);
  return true;
}

}  // namespace d3d8raster::detail
