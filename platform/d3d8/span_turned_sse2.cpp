// Filtered rows of primitives other than axis-aligned rectangles drawn in one pass with SSE2, the
// baseline beside span_turned.cpp: two texels sampled along the row, times the stage constant,
// blended with the target and stored, kept as 16-bit channel lanes from the filter to the
// blend. The walk, addressing and filter of WalkBilinearSse2 and the integers of ShadeRow, so
// the pixels are those of fetching the row and shading it.
#include <atomic>

#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_sse2.h"

namespace d3d8raster::detail {
namespace {

// Target pixels as 16-bit channel lanes (b, g, r, a of the first pixel, then of the second),
// count 1 or 2; R5G6B5 widened by bit replication with alpha 0 (no blend reads it).
template <FastTarget kTarget>
__attribute__((always_inline)) inline __m128i LoadPixels(const BYTE* at, int count) {
  const __m128i zero = _mm_setzero_si128();
  if constexpr (kTarget == FastTarget::kRgb565) {
    uint32_t two = 0;
    std::memcpy(&two, at, 2 * count);
    // Each pixel's value in its four lanes, then each field in place: blue moved up a byte,
    // and one high multiply replicates the bits of each (Widen565Step's constants).
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(two));
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_unpacklo_epi32(v, v);
    v = _mm_mullo_epi16(v, _mm_setr_epi16(256, 1, 1, 0, 256, 1, 1, 0));
    v = _mm_and_si128(v, _mm_setr_epi16(0x1f00, 0x07e0, static_cast<short>(0xf800), 0, 0x1f00,
                                        0x07e0, static_cast<short>(0xf800), 0));
    return _mm_mulhi_epu16(v, _mm_setr_epi16(2112, 8320, 264, 0, 2112, 8320, 264, 0));
  } else {
    if (count == 2)
      return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
    uint32_t one;
    std::memcpy(&one, at, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(one)), zero);
  }
}

// The lanes of LoadPixels stored back in the target's format.
template <FastTarget kTarget>
__attribute__((always_inline)) inline void StorePixels(BYTE* at, __m128i c16, int count) {
  __m128i bytes = _mm_packus_epi16(c16, c16);
  if constexpr (kTarget == FastTarget::kRgb565) {
    const __m128i packed = _mm_xor_si128(_mm_packs_epi32(Narrow565x4(bytes), Narrow565x4(bytes)),
                                         _mm_set1_epi16(static_cast<short>(0x8000)));
    const uint32_t two = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
    std::memcpy(at, &two, 2 * count);
    return;
  }
  if constexpr (kTarget == FastTarget::kXrgb)
    bytes = _mm_or_si128(bytes, _mm_set1_epi32(static_cast<int>(0xff000000u)));
  if (count == 2) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
  } else {
    const uint32_t one = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(at, &one, 4);
  }
}

// The planned blend of source lanes s over target lanes d (Blend4, BlendPlane).
template <FastBlend kMode>
__attribute__((always_inline)) inline __m128i BlendLanes(__m128i s, __m128i d) {
  const __m128i c255 = _mm_set1_epi16(255);
  if constexpr (kMode == FastBlend::kReplace)
    return s;
  else if constexpr (kMode == FastBlend::kAlpha)
    return BlendAlpha16(s, d);
  else if constexpr (kMode == FastBlend::kAdd)
    return _mm_min_epi16(_mm_add_epi16(s, d), c255);
  else
    return _mm_min_epi16(_mm_add_epi16(ScaleByAlpha16(s), d), c255);
}

struct RowConstants {
  __m128i k16, keep;  // the constant, and 255 in the channels that do not take the texel
  __m128i alpha;      // ORed into the texels: all ones in the top byte for X8R8G8B8 texels
};

