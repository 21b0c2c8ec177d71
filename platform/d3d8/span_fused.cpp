// Filtered rectangles from 32-bit textures drawn in one pass per row: texture rows to target
// pixels in registers, eight pixels a step.
//
// Each step takes the four texels of its eight pixels from the two texture rows, filters them
// down and across, multiplies by the stage constant, blends with the target and stores, with
// the integers of FetchBilinear and ShadeRow: vertical (t0 (256 - wy) + t1 wy) >> 1, horizontal
// (cl (256 - wx) + cr wx + 16384) >> 15, then Mul and the planned blend; some sums are taken in
// other forms that give the same integers in fewer steps. The filtered channels stay in 16-bit
// lanes from the filter to the blend (they never exceed 255, so no packing in between changes
// them).
//
// Wide rows are filtered across first instead (span_fused.h), with the integers defined there.
//
// Where a step's pixels read texels at most seven apart, each pair beside its left one, the
// step loads the eight texels from its first one and the eight after them and picks each
// pixel's pair from those in registers (at one texel a pixel, as full-screen layers are drawn,
// the picks are the loads themselves). Other steps gather their texels one by one.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_fused.h"

namespace d3d8raster::detail {
namespace {

// PlanStep for eight live pixels, eight columns at once.
__attribute__((target("avx2"))) void PlanWholeStep(const BilinearColumn* c, int width, Step* s) {
  static_assert(sizeof(BilinearColumn) == 16);
  // Two columns a load; unpacking leaves columns 0 2 4 6 | 1 3 5 7 of each field, the permute
  // puts them in order.
  const auto* at = reinterpret_cast<const __m256i*>(c);
  const __m256i c01 = _mm256_loadu_si256(at), c23 = _mm256_loadu_si256(at + 1);
  const __m256i c45 = _mm256_loadu_si256(at + 2), c67 = _mm256_loadu_si256(at + 3);
  const __m256i xa = _mm256_unpacklo_epi32(c01, c23), xb = _mm256_unpacklo_epi32(c45, c67);
  const __m256i wa = _mm256_unpackhi_epi32(c01, c23), wb = _mm256_unpackhi_epi32(c45, c67);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i x0 = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(xa, xb), order);
  const __m256i x1 = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(xa, xb), order);
  const __m256i w = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(wa, wb), order);
  const __m256i pair = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(wa, wb), order);
  const int base = c[0].x0;
  const __m256i offset = _mm256_sub_epi32(x0, _mm256_set1_epi32(base));
  const __m256i inRange =
      _mm256_cmpeq_epi32(_mm256_min_epu32(offset, _mm256_set1_epi32(7)), offset);
  const __m256i adjacent =
      _mm256_or_si256(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, _mm256_set1_epi32(1))),
                      _mm256_cmpeq_epi32(w, _mm256_setzero_si256()));
  const bool window =
      base + 8 < width && _mm256_movemask_epi8(_mm256_and_si256(inRange, adjacent)) == -1;
  const bool inOrder = _mm256_movemask_epi8(_mm256_cmpeq_epi32(
                           offset, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))) == -1;
  _mm256_store_si256(reinterpret_cast<__m256i*>(s->pick), offset);
  _mm256_store_si256(reinterpret_cast<__m256i*>(s->left), x0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(s->right), x1);
  for (int k = 0; k < 4; ++k)
    _mm256_store_si256(reinterpret_cast<__m256i*>(s->pairs[k]),
                       _mm256_permutevar8x32_epi32(
                           pair, _mm256_setr_epi32(k, k, k, k, k + 4, k + 4, k + 4, k + 4)));
  s->base = base;
  s->kind = !window ? StepKind::kGathered : inOrder ? StepKind::kInOrder : StepKind::kPicked;
}

