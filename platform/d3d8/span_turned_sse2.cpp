// Filtered rows of primitives other than axis-aligned rectangles drawn in one pass with SSE2, the
// baseline beside span_turned.cpp: four pixels a step sampled along the row, times the stage
// constant, blended with the target and stored, kept as 16-bit channel lanes from the filter to
// the blend; a row may be two primitives' spans side by side, each pixel on its own one's walk.
// The walk, addressing and filter of WalkBilinearSse2 and the integers of ShadeRow, so
// the pixels are those of fetching the row and shading it.
#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_sse2.h"

namespace d3d8raster::detail {
namespace {

// R5G6B5 pixels (16-bit lanes) as the 16-bit channel lanes of two pixels each: pixels 0, 1 in
// *lo, 2, 3 in *hi; widened by bit replication with alpha 0 (no blend reads it). Each pixel's
// value in its four lanes, then each field in place (blue moved up a byte), and one high multiply
// replicates the bits of each (Widen565Step's constants).
__attribute__((always_inline)) inline void Widen565Pairs(__m128i v, __m128i* lo, __m128i* hi) {
  const __m128i scale = _mm_setr_epi16(256, 1, 1, 0, 256, 1, 1, 0);
  const __m128i fields = _mm_setr_epi16(0x1f00, 0x07e0, static_cast<short>(0xf800), 0, 0x1f00,
                                        0x07e0, static_cast<short>(0xf800), 0);
  const __m128i replicate = _mm_setr_epi16(2112, 8320, 264, 0, 2112, 8320, 264, 0);
  const __m128i twice = _mm_unpacklo_epi16(v, v);
  auto widen = [&](__m128i x) __attribute__((always_inline)) {
    return _mm_mulhi_epu16(_mm_and_si128(_mm_mullo_epi16(x, scale), fields), replicate);
  };
  *lo = widen(_mm_unpacklo_epi32(twice, twice));
  *hi = widen(_mm_unpackhi_epi32(twice, twice));
}

// count (1 to 4) target pixels read straight into a register, the lanes after them zero; none
// past them is read.
template <int kBytes>
__attribute__((always_inline)) inline __m128i LoadFew(const BYTE* at, int count) {
  if constexpr (kBytes == 2) {
    uint64_t bits = 0;
    uint32_t two = 0;
    uint16_t one = 0;
    if (count & 2) std::memcpy(&two, at, 4);
    if (count & 1) std::memcpy(&one, at + 2 * (count & 2), 2);
    bits = count & 2 ? two | static_cast<uint64_t>(one) << 32 : one;
    if (count == 4) std::memcpy(&bits, at, 8);
    return _mm_cvtsi64_si128(static_cast<long long>(bits));
  } else {
    if (count == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    uint32_t one = 0;
    __m128i v;
    if (count & 2) {
      v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
      if (count & 1) std::memcpy(&one, at + 8, 4);
      return _mm_unpacklo_epi64(v, _mm_cvtsi32_si128(static_cast<int>(one)));
    }
    std::memcpy(&one, at, 4);
    return _mm_cvtsi32_si128(static_cast<int>(one));
  }
}
// The first count (1 to 4) pixels of v stored; none past them is written.
template <int kBytes>
__attribute__((always_inline)) inline void StoreFew(BYTE* at, __m128i v, int count) {
  if constexpr (kBytes == 2) {
    const uint64_t bits = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
    if (count == 4) {
      std::memcpy(at, &bits, 8);
      return;
    }
    if (count & 2) std::memcpy(at, &bits, 4);
    if (count & 1) {
      const uint16_t one = static_cast<uint16_t>(bits >> (16 * (count & 2)));
      std::memcpy(at + 2 * (count & 2), &one, 2);
    }
  } else {
    if (count == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
      return;
    }
    if (count & 2) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(at), v);
      v = _mm_unpackhi_epi64(v, v);
      at += 8;
    }
    if (count & 1) {
      const uint32_t one = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
      std::memcpy(at, &one, 4);
    }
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
  // The constant, and 255 in the channels that do not take the texel (and in alpha where the
  // texels have none: a filtered alpha of 255 is what four texels of alpha 255 give).
  __m128i k16, keep;
  __m128i alpha;  // 255 in the alpha lanes where the texels have no alpha (rows not modulated)
};

// The sample of the pixel in the low (kHigh: high) half of a pair of texel pairs [left | right]
// of the top and the bottom texture row, as 32-bit channels. wy: the pixel's weight in every
// 16-bit lane; wx: (256 - wx, wx) in every 32-bit lane. WalkFilter's integers with the rounding
// moved: top (256 - wy) + bottom wy + 128 is below 2^16, so it is top 256 + 128 (the top texel
// unpacked above the byte 128) plus (bottom - top) wy, exact in 16-bit lanes; halved, it is the
// vertical value + 64, and since the horizontal weights sum to 256 the 64 on both texels adds
// the horizontal 16384.
template <bool kHigh>
__attribute__((always_inline)) inline __m128i FilterOne(__m128i top, __m128i bottom, __m128i wy,
                                                        __m128i wx, __m128i c128) {
  const __m128i zero = _mm_setzero_si128();
  auto unpack = [](__m128i a, __m128i b) __attribute__((always_inline)) {
    return kHigh ? _mm_unpackhi_epi8(a, b) : _mm_unpacklo_epi8(a, b);
  };
  const __m128i rise = _mm_sub_epi16(unpack(bottom, zero), unpack(top, zero));
  const __m128i v = _mm_srli_epi16(_mm_add_epi16(unpack(c128, top), _mm_mullo_epi16(rise, wy)), 1);
  const __m128i lr = _mm_unpacklo_epi16(v, _mm_shuffle_epi32(v, 0xee));
  return _mm_srai_epi32(_mm_madd_epi16(lr, wx), 15);
}

// The texture's registers of a row: each axis's fold (the size's last index where it wraps,
// all ones where it clamps), the bounds of a side-by-side fetch as biased 16-bit limits, and
// the byte offset's factors (4, pitch) for a multiply-add.
struct RowTexture {
  __m128i foldU, foldV, limit, scale;
  RowTexture(const Texture& t, bool wrapU, bool wrapV) {
    foldU = _mm_set1_epi32(wrapU ? t.width - 1 : -1);
    foldV = _mm_set1_epi32(wrapV ? t.height - 1 : -1);
    // Indices and the pitch must fit signed 16-bit lanes; otherwise no lane is inside.
    const bool fits = t.width <= 32767 && t.height <= 32767 && t.pitch <= 32767;
    const short lu = static_cast<short>((fits ? t.width - 1 : 0) ^ 0x8000);
    const short lv = static_cast<short>((fits ? t.height - 1 : 0) ^ 0x8000);
    limit = _mm_setr_epi16(lu, lu, lu, lu, lv, lv, lv, lv);
    scale = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(t.pitch) << 16 | 4u));
  }
};

