// Bilinear rows of 32-bit textures with SSE2, vertical pass first, as span_fetch.cpp states the
// integers:
//   column value  c = (t0 (256 - wy) + t1 wy) >> 1
//   sample          (cl (256 - wx) + cr wx + 16384) >> 15
#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/span_sse2.h"

namespace d3d8raster::detail {
namespace {

// The sample of a pixel whose left texel's column values lie at at + 8 x0 (its right one
// follows), as four 32-bit channels.
inline __m128i Across(uintptr_t at, const BilinearColumn& c, __m128i half) {
  // Loads both texels of the pixel at once. The buffer start minus 8 lo is already folded into at:
  // with lo = 10 and x0 = 12, at is 80 bytes before the buffer and 96 is added, which reaches its
  // third texel.
  const __m128i lr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
      at + 8 * static_cast<uintptr_t>(static_cast<intptr_t>(c.x0))));
  // Each left value now sits beside its right one, as madd needs to sum the two products per
  // channel.
  const __m128i inter = _mm_unpacklo_epi16(lr, _mm_srli_si128(lr, 8));
  // The column's pair field broadcast.
  const __m128i pair =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&c)), 0xff);
  return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(inter, pair), half), 15);
}

}  // namespace

// Bilinear samples along a walk where u and v may both change, so each pixel loads its own two
// texel pairs. Two pixels are filtered separately and packed together. The caller must have
// checked the texture with WideFetches.
template <bool kXrgb>
void WalkBilinearSse2(const Texture& t, bool wrapU, bool wrapV, int64_t u, int64_t v, int64_t du,
                      int64_t dv, int n, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  // The positions advance with i, so after the loop u and v stand at the odd pixel that may be
  // left. Integer steps keep them equal to start plus i steps, as RowSamples computes them.
  for (; i + 2 <= n; i += 2, u += 2 * du, v += 2 * dv) {
    __m128i ta, ba, tb, bb;
    WalkTexels<kXrgb>(t, wrapU, wrapV, WalkWhole(u), WalkWhole(v), &ta, &ba);
    WalkTexels<kXrgb>(t, wrapU, wrapV, WalkWhole(u + du), WalkWhole(v + dv), &tb, &bb);
    const __m128i a = WalkFilter(_mm_unpacklo_epi8(ta, zero), _mm_unpacklo_epi8(ba, zero),
                                 WalkShare(u), WalkShare(v));
    // The fractions come from the same positions as the texels of the second pixel; mixing in
    // those of the first would shift the sample.
    const __m128i b = WalkFilter(_mm_unpacklo_epi8(tb, zero), _mm_unpacklo_epi8(bb, zero),
                                 WalkShare(u + du), WalkShare(v + dv));
    const __m128i p16 = _mm_packs_epi32(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(p16, p16));
  }
  // Stores four bytes only, so an odd n does not write past the end of out.
  if (i < n) {
    __m128i ta, ba;
    WalkTexels<kXrgb>(t, wrapU, wrapV, WalkWhole(u), WalkWhole(v), &ta, &ba);
    const __m128i a = WalkFilter(_mm_unpacklo_epi8(ta, zero), _mm_unpacklo_epi8(ba, zero),
                                 WalkShare(u), WalkShare(v));
    const __m128i p16 = _mm_packs_epi32(a, a);
    out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p16, p16)));
  }
}

// The template bodies are in this source file, while span_fetch.cpp calls both variants. These
// instantiations give the linker the definitions.
template void WalkBilinearSse2<false>(const Texture&, bool, bool, int64_t, int64_t, int64_t,
                                      int64_t, int, uint32_t*);
template void WalkBilinearSse2<true>(const Texture&, bool, bool, int64_t, int64_t, int64_t, int64_t,
                                     int, uint32_t*);