// The vertical step over the 16-bit channels of one unpack half, carrying the horizontal step's
// rounding: (top (256 - wy) + bottom wy) >> 1, plus 64, as the average of top (256 - wy) + 127
// and bottom wy rounded up (sums below 2^16). 64 on both texels of a pair adds 64 * 256 = 16384
// to the horizontal sum, its rounding term.
__attribute__((target("avx2"))) inline __m256i Down(__m256i top, __m256i bottom, __m256i inv,
                                                    __m256i wy) {
  return _mm256_avg_epu16(_mm256_add_epi16(_mm256_mullo_epi16(top, inv), _mm256_set1_epi16(127)),
                          _mm256_mullo_epi16(bottom, wy));
}
// The horizontal step: (left (256 - wx) + right wx) >> 15 over interleaved left/right lanes,
// rounded by what Down added (values below 2^15: the products stay within madd's signed lanes).
__attribute__((target("avx2"))) inline __m256i Across(__m256i lr, const int32_t* pairs) {
  return _mm256_srai_epi32(
      _mm256_madd_epi16(lr, _mm256_load_si256(reinterpret_cast<const __m256i*>(pairs))), 15);
}

// What a rectangle's rows are drawn with.
template <FastBlend kBlend, bool kModulate, FastTarget kTarget>
struct Form {};

// Target pixels per step and back, as LoadTarget and StoreTarget convert them: X8R8G8B8 opaque.
// (R5G6B5 targets take FusedRow565.)
template <FastTarget kTarget>
__attribute__((target("avx2"))) inline __m256i LoadStep(const BYTE* at) {
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  if constexpr (kTarget == FastTarget::kXrgb)
    return _mm256_or_si256(d, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
  return d;
}

template <FastTarget kTarget>
__attribute__((target("avx2"))) inline void StoreStep(BYTE* at, __m256i c) {
  if constexpr (kTarget == FastTarget::kXrgb)
    c = _mm256_or_si256(c, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), c);
}

// The stage constant, one channel a 16-bit lane, and 255 in the lanes of channels that take it
// alone.
struct Constant {
  __m256i k16, unmasked16;
};

// The texel pair of each pixel of a step in one texture row: lefts in *l, rights in *r, each
// ORed with alpha (all ones in the top byte for X8R8G8B8 texels, else zero).
__attribute__((target("avx2"), always_inline)) inline void StepTexels(const Step& s,
                                                                      const BYTE* row,
                                                                      __m256i alpha, __m256i* l,
                                                                      __m256i* r) {
  if (s.kind == StepKind::kGathered) {
    const int* texels = reinterpret_cast<const int*>(row);
    *l = _mm256_i32gather_epi32(texels, _mm256_load_si256(reinterpret_cast<const __m256i*>(s.left)),
                                4);
    *r = _mm256_i32gather_epi32(texels,
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(s.right)), 4);
  } else {
    const BYTE* a = row + 4 * static_cast<ptrdiff_t>(s.base);
    *l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    *r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4));
    if (s.kind == StepKind::kPicked) {
      const __m256i pick = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.pick));
      *l = _mm256_permutevar8x32_epi32(*l, pick);
      *r = _mm256_permutevar8x32_epi32(*r, pick);
    }
  }
  *l = _mm256_or_si256(*l, alpha);
  *r = _mm256_or_si256(*r, alpha);
}

// The filtered texels of one step as 16-bit channels: pixels 0, 1 | 4, 5 in *lo and 2, 3 | 6, 7
// in *hi, the order in which unpacking the bytes of eight pixels leaves them.
__attribute__((target("avx2"), always_inline)) inline void FilterStep(const Step& s, const BYTE* r0,
                                                                      const BYTE* r1, __m256i alpha,
                                                                      __m256i inv, __m256i wy,
                                                                      __m256i* lo, __m256i* hi) {
  __m256i t00, t10, t01, t11;  // left and right texels of the top and the bottom row
  StepTexels(s, r0, alpha, &t00, &t10);
  StepTexels(s, r1, alpha, &t01, &t11);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lLo =
      Down(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t01, zero), inv, wy);
  const __m256i lHi =
      Down(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t01, zero), inv, wy);
  const __m256i rHi =
      Down(_mm256_unpackhi_epi8(t10, zero), _mm256_unpackhi_epi8(t11, zero), inv, wy);
  // In order, the right texels of pixels 0, 1 | 4, 5 are the left ones of 1, 2 | 5, 6.
  const __m256i rLo = s.kind == StepKind::kInOrder ? _mm256_alignr_epi8(lHi, lLo, 8)
                                                   : Down(_mm256_unpacklo_epi8(t10, zero),
                                                          _mm256_unpacklo_epi8(t11, zero), inv, wy);
  // Pixels 0 | 4, 1 | 5, 2 | 6 and 3 | 7, four 32-bit channels each.
  const __m256i s0 = Across(_mm256_unpacklo_epi16(lLo, rLo), s.pairs[0]);
  const __m256i s1 = Across(_mm256_unpackhi_epi16(lLo, rLo), s.pairs[1]);
  const __m256i s2 = Across(_mm256_unpacklo_epi16(lHi, rHi), s.pairs[2]);
  const __m256i s3 = Across(_mm256_unpackhi_epi16(lHi, rHi), s.pairs[3]);
  *lo = _mm256_packs_epi32(s0, s1);
  *hi = _mm256_packs_epi32(s2, s3);
}