// Lanes kept of a partial last step (count 1 to 3): those of its pixels in the 16-bit indices.
alignas(16) constexpr int16_t kFewLanes[4][8] = {
    {},
    {-1, 0, 0, 0, -1, 0, 0, 0},
    {-1, -1, 0, 0, -1, -1, 0, 0},
    {-1, -1, -1, 0, -1, -1, -1, 0},
};

// Texel pairs [left | right] of the top and bottom rows of four walk positions (integer parts
// ix, iy), the AddressAxis of each, one at a time: a step with a position near the texture's
// edge. Only the first count are fetched.
__attribute__((noinline)) void EdgeTexels(const Texture& t, bool wrapU, bool wrapV, __m128i ix,
                                          __m128i iy, int count, __m128i pairs[4]) {
  alignas(16) int xs[4], ys[4];
  alignas(16) uint32_t top[8] = {}, bottom[8] = {};
  _mm_store_si128(reinterpret_cast<__m128i*>(xs), ix);
  _mm_store_si128(reinterpret_cast<__m128i*>(ys), iy);
  for (int j = 0; j < count; ++j) {
    const ptrdiff_t x0 = AddressAxis(xs[j], t.width, wrapU);
    const ptrdiff_t x1 = AddressAxis(xs[j] + 1, t.width, wrapU);
    const BYTE* r0 = t.bits + static_cast<ptrdiff_t>(AddressAxis(ys[j], t.height, wrapV)) * t.pitch;
    const BYTE* r1 =
        t.bits + static_cast<ptrdiff_t>(AddressAxis(ys[j] + 1, t.height, wrapV)) * t.pitch;
    std::memcpy(&top[2 * j], r0 + 4 * x0, 4);
    std::memcpy(&top[2 * j + 1], r0 + 4 * x1, 4);
    std::memcpy(&bottom[2 * j], r1 + 4 * x0, 4);
    std::memcpy(&bottom[2 * j + 1], r1 + 4 * x1, 4);
  }
  pairs[0] = _mm_load_si128(reinterpret_cast<const __m128i*>(top));
  pairs[1] = _mm_load_si128(reinterpret_cast<const __m128i*>(top + 4));
  pairs[2] = _mm_load_si128(reinterpret_cast<const __m128i*>(bottom));
  pairs[3] = _mm_load_si128(reinterpret_cast<const __m128i*>(bottom + 4));
}

