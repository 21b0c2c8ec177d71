// SSE2 forms of the bilinear fetches (span_fetch_sse2.cpp): the baseline beside the AVX2 forms
// of span_fetch.cpp, computing the same integers.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {

// t / 255 rounded down for 16-bit channels t: (t * 0x8081) >> 23.
inline __m128i Div255(__m128i t) {
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(-32639)), 7);
}
// The alpha of each pixel over its four 16-bit channels.
inline __m128i AlphaLanes(__m128i px16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xff), 0xff);
}
// The SRCALPHA / INVSRCALPHA blend of two pixels of 16-bit channels s over d.
inline __m128i BlendAlpha16(__m128i s, __m128i d) {
  const __m128i a = AlphaLanes(s);
  const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)),
                                  _mm_set1_epi16(127));
  return Div255(t);
}
// Two pixels of 16-bit channels times their alpha: Mul(s, a).
inline __m128i ScaleByAlpha16(__m128i s) {
  return Div255(_mm_add_epi16(_mm_mullo_epi16(s, AlphaLanes(s)), _mm_set1_epi16(127)));
}

// Eight pixels with one channel a register (16-bit lanes, 0..255).
struct Planes8 {
  __m128i b, g, r, a;
};
// Eight 0xAARRGGBB pixels (first four, last four) split into channels.
inline Planes8 Split8(__m128i first, __m128i second) {
  // The low and high 16 bits of each pixel, sign-extended so that the signed pack keeps them.
  const __m128i gb = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16),
                                     _mm_srai_epi32(_mm_slli_epi32(second, 16), 16));
  const __m128i ar = _mm_packs_epi32(_mm_srai_epi32(first, 16), _mm_srai_epi32(second, 16));
  const __m128i low = _mm_set1_epi16(0xff);
  return Planes8{_mm_and_si128(gb, low), _mm_srli_epi16(gb, 8), _mm_and_si128(ar, low),
                 _mm_srli_epi16(ar, 8)};
}
inline __m128i MulPlane(__m128i x, __m128i y) {
  return Div255(_mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(127)));
}
// One channel of a planned blend, as Blend4 gives it.
template <FastBlend kMode>
inline __m128i BlendPlane(__m128i s, __m128i d, __m128i a, __m128i ia) {
  if constexpr (kMode == FastBlend::kAlpha)
    return Div255(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)),
                                _mm_set1_epi16(127)));
  else if constexpr (kMode == FastBlend::kAdd)
    return _mm_min_epi16(_mm_add_epi16(s, d), _mm_set1_epi16(255));
  else
    return _mm_min_epi16(_mm_add_epi16(MulPlane(s, a), d), _mm_set1_epi16(255));
}
// Channels of eight R5G6B5 pixels widened to 8 bits as Widen565x8 does (alpha left out).
inline void Widen565Planes(__m128i v, __m128i* b, __m128i* g, __m128i* r) {
  const __m128i r5 = _mm_srli_epi16(v, 11);
  const __m128i g6 = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(0x3f));
  const __m128i b5 = _mm_and_si128(v, _mm_set1_epi16(0x1f));
  *r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
  *g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
  *b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
}
// And back, truncating as Narrow565 does.
inline __m128i Narrow565Planes(__m128i b, __m128i g, __m128i r) {
  const __m128i hi = _mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0xf8)), 8);
  const __m128i mid = _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(0xfc)), 3);
  return _mm_or_si128(_mm_or_si128(hi, mid), _mm_srli_epi16(b, 3));
}
// The planned blend of eight source pixels over the eight R5G6B5 pixels at row, stored back.
template <FastBlend kMode>
inline void Blend565Planes(const Planes8& s, BYTE* row) {
  __m128i db, dg, dr;
  Widen565Planes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), &db, &dg, &dr);
  const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), s.a);
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(row),
      Narrow565Planes(BlendPlane<kMode>(s.b, db, s.a, ia), BlendPlane<kMode>(s.g, dg, s.a, ia),
                      BlendPlane<kMode>(s.r, dr, s.a, ia)));
}

// Four 0xAARRGGBB pixels narrowed to R5G6B5 (truncating), as 32-bit lanes offset by -0x8000 for a
// signed pack.
inline __m128i Narrow565x4(__m128i c) {
  const __m128i r = _mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xf800));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07e0));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001f));
  // Signed packing: shift the 16-bit values down by 0x8000 and back.
  return _mm_sub_epi32(_mm_or_si128(_mm_or_si128(r, g), b), _mm_set1_epi32(0x8000));
}