// One texture row filtered across for every step of a rectangle (span_fused.h).
__attribute__((target("avx2"))) void FilterAcrossRow(const Step* steps, int count,
                                                     const AcrossWeights* w, const BYTE* row,
                                                     int texelAlpha, uint16_t* out) {
  const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(texelAlpha);
  for (int i = 0; i < count; ++i, out += kAcrossLanes) {
    __m256i l, r;
    StepTexels(steps[i], row, alpha, &l, &r);
    const auto* inv = reinterpret_cast<const __m256i*>(w[i].inv);
    const auto* wx = reinterpret_cast<const __m256i*>(w[i].w);
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(out),
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(l, zero), _mm256_load_si256(inv)),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(r, zero), _mm256_load_si256(wx))));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(out + 16),
        _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(l, zero), _mm256_load_si256(inv + 1)),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(r, zero), _mm256_load_si256(wx + 1))));
  }
}

// Where a row's steps take their filtered texels: straight from its two texture rows ...
struct DirectRows {
  const BYTE *r0, *r1;
  __m256i alpha, inv, wy;
  void Skip(int) {}
};
// ... or from the two filtered across (span_fused.h), h1 unread where wy = 0.
struct AcrossRows {
  const uint16_t *h0, *h1;
  __m256i inv8, wy8;  // (256 - wy) << 8, wy << 8
  bool single;        // wy = 0
  // Past `steps` steps.
  void Skip(int steps) {
    h0 += steps * kAcrossLanes;
    h1 += steps * kAcrossLanes;
  }
};

__attribute__((target("avx2"), always_inline)) inline void FilterStep(const DirectRows& d,
                                                                      const Step* steps, int i,
                                                                      __m256i* lo, __m256i* hi) {
  FilterStep(steps[i], d.r0, d.r1, d.alpha, d.inv, d.wy, lo, hi);
}
__attribute__((target("avx2"), always_inline)) inline void FilterStep(const AcrossRows& a,
                                                                      const Step*, int i,
                                                                      __m256i* lo, __m256i* hi) {
  const auto* h0 =
      reinterpret_cast<const __m256i*>(a.h0 + static_cast<ptrdiff_t>(i) * kAcrossLanes);
  const auto* h1 =
      reinterpret_cast<const __m256i*>(a.h1 + static_cast<ptrdiff_t>(i) * kAcrossLanes);
  __m256i l = _mm256_load_si256(h0), h = _mm256_load_si256(h0 + 1);
  if (!a.single) {
    l = _mm256_add_epi16(_mm256_mulhi_epu16(l, a.inv8),
                         _mm256_mulhi_epu16(_mm256_load_si256(h1), a.wy8));
    h = _mm256_add_epi16(_mm256_mulhi_epu16(h, a.inv8),
                         _mm256_mulhi_epu16(_mm256_load_si256(h1 + 1), a.wy8));
  }
  const __m256i half = _mm256_set1_epi16(128);
  *lo = _mm256_srli_epi16(_mm256_add_epi16(l, half), 8);
  *hi = _mm256_srli_epi16(_mm256_add_epi16(h, half), 8);
}

// Texel channels times the stage constant: Mul(t, k), with t taken as 255 where the constant
// stands alone.
__attribute__((target("avx2"), always_inline)) inline __m256i Modulate(__m256i t16,
                                                                       const Constant& c) {
  return Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(t16, c.unmasked16), c.k16),
                                    _mm256_set1_epi16(127)));
}