// Two 64-bit loads as one register.
__attribute__((always_inline)) inline __m128i LoadTwo64(const BYTE* a, const BYTE* b) {
  return _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                   reinterpret_cast<const double*>(b)));
}

// The walk positions of pixels k to k + 3 of a row whose pixel 0 is walk w's first (k may be
// negative: a walk that starts further along the row), as 64-bit lanes, and the steps of four
// pixels.
struct WalkStep {
  __m128i u01, u23, v01, v23, du4, dv4;
};
inline WalkStep WalkStepAt(const RowWalk& w, int k) {
  const uint64_t du = static_cast<uint64_t>(w.du), dv = static_cast<uint64_t>(w.dv);
  const uint64_t at = static_cast<uint64_t>(static_cast<int64_t>(k));
  const uint64_t u = static_cast<uint64_t>(w.u) + at * du, v = static_cast<uint64_t>(w.v) + at * dv;
  auto lanes = [](uint64_t first, uint64_t second) {
    return _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
  };
  return WalkStep{lanes(u, u + du),      lanes(u + 2 * du, u + 3 * du),
                  lanes(v, v + dv),      lanes(v + 2 * dv, v + 3 * dv),
                  lanes(4 * du, 4 * du), lanes(4 * dv, 4 * dv)};
}

// The 64-bit lanes (pixels 0, 1 and 2, 3) of a step that take the second walk of a row of two
// spans, by the number of the step's pixels that are still the first's (0 to 3).
alignas(16) constexpr int64_t kSecondLanes[4][4] = {
    {-1, -1, -1, -1}, {0, -1, -1, -1}, {0, 0, -1, -1}, {0, 0, 0, -1}};

