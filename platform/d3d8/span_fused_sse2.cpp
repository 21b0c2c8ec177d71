// Filtered rectangles from 32-bit textures drawn in one pass per row with SSE2: texture rows to
// target pixels in registers, four pixels a step, each planned step of eight (span_fused.h) in
// two halves.
//
// The integers are those of the AVX2 rows of span_fused.cpp: vertical (t0 (256 - wy) + t1 wy)
// >> 1 plus 64 (the horizontal rounding term carried over), horizontal (cl (256 - wx) + cr wx)
// >> 15, then Mul by the stage constant and the planned blend, with the filtered channels kept
// in 16-bit lanes up to the blend. Into R5G6B5 targets a whole step of eight pixels is blended
// at once, one channel a register, as span_shade.cpp blends R5G6B5 rows.
//
// Wide rows are filtered across first (span_fused.h): each texture row across once into 16-bit
// lanes, then each output row down from the two it reads, with the integers defined there.
//
// A half whose pixels take one texel each, in order, loads its left texels and, shifted by one,
// their right ones; a half picked from a window loads each pixel's texel pair at once; others
// load their texels one by one.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/d3d8/span_fused.h"
#include "platform/d3d8/span_sse2.h"

namespace d3d8raster::detail {
namespace {

// The vertical step over 16-bit channels: (top (256 - wy) + bottom wy) >> 1, plus 64, as the
// average of top (256 - wy) + 127 and bottom wy rounded up (sums below 2^16). 64 on both texels
// of a pair adds 64 * 256 = 16384 to the horizontal sum, its rounding term.
inline __m128i Down(__m128i top, __m128i bottom, __m128i inv, __m128i wy) {
  return _mm_avg_epu16(_mm_add_epi16(_mm_mullo_epi16(top, inv), _mm_set1_epi16(127)),
                       _mm_mullo_epi16(bottom, wy));
}
// The horizontal step: (left (256 - wx) + right wx) >> 15 over interleaved left/right lanes of
// one pixel, rounded by what Down added (values below 2^15).
inline __m128i Across(__m128i lr, const int32_t* pair) {
  return _mm_srai_epi32(_mm_madd_epi16(lr, _mm_load_si128(reinterpret_cast<const __m128i*>(pair))),
                        15);
}

inline __m128i Texel(const BYTE* row, int x) {
  uint32_t v;
  std::memcpy(&v, row + 4 * static_cast<ptrdiff_t>(x), 4);
  return _mm_cvtsi32_si128(static_cast<int>(v));
}
// Four texels as one register, the first lowest.
inline __m128i Pair(const BYTE* row, int x) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * static_cast<ptrdiff_t>(x)));
}
// The left and the right texels of four pixels from their pairs [left right].
inline void SplitPairs(__m128i p0, __m128i p1, __m128i p2, __m128i p3, __m128i* l, __m128i* r) {
  const __m128i a = _mm_unpacklo_epi32(p0, p1), b = _mm_unpacklo_epi32(p2, p3);
  *l = _mm_unpacklo_epi64(a, b);
  *r = _mm_unpackhi_epi64(a, b);
}
inline __m128i Four(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
}
// Four 32-bit target pixels as 0xAARRGGBB, X8R8G8B8 taken as opaque, and back.
template <FastTarget kTarget>
inline __m128i LoadHalf(const BYTE* at) {
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if constexpr (kTarget == FastTarget::kXrgb)
    return _mm_or_si128(d, _mm_set1_epi32(static_cast<int>(0xff000000u)));
  return d;
}
template <FastTarget kTarget>
inline void StoreHalf(BYTE* at, __m128i c) {
  if constexpr (kTarget == FastTarget::kXrgb)
    c = _mm_or_si128(c, _mm_set1_epi32(static_cast<int>(0xff000000u)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), c);
}

// The stage constant, one channel a 16-bit lane, and 255 in the lanes of channels that take it
// alone.
struct Constant {
  __m128i k16, unmasked16;
};