// Step i of a row: filtered, modulated, blended over the target pixels d (as 0xAARRGGBB).
template <FastBlend kBlend, bool kModulate, FastTarget kTarget, class Rows>
__attribute__((target("avx2"), always_inline)) inline __m256i DrawStep(
    Form<kBlend, kModulate, kTarget>, const Rows& rows, const Step* steps, int i, const Constant& c,
    __m256i d) {
  __m256i lo, hi;
  FilterStep(rows, steps, i, &lo, &hi);
  if constexpr (kModulate) {
    lo = Modulate(lo, c);
    hi = Modulate(hi, c);
  }
  return BlendHalves(kBlend, lo, hi, d);
}

// Step i over R5G6B5 target pixels widened to 16-bit lanes (dlo, dhi); the result as bytes.
template <FastBlend kBlend, bool kModulate, class Rows>
__attribute__((target("avx2"), always_inline)) inline __m256i DrawStep565(
    const Rows& rows, const Step* steps, int i, const Constant& c, __m256i dlo, __m256i dhi) {
  __m256i lo, hi;
  FilterStep(rows, steps, i, &lo, &hi);
  if constexpr (kModulate) {
    lo = Modulate(lo, c);
    hi = Modulate(hi, c);
  }
  return BlendOverHalves<kBlend>(lo, hi, dlo, dhi);
}

// A row into R5G6B5: sixteen pixels (one 256-bit load and store) a step where they fit, the
// target widened straight to the blend's 16-bit lanes. (The rows are taken by value: the
// compiler then keeps them in registers across the stores.)
template <FastBlend kBlend, bool kModulate, class Rows>
__attribute__((target("avx2"), always_inline)) inline void DrawRow565(Rows rows, const Step* s,
                                                                      int n, const Constant& c,
                                                                      BYTE* out) {
  for (int i = 0; i < n / 16; ++i, out += 32, s += 2) {
    __m256i d[4];
    Widen565Steps(out, d);
    const __m256i first = DrawStep565<kBlend, kModulate>(rows, s, 0, c, d[0], d[1]);
    const __m256i second = DrawStep565<kBlend, kModulate>(rows, s, 1, c, d[2], d[3]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), Narrow565x16(first, second));
    rows.Skip(2);
  }
  if ((n & 8) != 0) {
    __m256i dlo, dhi;
    Widen565StepAt(out, &dlo, &dhi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     Narrow565x8Half(DrawStep565<kBlend, kModulate>(rows, s, 0, c, dlo, dhi)));
    out += 16;
    ++s;
    rows.Skip(1);
  }
  if (const int rest = n % 8; rest != 0) {
    // The last pixels read and written alone.
    __m256i dlo, dhi;
    Widen565Step(_mm256_broadcastsi128_si256(LoadFew565(out, rest)), &dlo, &dhi);
    alignas(16) BYTE buffer[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(buffer),
                    Narrow565x8Half(DrawStep565<kBlend, kModulate>(rows, s, 0, c, dlo, dhi)));
    CopyPixels565(out, buffer, rest);
  }
}

// A row into a 32-bit target.
template <FastBlend kBlend, bool kModulate, FastTarget kTarget, class Rows>
__attribute__((target("avx2"), always_inline)) inline void DrawRow(const Rows rows,
                                                                   const Step* steps, int n,
                                                                   const Constant& c, BYTE* out) {
  constexpr Form<kBlend, kModulate, kTarget> form;
  if constexpr (kTarget == FastTarget::kRgb565) {
    DrawRow565<kBlend, kModulate>(rows, steps, n, c, out);
  } else {
    constexpr int kBytes = 4;
    const int whole = n / 8, rest = n % 8;
    for (int i = 0; i < whole; ++i, out += 8 * kBytes)
      StoreStep<kTarget>(out, DrawStep(form, rows, steps, i, c, LoadStep<kTarget>(out)));
    if (rest != 0) {
      // The last pixels through a buffer of one step: only they are read and written.
      alignas(32) BYTE buffer[32] = {};
      std::memcpy(buffer, out, static_cast<size_t>(rest) * kBytes);
      StoreStep<kTarget>(buffer, DrawStep(form, rows, steps, whole, c, LoadStep<kTarget>(buffer)));
      std::memcpy(out, buffer, static_cast<size_t>(rest) * kBytes);
    }
  }
}