// Pixels [0, n) of a row from the walk w: two a step, and a last one alone.
template <bool kModulate, FastBlend kMode, FastTarget kTarget>
void TurnedRowSse2(const Texture& t, bool wrapU, bool wrapV, const RowWalk& w,
                   const RowConstants& c, BYTE* row, int n) {
  constexpr int kBytes = kTarget == FastTarget::kRgb565 ? 2 : 4;
  const __m128i zero = _mm_setzero_si128();
  const __m128i k16 = c.k16, keep = c.keep, alpha = c.alpha;
  int64_t u = w.u, v = w.v;
  auto sample = [&]() __attribute__((always_inline)) {
    __m128i top, bottom;
    WalkTexels<false>(t, wrapU, wrapV, WalkWhole(u), WalkWhole(v), &top, &bottom);
    top = _mm_or_si128(top, alpha);
    bottom = _mm_or_si128(bottom, alpha);
    const __m128i s = WalkFilter(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero),
                                 WalkShare(u), WalkShare(v));
    u += w.du;
    v += w.dv;
    return s;
  };
  auto shade = [&](__m128i s16, BYTE * at, int count) __attribute__((always_inline)) {
    if constexpr (kModulate)
      s16 =
          Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(s16, keep), k16), _mm_set1_epi16(127)));
    __m128i d16 = zero;
    if constexpr (kMode != FastBlend::kReplace) d16 = LoadPixels<kTarget>(at, count);
    StorePixels<kTarget>(at, BlendLanes<kMode>(s16, d16), count);
  };
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128i a = sample();
    const __m128i b = sample();
    shade(_mm_packs_epi32(a, b), row + kBytes * i, 2);
  }
  if (i < n) {
    const __m128i a = sample();
    shade(_mm_packs_epi32(a, a), row + kBytes * i, 1);
  }
}

using RowFn = void (*)(const Texture&, bool, bool, const RowWalk&, const RowConstants&, BYTE*, int);

template <bool kModulate, FastBlend kMode>
RowFn RowFor(FastTarget target) {
  switch (target) {
    case FastTarget::kRgb565: return TurnedRowSse2<kModulate, kMode, FastTarget::kRgb565>;
    case FastTarget::kXrgb: return TurnedRowSse2<kModulate, kMode, FastTarget::kXrgb>;
    default: return TurnedRowSse2<kModulate, kMode, FastTarget::kArgb>;
  }
}
template <bool kModulate>
RowFn RowFor(FastBlend mode, FastTarget target) {
  switch (mode) {
    case FastBlend::kReplace: return RowFor<kModulate, FastBlend::kReplace>(target);
    case FastBlend::kAlpha: return RowFor<kModulate, FastBlend::kAlpha>(target);
    case FastBlend::kAdd: return RowFor<kModulate, FastBlend::kAdd>(target);
    default: return RowFor<kModulate, FastBlend::kAlphaAdd>(target);
  }
}
RowFn RowFor(bool modulate, FastBlend mode, FastTarget target) {
  return modulate ? RowFor<true>(mode, target) : RowFor<false>(mode, target);
}

}  // namespace

bool FusesTurnedRowsSse2(const Pipeline& p) {
  const FastPlan& f = p.fast;
  return TurnedRowsFused() && f.textured && !p.alphaTest && f.blend != FastBlend::kGeneric &&
         (f.target == FastTarget::kArgb || f.target == FastTarget::kXrgb ||
          (f.target == FastTarget::kRgb565 && !p.dither)) &&
         WideFetches(p);
}

bool ShadeAlongRowSse2(const Pipeline& p, const Interp& in, int y, int x, int n) {
  RowStart s;
  if (!StartRow(p, in, y, x, n, &s) || !s.linear) return false;
  const FastPlan& f = p.fast;
  ShadeStartedRowSse2(p, s, Modulation{Modulates(f, in.fastK), in.fastK, f.texMask}, y, x, n);
  return true;
}

void ShadeStartedRowSse2(const Pipeline& p, const RowStart& s, const Modulation& m, int y, int x,
                         int n) {
  const FastPlan& f = p.fast;
  const __m128i zero = _mm_setzero_si128();
  const RowConstants c{_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(m.k)), zero),
                       _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(~m.texMask)), zero),
                       _mm_set1_epi32(TexelAlpha(f.texel))};
  RowFor(m.on, f.blend, f.target)(p.stages[0].texture, f.wrapU, f.wrapV, s.walk, c,
                                  p.target.bits + static_cast<ptrdiff_t>(y) * p.target.pitch +
                                      static_cast<ptrdiff_t>(x) * p.bytesPerPixel,
                                  n);
}

}  // namespace d3d8raster::detail