// The texel pairs of half h (pixels 4h .. 4h + 3) of a step in one texture row: lefts in *l,
// rights in *r, each ORed with alpha (all ones in the top byte for X8R8G8B8 texels, else zero).
__attribute__((always_inline)) inline void HalfTexels(const Step& s, int h, const BYTE* row,
                                                      __m128i alpha, __m128i* l, __m128i* r) {
  if (s.kind == StepKind::kInOrder) {
    const BYTE* a = row + 4 * static_cast<ptrdiff_t>(s.base + 4 * h);
    *l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    *r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4));
  } else if (s.kind == StepKind::kPicked) {
    const int* pick = s.pick + 4 * h;
    const int x = s.base;
    SplitPairs(Pair(row, x + pick[0]), Pair(row, x + pick[1]), Pair(row, x + pick[2]),
               Pair(row, x + pick[3]), l, r);
  } else {
    const int* left = s.left + 4 * h;
    const int* right = s.right + 4 * h;
    *l = Four(Texel(row, left[0]), Texel(row, left[1]), Texel(row, left[2]), Texel(row, left[3]));
    *r = Four(Texel(row, right[0]), Texel(row, right[1]), Texel(row, right[2]),
              Texel(row, right[3]));
  }
  *l = _mm_or_si128(*l, alpha);
  *r = _mm_or_si128(*r, alpha);
}

// One texture row filtered across for every step of a rectangle (span_fused.h), each step in
// two halves.
void FilterAcrossRow(const Step* steps, int count, const AcrossWeights* w, const BYTE* row,
                     int texelAlpha, uint16_t* out) {
  const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(texelAlpha);
  for (int i = 0; i < count; ++i, out += kAcrossLanes) {
    const auto* inv = reinterpret_cast<const __m128i*>(w[i].inv);
    const auto* wx = reinterpret_cast<const __m128i*>(w[i].w);
    auto* at = reinterpret_cast<__m128i*>(out);
    for (int h = 0; h < 2; ++h) {
      __m128i l, r;
      HalfTexels(steps[i], h, row, alpha, &l, &r);
      // Pixels 4h, 4h + 1 go to lanes 8h.., pixels 4h + 2, 4h + 3 to lanes 16 + 8h...
      _mm_store_si128(at + h, _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(l, zero), inv[h]),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(r, zero), wx[h])));
      _mm_store_si128(at + 2 + h,
                      _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(l, zero), inv[2 + h]),
                                    _mm_mullo_epi16(_mm_unpackhi_epi8(r, zero), wx[2 + h])));
    }
  }
}

// What one group of pixels (four into 32-bit targets, a whole step of eight into R5G6B5 ones)
// is drawn with: the step and its half, the texture rows and weights of the output row (or, for
// rows filtered across first, the step's lanes of the two texture rows filtered across and the
// weights down), the constant.
struct Group {
  const Step* step;
  int half;
  const BYTE *r0, *r1;
  __m128i alpha, inv, wy;  // alpha: ORed into the texels (HalfTexels)
  const uint16_t *h0, *h1;
  __m128i inv8, wy8;  // (256 - wy) << 8, wy << 8
  bool single;        // wy = 0: h1 unread
  const Constant* c;
};

// The filtered texels of half h of the group's step, from texture rows filtered across: pixels
// 4h, 4h + 1 in *lo and 4h + 2, 4h + 3 in *hi.
__attribute__((always_inline)) inline void DownHalf(const Group& g, int h, __m128i* lo,
                                                    __m128i* hi) {
  const auto* h0 = reinterpret_cast<const __m128i*>(g.h0);
  const auto* h1 = reinterpret_cast<const __m128i*>(g.h1);
  __m128i l = _mm_load_si128(h0 + h), u = _mm_load_si128(h0 + 2 + h);
  if (!g.single) {
    l = _mm_add_epi16(_mm_mulhi_epu16(l, g.inv8), _mm_mulhi_epu16(_mm_load_si128(h1 + h), g.wy8));
    u = _mm_add_epi16(_mm_mulhi_epu16(u, g.inv8),
                      _mm_mulhi_epu16(_mm_load_si128(h1 + 2 + h), g.wy8));
  }
  const __m128i half = _mm_set1_epi16(128);
  *lo = _mm_srli_epi16(_mm_add_epi16(l, half), 8);
  *hi = _mm_srli_epi16(_mm_add_epi16(u, half), 8);
}