// The rectangle's rows: n pixels from dst on, height rows, the steps planned for its columns.
template <FastBlend kBlend, bool kModulate, FastTarget kTarget>
__attribute__((target("avx2"))) void FusedRows(const Pipeline& p, const Step* steps, int n,
                                               const BilinearColumn* rows, int height, BYTE* dst,
                                               uint32_t k) {
  const Texture& t = p.stages[0].texture;
  const __m256i zero = _mm256_setzero_si256();
  Constant c;
  c.k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(k)), zero);
  c.unmasked16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(~p.fast.texMask)), zero);
  const int texelAlpha = TexelAlpha(p.fast.texel);
  auto row = [&t](int y) { return t.bits + static_cast<ptrdiff_t>(y) * t.pitch; };
  if (FiltersAcrossFirst(n)) {
    RowsAcrossFirst(
        t, steps, n, rows, height,
        [texelAlpha](const Step* s, int count, const AcrossWeights* w, const BYTE* texels,
                     uint16_t* out) { FilterAcrossRow(s, count, w, texels, texelAlpha, out); },
        [&](int y, int w, const uint16_t* h0, const uint16_t* h1) __attribute__((target("avx2"))) {
          AcrossRows a;
          a.h0 = h0;
          a.h1 = h1;
          a.single = w == 0;
          a.inv8 = _mm256_set1_epi16(static_cast<short>((256 - w) << 8));
          a.wy8 = _mm256_set1_epi16(static_cast<short>(w << 8));
          DrawRow<kBlend, kModulate, kTarget>(a, steps, n, c,
                                              dst + static_cast<ptrdiff_t>(y) * p.target.pitch);
        });
    return;
  }
  for (int y = 0; y < height; ++y, dst += p.target.pitch) {
    const BilinearColumn& r = rows[y];
    const DirectRows d{row(r.x0), row(r.x1), _mm256_set1_epi32(texelAlpha),
                       _mm256_set1_epi16(static_cast<short>(256 - r.w)),
                       _mm256_set1_epi16(static_cast<short>(r.w))};
    DrawRow<kBlend, kModulate, kTarget>(d, steps, n, c, dst);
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

bool DrawBilinearRectFused(const Pipeline& p, const BilinearColumn* columns,
                           const BilinearColumn* rows, int x0, int y0, int x1, int y1, uint32_t k) {
  const FastPlan& f = p.fast;
  const FastTarget* target =
      std::find(std::begin(kFusedTargets), std::end(kFusedTargets), f.target);
  const FastBlend* blend = std::find(std::begin(kFusedBlends), std::end(kFusedBlends), f.blend);
  // Dithered stores go through StoreTarget.
  if (blend == std::end(kFusedBlends) || target == std::end(kFusedTargets) ||
      (p.dither && f.target != FastTarget::kArgb) || p.alphaTest || !f.textured ||
      (f.texel != FastTexel::kArgb && f.texel != FastTexel::kXrgb))
    return false;
  const bool avx2 = UseAvx2();
  const Texture& t = p.stages[0].texture;
  const int n = x1 - x0;
  static thread_local std::vector<Step> steps;
  const size_t count = static_cast<size_t>((n + 7) / 8);
  if (steps.size() < count) steps.resize(count);
  for (int i = 0; i < n; i += 8) {
    if (n - i >= 8 && avx2)
      PlanWholeStep(columns + i, t.width, &steps[i / 8]);
    else
      PlanStep(columns + i, std::min(8, n - i), t.width, &steps[i / 8]);
  }
  const bool modulate = Modulates(f, k);
  const size_t form = static_cast<size_t>(blend - kFusedBlends) * 12 + (modulate ? 6 : 0) +
                      (f.texel == FastTexel::kXrgb ? 3 : 0) +
                      static_cast<size_t>(target - kFusedTargets);
  BYTE* dst = p.target.bits + static_cast<ptrdiff_t>(y0) * p.target.pitch +
              static_cast<ptrdiff_t>(x0) * p.bytesPerPixel;
  if (avx2)
    kForms[form](p, steps.data(), n, rows, y1 - y0, dst, k);
  else
    FusedRowsSse2(form, p, steps.data(), n, rows, y1 - y0, dst, k);
  return true;
}

}  // namespace d3d8raster::detail