// The SSE2 counterpart of BilinearRowAvx2: a vertical pass over four texels a step, then a
// horizontal pass over four pixels a step. It reads x0 and the texel after it and ignores x1, so
// the columns must be adjacent. The span lo..hi must fit kSpanTexels, which FetchBilinear checks
// before calling.
template <bool kXrgb>
void BilinearRowSse2(const Texture& t, const BilinearColumn* columns, int lo, int hi, int row0,
                     int row1, int wy, int n, uint32_t* out) {
  // Across reads a column as four 32-bit lanes and broadcasts the last one. Moving or resizing a
  // field would silently load wrong weights, so the layout is fixed at compile time.
  static_assert(sizeof(BilinearColumn) == 16 && offsetof(BilinearColumn, pair) == 12);
  const BYTE* r0 = t.bits + static_cast<ptrdiff_t>(row0) * t.pitch + static_cast<ptrdiff_t>(lo) * 4;
  const BYTE* r1 = t.bits + static_cast<ptrdiff_t>(row1) * t.pitch + static_cast<ptrdiff_t>(lo) * 4;
  // One texel past hi is read with weight 0 by the last column: it holds zeros.
  alignas(16) int16_t column[(kSpanTexels + 4) * 4];
  const int count = hi - lo + 1;
  const __m128i zero = _mm_setzero_si128();
  const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - wy));
  const __m128i w1 = _mm_set1_epi16(static_cast<short>(wy));
  const __m128i alpha = _mm_set1_epi32(kXrgb ? static_cast<int>(0xff000000u) : 0);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i top =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 4 * i)), alpha);
    const __m128i bottom =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 4 * i)), alpha);
    // Unpacking the low bytes gives texels 0 and 1, the high bytes 2 and 3. With 128-bit registers
    // they are already in memory order, so no permute follows.
    _mm_store_si128(
        reinterpret_cast<__m128i*>(column + 4 * i),
        Vertical4(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero), w0, w1));
    _mm_store_si128(
        reinterpret_cast<__m128i*>(column + 4 * i + 8),
        Vertical4(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero), w0, w1));
  }
  // Up to three texels remain. Each is read with four bytes, so nothing past hi is touched, and
  // stored as its four channels.
  for (; i < count; ++i) {
    uint32_t a, b;
    std::memcpy(&a, r0 + 4 * i, 4);
    std::memcpy(&b, r1 + 4 * i, 4);
    const __m128i top = _mm_cvtsi32_si128(static_cast<int>(a));
    const __m128i bottom = _mm_cvtsi32_si128(static_cast<int>(b));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(column + 4 * i),
                     Vertical4(_mm_unpacklo_epi8(_mm_or_si128(top, alpha), zero),
                               _mm_unpacklo_epi8(_mm_or_si128(bottom, alpha), zero), w0, w1));
  }
  // The fill is one texel of four 16-bit channels, placed by count and not at the end of the
  // buffer, because a column with x0 = hi loads exactly this slot.
  std::memset(column + 4 * count, 0, 8);
  // Each pixel loads its texel and the right neighbour at once; four pixels a step.
  // Texel x's values at at + 8 x: one indexed load per pixel.
  const uintptr_t at =
      reinterpret_cast<uintptr_t>(column) - 8 * static_cast<uintptr_t>(static_cast<intptr_t>(lo));
  const __m128i half = _mm_set1_epi32(16384);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const BilinearColumn* c = columns + k;
    const __m128i s01 = _mm_packs_epi32(Across(at, c[0], half), Across(at, c[1], half));
    const __m128i s23 = _mm_packs_epi32(Across(at, c[2], half), Across(at, c[3], half));
    // The first pack holds pixels 0 and 1 and the second 2 and 3, so packing them to bytes gives
    // the four pixels in order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(s01, s23));
  }
  // The last one to three pixels go through the same Across and are stored one at a time, keeping
  // out within n.
  for (; k < n; ++k) {
    const __m128i s = Across(at, columns[k], half);
    const __m128i p16 = _mm_packs_epi32(s, s);
    out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p16, p16)));
  }
}

// Both texel formats are instantiated here, since FetchBilinear calls each of them from another
// source file.
template void BilinearRowSse2<false>(const Texture&, const BilinearColumn*, int, int, int, int, int,
                                     int, uint32_t*);
template void BilinearRowSse2<true>(const Texture&, const BilinearColumn*, int, int, int, int, int,
                                    int, uint32_t*);

}  // namespace d3d8raster::detail