// The filtered texels of half h (pixels 4h .. 4h + 3) of the group's step as 16-bit channels:
// pixels 0, 1 in *lo and 2, 3 in *hi.
__attribute__((always_inline)) inline void FilterHalf(const Group& g, int h, __m128i* lo,
                                                      __m128i* hi) {
  const Step& s = *g.step;
  __m128i l0, r0t, l1, r1t;  // left and right texels of the top and the bottom row
  HalfTexels(s, h, g.r0, g.alpha, &l0, &r0t);
  HalfTexels(s, h, g.r1, g.alpha, &l1, &r1t);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lLo = Down(_mm_unpacklo_epi8(l0, zero), _mm_unpacklo_epi8(l1, zero), g.inv, g.wy);
  const __m128i lHi = Down(_mm_unpackhi_epi8(l0, zero), _mm_unpackhi_epi8(l1, zero), g.inv, g.wy);
  const __m128i rHi = Down(_mm_unpackhi_epi8(r0t, zero), _mm_unpackhi_epi8(r1t, zero), g.inv, g.wy);
  // In order, the right texels of pixels 0, 1 are the left ones of 1, 2.
  const __m128i rLo =
      s.kind == StepKind::kInOrder
          ? _mm_or_si128(_mm_srli_si128(lLo, 8), _mm_slli_si128(lHi, 8))
          : Down(_mm_unpacklo_epi8(r0t, zero), _mm_unpacklo_epi8(r1t, zero), g.inv, g.wy);
  const __m128i p0 = _mm_unpacklo_epi16(lLo, rLo), p1 = _mm_unpackhi_epi16(lLo, rLo);
  const __m128i p2 = _mm_unpacklo_epi16(lHi, rHi), p3 = _mm_unpackhi_epi16(lHi, rHi);
  *lo = _mm_packs_epi32(Across(p0, s.pairs[0] + 4 * h), Across(p1, s.pairs[1] + 4 * h));
  *hi = _mm_packs_epi32(Across(p2, s.pairs[2] + 4 * h), Across(p3, s.pairs[3] + 4 * h));
}

// Texel channels times the stage constant: Mul(t, k), with t taken as 255 where the constant
// stands alone.
__attribute__((always_inline)) inline __m128i Modulate(__m128i t16, const Constant& c) {
  return Div255(
      _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(t16, c.unmasked16), c.k16), _mm_set1_epi16(127)));
}

// The planned blend of four source pixels (16-bit channels as FilterHalf leaves them) over four
// target pixels d; the result as bytes.
template <FastBlend kBlend>
__attribute__((always_inline)) inline __m128i BlendHalf(__m128i slo, __m128i shi, __m128i d) {
  if constexpr (kBlend == FastBlend::kAdd) {
    return _mm_adds_epu8(_mm_packus_epi16(slo, shi), d);
  } else if constexpr (kBlend == FastBlend::kAlpha) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(BlendAlpha16(slo, _mm_unpacklo_epi8(d, zero)),
                            BlendAlpha16(shi, _mm_unpackhi_epi8(d, zero)));
  } else {  // kAlphaAdd
    return _mm_adds_epu8(_mm_packus_epi16(ScaleByAlpha16(slo), ScaleByAlpha16(shi)), d);
  }
}

// Half h of a step filtered and modulated: pixels 0, 1 in *lo and 2, 3 in *hi.
template <bool kAcross, bool kModulate>
__attribute__((always_inline)) inline void SourceHalf(const Group& g, int h, __m128i* lo,
                                                      __m128i* hi) {
  if constexpr (kAcross)
    DownHalf(g, h, lo, hi);
  else
    FilterHalf(g, h, lo, hi);
  if constexpr (kModulate) {
    *lo = Modulate(*lo, *g.c);
    *hi = Modulate(*hi, *g.c);
  }
}

template <bool kAcross, FastBlend kBlend, bool kModulate, FastTarget kTarget>
__attribute__((always_inline)) inline void DrawGroup(const Group& g, BYTE* at) {
  __m128i lo, hi;
  if constexpr (kTarget == FastTarget::kRgb565) {
    // Blended one channel a register, as the R5G6B5 rows of span_shade.cpp blend.
    SourceHalf<kAcross, kModulate>(g, 0, &lo, &hi);
    const __m128i first = _mm_packus_epi16(lo, hi);
    SourceHalf<kAcross, kModulate>(g, 1, &lo, &hi);
    Blend565Planes<kBlend>(Split8(first, _mm_packus_epi16(lo, hi)), at);
  } else {
    SourceHalf<kAcross, kModulate>(g, g.half, &lo, &hi);
    StoreHalf<kTarget>(at, BlendHalf<kBlend>(lo, hi, LoadHalf<kTarget>(at)));
  }
}