// Pixels [0, n) of a row, four a step: pixels before `split` walked from a, the others from b
// (whose first pixel is pixel split; split = n for a row of one walk). The positions walked in
// 64-bit lanes, the texel pairs of a step fetched side by side where all of its positions lie
// inside the texture (after a wrap's fold), and one at a time otherwise.
template <bool kModulate, FastBlend kMode, FastTarget kTarget>
void TurnedRowSse2(const Texture& t, bool wrapU, bool wrapV, const RowWalk& a, const RowWalk& b,
                   int split, const RowConstants& c, BYTE* row, int n) {
  constexpr int kBytes = kTarget == FastTarget::kRgb565 ? 2 : 4;
  const __m128i zero = _mm_setzero_si128();
  const __m128i k16 = c.k16, keep = c.keep, alpha = c.alpha;
  const RowTexture tex(t, wrapU, wrapV);
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i one = _mm_set1_epi16(1), c256 = _mm_set1_epi16(256);
  const __m128i c128 = _mm_set1_epi8(static_cast<char>(0x80));
  WalkStep walk = WalkStepAt(a, 0);
  // The step holding pixel split, where the lanes change walks.
  const int splitStep = split < n ? split & ~3 : -1;
  const BYTE* base = t.bits;
  const BYTE* below = t.bits + t.pitch;
  // The high (low) 32-bit halves of the 64-bit lanes of x, then of y.
  auto high = [](__m128i x, __m128i y) __attribute__((always_inline)) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(x), _mm_castsi128_ps(y), _MM_SHUFFLE(3, 1, 3, 1)));
  };
  auto low = [](__m128i x, __m128i y) __attribute__((always_inline)) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(x), _mm_castsi128_ps(y), _MM_SHUFFLE(2, 0, 2, 0)));
  };
  // The texel pairs of pixels 0, 1 and 2, 3 of a step in the top row (t01, t23) and the bottom
  // one, and the step's weights.
  struct Fetched {
    __m128i t01, t23, b01, b23, w;
  };
  // The fetch of the step of pixels [i, i + count): count 4 but in a row's last step; mixed:
  // the step where the lanes change walks.
  auto fetch = [&](int i, int count, bool mixed) __attribute__((always_inline)) {
    // Integer parts and weights of the step's four positions.
    __m128i u01 = walk.u01, u23 = walk.u23, v01 = walk.v01, v23 = walk.v23;
    if (mixed) {
      // Lanes from both walks; the steps after this one walk on from b.
      walk = WalkStepAt(b, i - split);
      const __m128i* second = reinterpret_cast<const __m128i*>(kSecondLanes[split - i]);
      auto take = [](__m128i mask, __m128i from, __m128i other) __attribute__((always_inline)) {
        return _mm_or_si128(_mm_and_si128(mask, from), _mm_andnot_si128(mask, other));
      };
      u01 = take(second[0], walk.u01, u01);
      u23 = take(second[1], walk.u23, u23);
      v01 = take(second[0], walk.v01, v01);
      v23 = take(second[1], walk.v23, v23);
    }
    const __m128i ix = high(u01, u23), iy = high(v01, v23);
    // The weights as 16-bit lanes: wx of the four pixels, then wy.
    const __m128i w = _mm_srli_epi16(
        _mm_add_epi16(
            _mm_packs_epi32(_mm_srli_epi32(low(u01, u23), 23), _mm_srli_epi32(low(v01, v23), 23)),
            one),
        1);
    walk.u01 = _mm_add_epi64(walk.u01, walk.du4);
    walk.u23 = _mm_add_epi64(walk.u23, walk.du4);
    walk.v01 = _mm_add_epi64(walk.v01, walk.dv4);
    walk.v23 = _mm_add_epi64(walk.v23, walk.dv4);
    // Folded indices as 16-bit lanes (saturated: far ones stay outside); lanes past the row's
    // end take the texture's first texels, inside wherever a step can be fetched side by side.
    __m128i xy = _mm_packs_epi32(_mm_and_si128(ix, tex.foldU), _mm_and_si128(iy, tex.foldV));
    if (count < 4)
      xy = _mm_and_si128(xy, _mm_load_si128(reinterpret_cast<const __m128i*>(kFewLanes[count])));
    __m128i t01, t23, b01, b23;
    if (_mm_movemask_epi8(_mm_cmplt_epi16(_mm_xor_si128(xy, bias), tex.limit)) == 0xffff) {
      const __m128i at =
          _mm_madd_epi16(_mm_unpacklo_epi16(xy, _mm_shuffle_epi32(xy, 0xee)), tex.scale);
      const uint64_t a01 = static_cast<uint64_t>(_mm_cvtsi128_si64(at));
      const uint64_t a23 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_shuffle_epi32(at, 0xee)));
      const uint32_t a0 = static_cast<uint32_t>(a01), a1 = static_cast<uint32_t>(a01 >> 32);
      const uint32_t a2 = static_cast<uint32_t>(a23), a3 = static_cast<uint32_t>(a23 >> 32);
      t01 = LoadTwo64(base + a0, base + a1);
      t23 = LoadTwo64(base + a2, base + a3);
      b01 = LoadTwo64(below + a0, below + a1);
      b23 = LoadTwo64(below + a2, below + a3);
    } else {
      // Kept apart from the registers above, which would otherwise live in memory throughout.
      __m128i pairs[4];
      EdgeTexels(t, wrapU, wrapV, ix, iy, count, pairs);
      t01 = pairs[0];
      t23 = pairs[1];
      b01 = pairs[2];
      b23 = pairs[3];
    }
    return Fetched{t01, t23, b01, b23, w};
  };
  // The filter, shading and store of a fetched step of pixels [i, i + count).
  struct Filtered {
    __m128i s01, s23;
  };
  auto filter = [&](const Fetched& f) __attribute__((always_inline)) {
    const __m128i t01 = f.t01, t23 = f.t23, b01 = f.b01, b23 = f.b23;
    // Each pixel's wy in both 16-bit halves of its 32-bit lane, and (256 - wx, wx).
    const __m128i wyPair = _mm_unpackhi_epi16(f.w, f.w);
    const __m128i wxPair = _mm_unpacklo_epi16(_mm_sub_epi16(c256, f.w), f.w);
    __m128i s01 = _mm_packs_epi32(FilterOne<false>(t01, b01, _mm_shuffle_epi32(wyPair, 0x00),
                                                   _mm_shuffle_epi32(wxPair, 0x00), c128),
                                  FilterOne<true>(t01, b01, _mm_shuffle_epi32(wyPair, 0x55),
                                                  _mm_shuffle_epi32(wxPair, 0x55), c128));
    __m128i s23 = _mm_packs_epi32(FilterOne<false>(t23, b23, _mm_shuffle_epi32(wyPair, 0xaa),
                                                   _mm_shuffle_epi32(wxPair, 0xaa), c128),
                                  FilterOne<true>(t23, b23, _mm_shuffle_epi32(wyPair, 0xff),
                                                  _mm_shuffle_epi32(wxPair, 0xff), c128));
    return Filtered{s01, s23};
  };
  auto shade = [&](const Filtered& q, int i, int count) __attribute__((always_inline)) {
    __m128i s01 = q.s01, s23 = q.s23;
    if constexpr (kModulate) {
      const __m128i c127 = _mm_set1_epi16(127);
      s01 = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(s01, keep), k16), c127));
      s23 = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(s23, keep), k16), c127));
    } else {
      s01 = _mm_or_si128(s01, alpha);
      s23 = _mm_or_si128(s23, alpha);
    }
    BYTE* at = row + kBytes * i;
    __m128i d01 = zero, d23 = zero;
    if constexpr (kMode != FastBlend::kReplace) {
      const __m128i d = count == 4
                            ? (kBytes == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))
                                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))
                            : LoadFew<kBytes>(at, count);
      if constexpr (kTarget == FastTarget::kRgb565) {
        Widen565Pairs(d, &d01, &d23);
      } else {
        d01 = _mm_unpacklo_epi8(d, zero);
        d23 = _mm_unpackhi_epi8(d, zero);
      }
    }
    __m128i out = _mm_packus_epi16(BlendLanes<kMode>(s01, d01), BlendLanes<kMode>(s23, d23));
    if constexpr (kTarget == FastTarget::kRgb565) {
      const __m128i narrow = Narrow565x4(out);
      out = _mm_xor_si128(_mm_packs_epi32(narrow, narrow), bias);
    } else if constexpr (kTarget == FastTarget::kXrgb) {
      out = _mm_or_si128(out, _mm_set1_epi32(static_cast<int>(0xff000000u)));
    }
    StoreFew<kBytes>(at, out, count);
  };
  // Three steps in flight: the texels of one fetched while those of the step before it are
  // filtered and the step before that is shaded, so that the loads and the filter of a step
  // wait beside other work rather than in front of its own. Whole steps with count 4 known to
  // the compiler; the step where the walks change and a partial last step apart.
  auto fetchAny = [&](int j) __attribute__((always_inline)) {
    return fetch(j, std::min(4, n - j), j == splitStep);
  };
  const int last = (n - 1) & ~3;  // the last step's first pixel
  Filtered q = filter(fetchAny(0));
  if (last == 0) {
    shade(q, 0, n);
    return;
  }
  Fetched f = fetchAny(4);
  int i = 0;
  while (i + 8 <= last) {
    const int next = i + 8;
    Fetched ahead;
    if (next + 4 <= n && next != splitStep)
      ahead = fetch(next, 4, false);
    else
      ahead = fetchAny(next);
    const Filtered filtered = filter(f);
    shade(q, i, 4);
    q = filtered;
    f = ahead;
    i += 4;
  }
  const Filtered filtered = filter(f);
  shade(q, i, 4);
  shade(filtered, last, n - last);
}