// ---- bilinear walks (WalkBilinearSse2 and the one-pass turned rows) ----

inline __m128i Vertical4(__m128i top16, __m128i bottom16, __m128i w0, __m128i w1) {
  // Both products fit 16 bits unsigned and so does their sum (at most 255 * 256).
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top16, w0), _mm_mullo_epi16(bottom16, w1)),
                        1);
}

// A texel index wrapped (size a power of two) or clamped.
inline int AddressAxis(int i, int size, bool wrap) {
  return wrap ? (i & (size - 1)) : std::clamp(i, 0, size - 1);
}

// The four texels of a walk position (integer parts ix, iy) as [left | right] of its top row and of
// its bottom row.
template <bool kXrgb>
__attribute__((always_inline)) inline void WalkTexels(const Texture& t, bool wrapU, bool wrapV,
                                                      int ix, int iy, __m128i* top,
                                                      __m128i* bottom) {
  if (static_cast<unsigned>(ix) < static_cast<unsigned>(t.width - 1) &&
      static_cast<unsigned>(iy) < static_cast<unsigned>(t.height - 1)) {
    // Inside: both texels of a row side by side.
    const BYTE* at = t.bits + static_cast<ptrdiff_t>(iy) * t.pitch + static_cast<ptrdiff_t>(ix) * 4;
    *top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    *bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + t.pitch));
  } else {
    const ptrdiff_t x0 = AddressAxis(ix, t.width, wrapU), x1 = AddressAxis(ix + 1, t.width, wrapU);
    const BYTE* r0 = t.bits + static_cast<ptrdiff_t>(AddressAxis(iy, t.height, wrapV)) * t.pitch;
    const BYTE* r1 =
        t.bits + static_cast<ptrdiff_t>(AddressAxis(iy + 1, t.height, wrapV)) * t.pitch;
    auto texel = [](const BYTE* p) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return _mm_cvtsi32_si128(static_cast<int>(v));
    };
    *top = _mm_unpacklo_epi32(texel(r0 + 4 * x0), texel(r0 + 4 * x1));
    *bottom = _mm_unpacklo_epi32(texel(r1 + 4 * x0), texel(r1 + 4 * x1));
  }
  if (kXrgb) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    *top = _mm_or_si128(*top, alpha);
    *bottom = _mm_or_si128(*bottom, alpha);
  }
}

// The sample of one walk position from its texels ([left | right] as 16-bit channels).
__attribute__((always_inline)) inline __m128i WalkFilter(__m128i top16, __m128i bottom16, int wx,
                                                         int wy) {
  const __m128i v = Vertical4(top16, bottom16, _mm_set1_epi16(static_cast<short>(256 - wy)),
                              _mm_set1_epi16(static_cast<short>(wy)));
  const __m128i lr = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
  const __m128i pair = _mm_set1_epi32(
      static_cast<int>((static_cast<uint32_t>(wx) << 16) | static_cast<uint32_t>(256 - wx)));
  return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lr, pair), _mm_set1_epi32(16384)), 15);
}

inline int WalkWhole(int64_t f) { return static_cast<int>(f >> 32); }
inline int WalkShare(int64_t f) {
  return static_cast<int>((((static_cast<uint64_t>(f) & 0xffffffffu) >> 23) + 1) >> 1);
}

// Texels of one texture row that a chunk's vertical pass blends at once.
constexpr int kSpanTexels = 4 * kChunk + 2;

// Bilinear texels of n columns between texture rows row0 and row1 (weight wy on row1) for
// 32-bit textures, columns adjacent (x1 = x0 + 1 or no weight on x1) within [lo, hi],
// hi - lo < kSpanTexels: each texel is blended down once, then each pixel across.
template <bool kXrgb>
void BilinearRowSse2(const Texture& t, const BilinearColumn* columns, int lo, int hi, int row0,
                     int row1, int wy, int n, uint32_t* out);

// Bilinear texels of n pixels at positions (texel coordinate - 0.5) walked in fixed point with
// 32 fractional bits from (u, v) by (du, dv) a pixel, for 32-bit texels; each axis wraps (its
// size a power of two) or clamps. Integer parts and weights as the scalar walk takes them:
// high word, and ((low >> 23) + 1) >> 1.
template <bool kXrgb>
void WalkBilinearSse2(const Texture& t, bool wrapU, bool wrapV, int64_t u, int64_t v, int64_t du,
                      int64_t dv, int n, uint32_t* out);

}  // namespace d3d8raster::detail