// The groups of one output row: each whole step of eight pixels, then what is left.
template <bool kAcross, FastBlend kBlend, bool kModulate, FastTarget kTarget>
__attribute__((always_inline)) inline void DrawRow(Group& g, const Step* steps, int n, BYTE* out) {
  constexpr int kPixels = kTarget == FastTarget::kRgb565 ? 8 : 4;
  constexpr int kBytes = kTarget == FastTarget::kRgb565 ? 2 : 4;
  auto draw = [&g](int half, BYTE* at) __attribute__((always_inline)) {
    g.half = half;
    DrawGroup<kAcross, kBlend, kModulate, kTarget>(g, at);
  };
  g.step = steps;
  for (int i = 0; i < n / 8; ++i, ++g.step, out += 8 * kBytes) {
    draw(0, out);
    if constexpr (kPixels == 4) draw(1, out + 4 * kBytes);
    if constexpr (kAcross) {
      g.h0 += kAcrossLanes;
      g.h1 += kAcrossLanes;
    }
  }
  int left = n % 8, half = 0;
  if (left >= kPixels) {  // a whole group of four
    draw(0, out);
    out += kPixels * kBytes;
    left -= kPixels;
    half = 1;
  }
  if (left != 0) {
    // The last pixels through a buffer of one group: only they are read and written.
    alignas(16) BYTE buffer[16] = {};
    std::memcpy(buffer, out, static_cast<size_t>(left) * kBytes);
    draw(half, buffer);
    std::memcpy(out, buffer, static_cast<size_t>(left) * kBytes);
  }
}

template <FastBlend kBlend, bool kModulate, FastTarget kTarget>
void FusedRows(const Pipeline& p, const Step* steps, int n, const BilinearColumn* rows, int height,
               BYTE* dst, uint32_t k) {
  const Texture& t = p.stages[0].texture;
  const __m128i zero = _mm_setzero_si128();
  Constant c;
  c.k16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(k)), zero);
  c.unmasked16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(~p.fast.texMask)), zero);
  const int texelAlpha = TexelAlpha(p.fast.texel);
  auto row = [&t](int y) { return t.bits + static_cast<ptrdiff_t>(y) * t.pitch; };
  Group g{};
  g.c = &c;
  g.alpha = _mm_set1_epi32(texelAlpha);
  if (FiltersAcrossFirst(n)) {
    RowsAcrossFirst(
        t, steps, n, rows, height,
        [texelAlpha](const Step* s, int count, const AcrossWeights* w, const BYTE* texels,
                     uint16_t* out) { FilterAcrossRow(s, count, w, texels, texelAlpha, out); },
        [&](int y, int w, const uint16_t* h0, const uint16_t* h1) {
          g.h0 = h0;
          g.h1 = h1;
          g.single = w == 0;
          g.inv8 = _mm_set1_epi16(static_cast<short>((256 - w) << 8));
          g.wy8 = _mm_set1_epi16(static_cast<short>(w << 8));
          DrawRow<true, kBlend, kModulate, kTarget>(
              g, steps, n, dst + static_cast<ptrdiff_t>(y) * p.target.pitch);
        });
    return;
  }
  for (int y = 0; y < height; ++y, dst += p.target.pitch) {
    const BilinearColumn& r = rows[y];
    g.r0 = row(r.x0);
    g.r1 = row(r.x1);
    g.inv = _mm_set1_epi16(static_cast<short>(256 - r.w));
    g.wy = _mm_set1_epi16(static_cast<short>(r.w));
    DrawRow<false, kBlend, kModulate, kTarget>(g, steps, n, dst);
  }
}

using RowsFn = void (*)(const Pipeline&, const Step*, int, const BilinearColumn*, int, BYTE*,
                        uint32_t);
template <size_t... I>
constexpr std::array<RowsFn, sizeof...(I)> FormTable(std::index_sequence<I...>) {
  // The texel format is read at run time: both of a pair of forms that differ in it share one
  // routine.
  return {&FusedRows<kFusedBlends[I / 12], (I / 6) % 2 != 0, kFusedTargets[I % 3]>...};
}
constexpr auto kForms = FormTable(std::make_index_sequence<kFusedForms>());

}  // namespace

void FusedRowsSse2(size_t form, const Pipeline& p, const Step* steps, int n,
                   const BilinearColumn* rows, int height, BYTE* dst, uint32_t k) {
  kForms[form](p, steps, n, rows, height, dst, k);
}

}  // namespace d3d8raster::detail