using RowFn = void (*)(const Texture&, bool, bool, const RowWalk&, const RowWalk&, int,
                       const RowConstants&, BYTE*, int);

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

bool ShadeAlongRowSse2(const Pipeline& p, const Interp& in, int y, int x, int n) {
  RowStart s;
  if (!StartRow(p, in, y, x, n, &s) || !s.linear) return false;
  const FastPlan& f = p.fast;
  ShadeStartedRowSse2(p, s, Modulation{Modulates(f, in.fastK), in.fastK, f.texMask}, y, x, n);
  return true;
}

void ShadeStartedPairSse2(const Pipeline& p, const RowStart& first, const RowStart& second,
                          int split, const Modulation& m, int y, int x, int n) {
  const FastPlan& f = p.fast;
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha16 = _mm_unpacklo_epi8(_mm_set1_epi32(TexelAlpha(f.texel)), zero);
  const RowConstants c{
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(m.k)), zero),
      _mm_or_si128(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(~m.texMask)), zero), alpha16),
      alpha16};
  RowFor(m.on, f.blend, f.target)(p.stages[0].texture, f.wrapU, f.wrapV, first.walk, second.walk,
                                  split, c,
                                  p.target.bits + static_cast<ptrdiff_t>(y) * p.target.pitch +
                                      static_cast<ptrdiff_t>(x) * p.bytesPerPixel,
                                  n);
}

void ShadeStartedRowSse2(const Pipeline& p, const RowStart& s, const Modulation& m, int y, int x,
                         int n) {
  ShadeStartedPairSse2(p, s, s, n, m, y, x, n);
}

}  // namespace d3d8raster::detail
