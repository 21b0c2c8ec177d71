// A turned quad's rows as one list of eight-pixel steps, in three passes: the rows cut into steps
// (no branch on a row's length in the drawing), every step's texel indices and weights (so that
// a step's loads have their addresses long before it is drawn), and the drawing itself.
//
// The texel positions are the walks QuadOrigins starts and RowSampler8 steps: pixel i of a row
// is at walk.u + i du, exact in 64 bits, whichever step holds it. A clamped index the pair fetch
// cannot take (before the first texel or at the last) is moved into the texture with its weight
// set so that the same texel comes out at the same integers: before the first, the first texel
// at weight 0; at or past the last, the texel before the last at weight 256 (the last whole).
// A wrapped index at the last texel (its neighbour is the first) cannot be moved so: such steps
// are drawn with the four texels of each pixel fetched apart, as the sampler does, unless they
// are drawn from texel blocks, whose last column and row hold the neighbours the wrap gives.
#include "platform/d3d8/span_turned_steps.h"

#include "platform/d3d8/texel_blocks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace d3d8raster::detail {
namespace {

thread_local uint64_t gStepQuads = 0;

// One step: the walk positions of its lane 0 on the walk of its first pixels and on the walk
// of the others (the lanes from `split` on: a row whose two spans meet), where it stores, and
// how many of its pixels are the row's (live, split: any count from 8 on means all). Laid out
// as two registers, so that the rows pass makes a row's steps by one add each. spread: in a step
// of an R5G6B5 target, live times the size of a LiveSpread (the byte offset of its spreads),
// else 0.
struct alignas(32) TurnStep {
  int64_t pos[4];  // u, v of the first walk, u, v of the second
  int32_t at;      // byte offset of its first pixel in the target
  int32_t live;
  int32_t split;
  int32_t spread;
  int32_t first;   // the lanes of the first walk's primitive: a byte offset into its TriLanes
  int32_t apart;   // set by the index pass: the lanes whose texels are not side by side
  int32_t second;  // the same for the second walk
  int32_t pad;
};
// What a step reads: each pixel's top-left texel (an index into the texture's texels, or where
// the step is drawn from texel blocks the byte offset of its block) and weights, the horizontal
// ones as the filter takes them (WeightPairs: 256 - wx, wx as 16-bit words), the vertical ones
// from texel blocks as the top byte of each lane (the walk's fraction as it comes).
struct alignas(32) TurnTexels {
  int32_t idx[8], wxPair[8], wy[8];
};

struct StepLists {
  std::vector<TurnStep> steps;
  std::vector<TurnTexels> texels;
};
thread_local StepLists gLists;

// The lane offsets of each primitive's walk: k du for the pixels k = 0, 1, 4, 5 and 2, 3, 6, 7
// (SplitWalk8's a and b lanes), the same for v.
struct TriLanes {
  __m256i uA, uB, vA, vB;
};

// The modulation and shading registers of the quad (the constant is the same for both
// primitives where its rows are drawn as steps).
struct StepShade {
  bool on;
  __m256i scale16, keep, alpha16;  // scale16: ModulateScaleLanes of the constant
  ShadeLanes lanes;
  __m256i kept565, fields565;
};

// The bytes of a pixel (blue, green, red, alpha) as 16-bit lanes, along the whole register.
__attribute__((target("avx2"), always_inline)) inline __m256i PixelLanes16(uint32_t bytes) {
  return _mm256_broadcastq_epi64(
      _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), _mm_setzero_si128()));
}

// 0, d, 4 d, 5 d into *a and 2 d, 3 d, 6 d, 7 d into *b (modulo 2^64), by shifts and adds.
__attribute__((target("avx2"), always_inline)) inline void PixelSteps(int64_t d, __m256i* a,
                                                                      __m256i* b) {
  const __m256i one = _mm256_set1_epi64x(d), zero = _mm256_setzero_si256();
  *a = _mm256_add_epi64(_mm256_blend_epi32(zero, one, 0xcc),
                        _mm256_blend_epi32(zero, _mm256_slli_epi64(one, 2), 0xf0));
  *b = _mm256_add_epi64(*a, _mm256_slli_epi64(one, 1));
}

// One of a and b in each 64-bit lane: b where that lane of `sign` is negative (a mask).
__attribute__((target("avx2"), always_inline)) inline __m256i Pick64(__m256i a, __m256i b,
                                                                     __m256i sign) {
  return _mm256_castpd_si256(
      _mm256_blendv_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), _mm256_castsi256_pd(sign)));
}

// For each split 0 to 8, the lanes of pixels 0, 1, 4, 5, then 2, 3, 6, 7 that are on the second
// walk (pixel k where k + 1 > split): all ones there.
struct SecondLanes {
  alignas(32) int64_t a[4], b[4];
};
constexpr auto kSecondLanes = [] {
  std::array<SecondLanes, 9> t{};
  constexpr int kA[4] = {0, 1, 4, 5}, kB[4] = {2, 3, 6, 7};
  for (int split = 0; split <= 8; ++split)
    for (int i = 0; i < 4; ++i) {
      t[split].a[i] = kA[i] + 1 > split ? -1 : 0;
      t[split].b[i] = kB[i] + 1 > split ? -1 : 0;
    }
  return t;
}();

// The 64-bit positions of a step's lanes, pixels 0, 1, 4, 5 in *a and 2, 3, 6, 7 in *b, the
// first `split` (0 to 8: the step's split within its pixels) on the first walk.
__attribute__((target("avx2"), always_inline)) inline void StepPositions(const TurnStep& s,
                                                                         unsigned split,
                                                                         const TriLanes* tri,
                                                                         __m256i* ua, __m256i* ub,
                                                                         __m256i* va, __m256i* vb) {
  const char* const lanes = reinterpret_cast<const char*>(tri);
  const TriLanes& first = *reinterpret_cast<const TriLanes*>(lanes + s.first);
  const TriLanes& second = *reinterpret_cast<const TriLanes*>(lanes + s.second);
  const SecondLanes& on = kSecondLanes[split];
  const __m256i secondA = _mm256_load_si256(reinterpret_cast<const __m256i*>(on.a));
  const __m256i secondB = _mm256_load_si256(reinterpret_cast<const __m256i*>(on.b));
  const __m256i u0 = _mm256_set1_epi64x(s.pos[0]), v0 = _mm256_set1_epi64x(s.pos[1]);
  const __m256i u1 = _mm256_set1_epi64x(s.pos[2]), v1 = _mm256_set1_epi64x(s.pos[3]);
  *ua = Pick64(_mm256_add_epi64(u0, first.uA), _mm256_add_epi64(u1, second.uA), secondA);
  *ub = Pick64(_mm256_add_epi64(u0, first.uB), _mm256_add_epi64(u1, second.uB), secondB);
  *va = Pick64(_mm256_add_epi64(v0, first.vA), _mm256_add_epi64(v1, second.vA), secondA);
  *vb = Pick64(_mm256_add_epi64(v0, first.vB), _mm256_add_epi64(v1, second.vB), secondB);
}

// One axis of a step's texels: the first texel of each pixel within [0, last - 1] and its
// weight, so that it and the next one give the texel the sampler filters from. Clamped, an index
// before the first texel is the first at weight 0, one at or past the last the one before it at
// weight 256; wrapped (folded into [0, last]), *apart where it is the last, whose neighbour is
// the first, unless kBlocks: the texel blocks hold the last's neighbour the wrap gives it.
template <bool kWrap, bool kBlocks>
__attribute__((target("avx2"), always_inline)) inline __m256i Axis(__m256i i, __m256i* w,
                                                                   __m256i last, __m256i lastLess,
                                                                   __m256i c256, __m256i* apart) {
  const __m256i zero = _mm256_setzero_si256();
  if constexpr (kWrap && kBlocks) {
    return _mm256_and_si256(i, last);
  } else if constexpr (kWrap) {
    const __m256i c = _mm256_and_si256(i, last);
    *apart = _mm256_cmpgt_epi32(c, lastLess);
    return _mm256_min_epi32(c, lastLess);
  } else {
    const __m256i before = _mm256_cmpgt_epi32(zero, i);
    const __m256i past = _mm256_cmpgt_epi32(i, lastLess);
    *apart = zero;
    *w = _mm256_blendv_epi8(_mm256_andnot_si256(before, *w), c256, past);
    return _mm256_min_epi32(_mm256_max_epi32(i, zero), lastLess);
  }
}

// Texel indices wrapped (sizes a power of two) or clamped into the texture.
__attribute__((target("avx2"), always_inline)) inline __m256i Address(__m256i i, bool wrap,
                                                                      __m256i last) {
  if (wrap) return _mm256_and_si256(i, last);
  return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), last);
}

// Half a weight step: walk positions moved on by it have SplitWalk8's rounded weight as the top
// 8 bits of their fraction, or, where it rounds to 256, the next texel at weight 0, which the
// filter's sums take to the same integers (and the clamped or wrapped indices below to the same
// texels, or to a step fetched apart where the next texel is the last wrapped).
constexpr int64_t kHalfWeight = int64_t{1} << 23;

// The integer parts and weights of eight walk positions moved on by kHalfWeight (pixels 0, 1,
// 4, 5 in a, 2, 3, 6, 7 in b), in pixel order.
__attribute__((target("avx2"), always_inline)) inline __m256i SplitHalfOn8(__m256i a, __m256i b,
                                                                           __m256i* weight) {
  __m256i frac, whole;
  Deinterleave8(a, b, &frac, &whole);
  *weight = _mm256_srli_epi32(frac, 24);
  return whole;
}

// The v axis of a step drawn from texel blocks: its rows' indices, the fractions f (their top
// bytes the weights) kept as they come where the walk's row and the one below it are the two
// the sampler filters. Wrapped, the last row's blocks hold the first below it; clamped, a row
// before the first or at or past the last is that texel alone, its row's block at weight 0.
template <bool kWrap>
__attribute__((target("avx2"), always_inline)) inline __m256i BlockRows(__m256i i, __m256i* f,
                                                                        __m256i last,
                                                                        __m256i lastLess) {
  if constexpr (kWrap) {
    return _mm256_and_si256(i, last);
  } else {
    // Unsigned, an index before the first texel is past the last.
    const __m256i within = _mm256_cmpeq_epi32(_mm256_min_epu32(i, lastLess), i);
    *f = _mm256_and_si256(*f, within);
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), last);
  }
}

// Pass 2: the indices and weights of steps [from, to), for each axis wrapped or clamped; `on`:
// the lanes of each primitive's walk moved on by kHalfWeight; kBlocks: the indices are the byte
// offsets of 16-byte texel blocks (which addressing cannot scale to), and no step is fetched
// apart (the steps' `apart` is left as the rows pass wrote it, none).
template <bool kWrapU, bool kWrapV, bool kBlocks>
__attribute__((target("avx2"))) void IndexSteps(const SamplerTexture& tex, const TriLanes* on,
                                                TurnStep* from, const TurnStep* to,
                                                TurnTexels* out) {
  const __m256i one = _mm256_set1_epi32(1), c256 = _mm256_set1_epi32(256);
  // wx 65535 + 256 is (wx << 16) + 256 - wx, for wx up to 256 WeightPairs' words: the pair made
  // here by two instructions, not by the drawing's three.
  // (Opaque: the compiler would make the multiply a shift and a subtraction.)
  __m256i pairScale = _mm256_set1_epi32(0xffff);
  asm("" : "+x"(pairScale));
  [[maybe_unused]] const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i lastU = _mm256_sub_epi32(tex.lastU, one), lastV = _mm256_sub_epi32(tex.lastV, one);
  const auto step = [&](TurnStep * s, TurnTexels * out)
      __attribute__((target("avx2"), always_inline)) {
    __m256i ua, ub, va, vb, wx, wy, apartU, apartV;
    // The lanes of one walk: its start, pos[at], pos[at + 1], and the lanes at byte offset `to`.
    const auto one = [&](int at, int32_t to) __attribute__((target("avx2"), always_inline)) {
      const TriLanes& walk =
          *reinterpret_cast<const TriLanes*>(reinterpret_cast<const char*>(on) + to);
      const __m256i u = _mm256_set1_epi64x(s->pos[at]), v = _mm256_set1_epi64x(s->pos[at + 1]);
      ua = _mm256_add_epi64(u, walk.uA);
      ub = _mm256_add_epi64(u, walk.uB);
      va = _mm256_add_epi64(v, walk.vA);
      vb = _mm256_add_epi64(v, walk.vB);
    };
    // Only a step whose split falls inside it (1 to 7) has lanes on both walks; the others, five
    // in six of the engine's, take their one walk's start and lanes whole, without the pick: the
    // first walk's where the split is past its pixels (most steps, one test), else the second's.
    const int32_t split = s->split;
    if (__builtin_expect(split >= 8, 1))
      one(0, s->first);
    else if (split <= 0)
      one(2, s->second);
    else
      StepPositions(*s, static_cast<unsigned>(split), on, &ua, &ub, &va, &vb);
    const __m256i ix = SplitHalfOn8(ua, ub, &wx);
    const __m256i x = Axis<kWrapU, kBlocks>(ix, &wx, tex.lastU, lastU, c256, &apartU);
    __m256i y;
    if constexpr (kBlocks) {
      __m256i iy;
      Deinterleave8(va, vb, &wy, &iy);
      y = BlockRows<kWrapV>(iy, &wy, tex.lastV, lastV);
    } else {
      y = Axis<kWrapV, kBlocks>(SplitHalfOn8(va, vb, &wy), &wy, tex.lastV, lastV, c256, &apartV);
    }
    if constexpr ((kWrapU || kWrapV) && !kBlocks) {
      const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(s->live), lanes);
      const __m256i apart = _mm256_and_si256(_mm256_or_si256(apartU, apartV), used);
      s->apart = _mm256_movemask_ps(_mm256_castsi256_ps(apart));  // the lanes fetched apart
    }
    const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(y, tex.stride), x);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->idx),
                       kBlocks ? _mm256_slli_epi32(idx, 4) : idx);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->wxPair),
                       _mm256_add_epi32(_mm256_mullo_epi32(wx, pairScale), c256));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->wy), wy);
  };
  // Four steps a turn: the loop's own work (its pointers and its test) is a fair part of a step's.
  TurnStep* s = from;
  for (; s + 3 < to; s += 4, out += 4) {
    step(s, out);
    step(s + 1, out + 1);
    step(s + 2, out + 2);
    step(s + 3, out + 3);
  }
  for (; s < to; ++s, ++out) step(s, out);
}
using IndexFn = void (*)(const SamplerTexture&, const TriLanes*, TurnStep*, const TurnStep*,
                         TurnTexels*);
// By blocks, wrapped u, wrapped v.
constexpr IndexFn kIndexSteps[2][2][2] = {
    {{&IndexSteps<false, false, false>, &IndexSteps<false, true, false>},
     {&IndexSteps<true, false, false>, &IndexSteps<true, true, false>}},
    {{&IndexSteps<false, false, true>, &IndexSteps<false, true, true>},
     {&IndexSteps<true, false, true>, &IndexSteps<true, true, true>}}};

// The alpha spreads of a step's two halves (pixels 0, 1 | 4, 5 and 2, 3 | 6, 7) that take the
// alpha of the pixels from `live` on as 0, for every live count a step can have (a row's two spans
// at most, 2 kChunk): blended by source alpha those pixels come out as the target holds them, so
// that a step stores all eight without a mask. Indexed by the count as it stands, no clamp; the
// rotated sprites' steps take the first few dozen.
struct alignas(32) LiveSpread {
  int8_t lo[32], hi[32];
};
constexpr int kLiveCounts = 2 * kChunk + 1;
constexpr std::array<LiveSpread, kLiveCounts> MakeLiveSpreads() {
  std::array<LiveSpread, kLiveCounts> out{};
  for (int live = 0; live < kLiveCounts; ++live)
    for (int i = 0; i < 32; ++i) {
      // Byte i: 128-bit half i / 16, pixel (i / 8) % 2 of that half's two, alpha's bytes 6 and 7
      // of its eight.
      const int half = i / 16, pair = (i / 8) % 2;
      const auto spread = [&](int pixel) {
        return static_cast<int8_t>(pixel < live ? 8 * pair + 6 + i % 2 : -128);
      };
      out[live].lo[i] = spread(4 * half + pair);
      out[live].hi[i] = spread(4 * half + 2 + pair);
    }
  return out;
}
alignas(64) constexpr std::array<LiveSpread, kLiveCounts> kLiveSpreads = MakeLiveSpreads();
constexpr int kSpreadBytes = sizeof(LiveSpread);

// The first `live` (1 to 7) pixels of a step of an R5G6B5 target, without a branch on how many:
// the whole pairs of pixels by a masked load, pixel live - 1 on its own (again where live is
// even). The other lanes hold zero or that pixel. Nothing past the step's pixels is read.
__attribute__((target("avx2"), always_inline)) inline __m128i LoadLive565(const BYTE* at,
                                                                          int live) {
  const __m128i pairs = _mm_cmpgt_epi32(_mm_set1_epi32(live >> 1), _mm_setr_epi32(0, 1, 2, 3));
  const __m128i whole = _mm_maskload_epi32(reinterpret_cast<const int*>(at), pairs);
  uint16_t last;
  std::memcpy(&last, at + 2 * (live - 1), 2);
  const __m128i lastLane = _mm_cmpeq_epi16(_mm_set1_epi16(static_cast<short>(live - 1)),
                                           _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
  return _mm_blendv_epi8(whole, _mm_set1_epi16(static_cast<short>(last)), lastLane);
}
// Stores the first `live` (1 to 7) of eight R5G6B5 pixels as LoadLive565 reads them.
__attribute__((target("avx2"), always_inline)) inline void StoreLive565(BYTE* at, __m128i pixels,
                                                                        int live) {
  const __m128i pairs = _mm_cmpgt_epi32(_mm_set1_epi32(live >> 1), _mm_setr_epi32(0, 1, 2, 3));
  _mm_maskstore_epi32(reinterpret_cast<int*>(at), pairs, pixels);
  alignas(16) BYTE buffer[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(buffer), pixels);
  std::memcpy(at + 2 * (live - 1), buffer + 2 * (live - 1), 2);
}

// The blend of a step of an R5G6B5 target (its source channel lanes lo, hi) stored to the first
// `live` (1 to 8) of its pixels, the bytes of no other pixel read or written: a step whose eight
// pixels run past the end of the target's rows (a few a frame, out of the steps' loop).
template <FastBlend kMode>
__attribute__((target("avx2"), noinline)) void Draw565Apart(BYTE* at, int live, __m256i lo,
                                                            __m256i hi, const ShadeLanes& shade,
                                                            __m256i kept565, __m256i fields565) {
  __m128i pixels = _mm_setzero_si128();
  if constexpr (kMode != FastBlend::kReplace)
    pixels =
        live == 8 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)) : LoadLive565(at, live);
  __m256i dlo = _mm256_setzero_si256(), dhi = dlo;
  if constexpr (kMode != FastBlend::kReplace)
    Widen565Step(_mm256_broadcastsi128_si256(pixels), &dlo, &dhi, fields565);
  const __m128i out = Narrow565x8Half(BlendOverHalves<kMode>(lo, hi, dlo, dhi, shade), kept565);
  if (live == 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), out);
  else
    StoreLive565(at, out, live);
}

// A step whose texels are not all side by side: its four texels a pixel fetched apart, as the
// sampler does then.
__attribute__((target("avx2"), noinline)) void FilterApart(const SamplerTexture& tex,
                                                           const TriLanes* tri, const TurnStep& s,
                                                           __m256i* lo, __m256i* hi) {
  const __m256i one = _mm256_set1_epi32(1);
  __m256i ua, ub, va, vb, wx, wy;
  StepPositions(s, static_cast<unsigned>(std::clamp(s.split, 0, 8)), tri, &ua, &ub, &va, &vb);
  const __m256i ix = SplitWalk8(ua, ub, &wx, one), iy = SplitWalk8(va, vb, &wy, one);
  const __m256i x0 = Address(ix, tex.wrapU, tex.lastU);
  const __m256i x1 = Address(_mm256_add_epi32(ix, one), tex.wrapU, tex.lastU);
  const __m256i y0 = Address(iy, tex.wrapV, tex.lastV);
  const __m256i y1 = Address(_mm256_add_epi32(iy, one), tex.wrapV, tex.lastV);
  FilterHalves(Gather8(tex.base, tex.stride, y0, x0, tex.alpha),
               Gather8(tex.base, tex.stride, y0, x1, tex.alpha),
               Gather8(tex.base, tex.stride, y1, x0, tex.alpha),
               Gather8(tex.base, tex.stride, y1, x1, tex.alpha), wx, wy, lo, hi);
}

// Pass 3: steps [from, to) drawn in order; kModulate: the filtered texels times the constant
// (m.on), the channels m.keep marks taken as 255 first only where kKeep (where it marks none,
// that step is left out), else given the texture's alpha; kBlocks: each pixel's texels read from
// the texture's texel blocks (`blocks`, the steps' indices their byte offsets), else as two pairs
// of texels. An R5G6B5 step at an offset up to lastWhole reads and writes all of its eight pixels'
// bytes, the ones past its live pixels written back as they were read.
template <FastBlend kMode, FastTarget kTarget, bool kModulate, bool kKeep, bool kBlocks>
__attribute__((target("avx2"), noinline)) void DrawSteps(
    const SamplerTexture& tex, const TriLanes* tri, const StepShade& m, BYTE* target,
    const TurnStep* from, const TurnStep* to, const TurnTexels* texels, const BYTE* blocks,
    [[maybe_unused]] int32_t lastWhole) {
  constexpr bool kReads = kMode != FastBlend::kReplace;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  [[maybe_unused]] const __m128i lanes565 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  // What every step reads, held apart from tex and m: the steps' stores could write them for
  // all the compiler knows, and it would load them again after each.
  const int* const top = tex.base;
  const int* const bottom = tex.base + tex.rowTexels;
  const StepLanes k = tex.k;
  const __m256i scale16 = m.scale16, keep = m.keep, alpha16 = m.alpha16;
  const ShadeLanes shade = m.lanes;
  const __m256i kept565 = m.kept565, fields565 = m.fields565;
  [[maybe_unused]] const __m256i shifts565 = Narrow565Shifts();
  // The spreads' table in a register for the whole loop: its address built again for each step
  // costs that step an instruction more.
  [[maybe_unused]] const BYTE* spreads = reinterpret_cast<const BYTE*>(kLiveSpreads.data());
  if constexpr (kTarget == FastTarget::kRgb565 && kMode == FastBlend::kAlpha)
    asm("" : "+r"(spreads));
  // The address up to which an R5G6B5 step is drawn whole, compared with the step's own address
  // (which it takes anyway; its offset compared instead is copied to a register first). As an
  // integer: below 16 bytes' worth of target it lies before the target's first byte.
  [[maybe_unused]] const intptr_t wholeUpTo = reinterpret_cast<intptr_t>(target) + lastWhole;
  // The texels of a step: its texel pairs above and below, or the blocks of pixels j and j + 4
  // in [j]. Every step's indices lie within the texture (and its blocks), those of a step
  // fetched apart as well, so any step's can be loaded.
  struct Pairs {
    __m256i above[2], below[2];
  };
  const auto fetch = [&](const TurnTexels* t, Pairs* p)
      __attribute__((target("avx2"), always_inline)) {
    const unsigned* idx = reinterpret_cast<const unsigned*>(t->idx);
    if constexpr (kBlocks) {
      const auto two = [&](int j) __attribute__((target("avx2"), always_inline)) {
        const auto at = [&](int i) __attribute__((always_inline)) {
          return reinterpret_cast<const __m128i*>(blocks + idx[i]);
        };
        return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(at(j))),
                                       _mm_load_si128(at(j + 4)), 1);
      };
      p->above[0] = two(0);
      p->above[1] = two(1);
      p->below[0] = two(2);
      p->below[1] = two(3);
    } else {
      PairRows8(top, idx, p->above);
      PairRows8(bottom, idx, p->below);
    }
  };
  // One step, its texels in cur; ahead: the target a later step draws to, prefetched; next: the
  // texels of the next step, loaded into *into before this step is filtered, so that their
  // loads are issued a step ahead of their use instead of queueing behind this step's filter.
  const auto step = [&](const TurnStep* s, const TurnTexels* t, const BYTE* ahead,
                        const TurnTexels* next, const Pairs& cur, Pairs* into)
      __attribute__((target("avx2"), always_inline)) {
    __m256i lo, hi;
    fetch(next, into);
    // From blocks no step is fetched apart: the index pass leaves `apart` as the rows wrote it.
    if (!kBlocks && __builtin_expect(s->apart, 0)) {
      // Through lanes of its own: lo and hi, their addresses taken, would be kept in memory
      // for every step.
      __m256i apartLo, apartHi;
      FilterApart(tex, tri, *s, &apartLo, &apartHi);
      lo = apartLo;
      hi = apartHi;
    } else {
      const __m256i wxPair = _mm256_load_si256(reinterpret_cast<const __m256i*>(t->wxPair));
      const __m256i wy = _mm256_load_si256(reinterpret_cast<const __m256i*>(t->wy));
      if constexpr (kBlocks) {
        const __m256i q[4] = {cur.above[0], cur.above[1], cur.below[0], cur.below[1]};
        FilterBlocks(q, wxPair, wy, k, &lo, &hi);
      } else {
        FilterPairs(cur.above, cur.below, wxPair, wy, k, &lo, &hi);
      }
    }
    if constexpr (kModulate) {
      ModulateScaled(&lo, &hi, scale16, kKeep ? keep : _mm256_setzero_si256());
    } else {
      lo = _mm256_or_si256(lo, alpha16);
      hi = _mm256_or_si256(hi, alpha16);
    }
    BYTE* const at = target + s->at;
    _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
    if constexpr (kTarget == FastTarget::kRgb565) {
      if (__builtin_expect(reinterpret_cast<intptr_t>(at) <= wholeUpTo, 1)) {
        // All eight pixels' bytes lie in the target: loaded whole, and stored whole with the
        // pixels past the step's live ones written back as they were loaded.
        // (Loaded into both halves at once, as Widen565Step takes them.)
        const __m256i both =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        [[maybe_unused]] const __m128i pixels = _mm256_castsi256_si128(both);
        __m256i dlo = _mm256_setzero_si256(), dhi = dlo;
        if constexpr (kReads) Widen565Step(both, &dlo, &dhi, fields565);
        if constexpr (kMode == FastBlend::kAlpha) {
          // Narrowed from the blend's lanes before the division's last shift, which with the
          // kept bits' mask the fields' own shifts take over. The pixels past the step's live
          // ones are blended at alpha 0, which narrows them back to the pixels loaded.
          const LiveSpread& spread = *reinterpret_cast<const LiveSpread*>(spreads + s->spread);
          __m256i blo, bhi;
          AlphaOverHalvesHigh(lo, hi, dlo, dhi, shade, &blo, &bhi,
                              _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.lo)),
                              _mm256_load_si256(reinterpret_cast<const __m256i*>(spread.hi)));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(at), Narrow565x8High(blo, bhi, shifts565));
        } else {
          const __m128i out =
              Narrow565x8Half(BlendOverHalves<kMode>(lo, hi, dlo, dhi, shade), kept565);
          // A step's live count (at most a row's two spans, far inside a 16-bit lane) is
          // compared as it stands, its low half broadcast from memory.
          static_assert(2 * kChunk <= INT16_MAX);
          int16_t live;
          std::memcpy(&live, &s->live, sizeof live);
          const __m128i used = _mm_cmpgt_epi16(_mm_set1_epi16(live), lanes565);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_blendv_epi8(pixels, out, used));
        }
      } else {
        Draw565Apart<kMode>(at, std::min(s->live, 8), lo, hi, shade, kept565, fields565);
      }
    } else {
      const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(s->live), lanes);
      __m256i r;
      if constexpr (kMode == FastBlend::kReplace)
        r = _mm256_packus_epi16(lo, hi);
      else
        r = BlendHalves(kMode, lo, hi,
                        _mm256_maskload_epi32(reinterpret_cast<const int*>(at), used), shade);
      // An X8R8G8B8 target stores its pixels opaque.
      if constexpr (kTarget == FastTarget::kXrgb)
        r = _mm256_or_si256(r, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
      _mm256_maskstore_epi32(reinterpret_cast<int*>(at), used, r);
    }
  };
  constexpr int kAhead = 8;  // steps between a prefetch of the target and the step it serves
  const TurnStep* s = from;
  const TurnTexels* t = texels;
  // The last kAhead steps have none ahead: each prefetches its own target instead.
  const TurnStep* const last = to - std::min<ptrdiff_t>(to - from, kAhead);
  if (from == to) return;
  Pairs a, b;
  fetch(t, &a);
  // Two steps a turn, their texels in a and b by turns, so that no registers are copied.
  for (; s + 1 < last; s += 2, t += 2) {
    step(s, t, target + s[kAhead].at, t + 1, a, &b);
    step(s + 1, t + 1, target + s[kAhead + 1].at, t + 2, b, &a);
  }
  // The last step has no next one: it loads its own texels again.
  for (; s < to; ++s, ++t) {
    step(s, t, target + (s < last ? s[kAhead].at : s->at), t + (s + 1 < to), a, &b);
    a = b;
  }
}

// The drawing of steps that the quad's shading takes.
using DrawFn = void (*)(const SamplerTexture&, const TriLanes*, const StepShade&, BYTE*,
                        const TurnStep*, const TurnStep*, const TurnTexels*, const BYTE*, int32_t);
template <FastBlend kMode, FastTarget kTarget, bool kBlocks>
__attribute__((target("avx2"))) DrawFn DrawFor(const StepShade& m) {
  if (!m.on) return &DrawSteps<kMode, kTarget, false, false, kBlocks>;
  return _mm256_testz_si256(m.keep, m.keep) ? &DrawSteps<kMode, kTarget, true, false, kBlocks>
                                            : &DrawSteps<kMode, kTarget, true, true, kBlocks>;
}

// A row's steps from its first (positions `pos`, the other fields `rest`): up to `end` (at least
// one, rounded up to a pair: the one past an odd count is written for nothing, the next row's
// steps take its slot). Step j + 1 is step j moved on by eight pixels: its target by 8 pixels'
// bytes, its live and split by -8 (its spread by eight spreads), its lanes' positions by the step
// of eight pixels of its walks (8 du, 8 dv of the first walk, then of the second; walks a, b:
// those of primitives a and b).
class RowSteps {
 public:
  __attribute__((target("avx2"))) RowSteps(const QuadRows& q, int bytes) {
    // Only R5G6B5 steps (two bytes a pixel) read their spread.
    const int spreadStep = bytes == 2 ? -8 * kSpreadBytes : 0;
    restStep_ = _mm256_setr_epi32(8 * bytes, -8, -8, spreadStep, 0, 0, 0, 0);
    restStep2_ = _mm256_add_epi32(restStep_, restStep_);
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        walks_[a][b] = _mm256_setr_epi64x(8 * q.turned[a].du, 8 * q.turned[a].dv,
                                          8 * q.turned[b].du, 8 * q.turned[b].dv);
        walks2_[a][b] = _mm256_add_epi64(walks_[a][b], walks_[a][b]);
      }
  }
  __attribute__((target("avx2"), always_inline)) void Write(TurnStep* to, const TurnStep* end,
                                                            __m256i pos, __m256i rest, int a,
                                                            int b) const {
    const __m256i walks2 = walks2_[a][b];
    __m256i pos1 = _mm256_add_epi64(pos, walks_[a][b]);
    __m256i rest1 = _mm256_add_epi32(rest, restStep_);
    // The first pair stored before the loop, which moves the steps on before it stores them: the
    // row's last pair is not moved on for nothing (most rows take one pair or two).
    const auto store = [&]() __attribute__((target("avx2"), always_inline)) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(to[0].pos), pos);
      _mm256_store_si256(reinterpret_cast<__m256i*>(&to[0].at), rest);
      _mm256_store_si256(reinterpret_cast<__m256i*>(to[1].pos), pos1);
      _mm256_store_si256(reinterpret_cast<__m256i*>(&to[1].at), rest1);
      to += 2;
    };
    store();
    while (to < end) {
      pos = _mm256_add_epi64(pos, walks2);
      rest = _mm256_add_epi32(rest, restStep2_);
      pos1 = _mm256_add_epi64(pos1, walks2);
      rest1 = _mm256_add_epi32(rest1, restStep2_);
      store();
    }
  }

 private:
  __m256i restStep_, restStep2_;
  __m256i walks_[2][2], walks2_[2][2];
};

template <FastBlend kMode, FastTarget kTarget>
struct QuadStepsOf {
  // Flattened: the rows' spans and walks inlined into the rows pass.
  __attribute__((target("avx2"), flatten)) static void Run(const Pipeline& p, QuadRows& q) {
    const SamplerTexture tex(p);
    // MakeTurnedConstants' lanes, made in registers.
    const Modulation& c = q.turned[0].m;
    StepShade m;
    m.on = c.on;
    m.scale16 = ModulateScaleLanes(c.k);
    m.alpha16 = tex.alpha16;
    m.keep = _mm256_or_si256(PixelLanes16(~c.texMask), tex.alpha16);
    m.lanes =
        ShadeLanes{_mm256_set1_epi16(0x7f), _mm256_set1_epi16(0xff), _mm256_set1_epi16(-32639)};
    m.kept565 = _mm256_set1_epi32(kKept565);
    m.fields565 = Widen565Fields();
    TriLanes tri[2], halfOn[2];
    const __m256i half = _mm256_set1_epi64x(kHalfWeight);
    for (int k = 0; k < 2; ++k) {
      PixelSteps(q.turned[k].du, &tri[k].uA, &tri[k].uB);
      PixelSteps(q.turned[k].dv, &tri[k].vA, &tri[k].vB);
      halfOn[k] = TriLanes{_mm256_add_epi64(tri[k].uA, half), _mm256_add_epi64(tri[k].uB, half),
                           _mm256_add_epi64(tri[k].vA, half), _mm256_add_epi64(tri[k].vB, half)};
    }
    std::vector<TurnStep>& steps = gLists.steps;
    std::vector<TurnTexels>& texels = gLists.texels;
    BYTE* const target = p.target.bits;
    // A pixel's bytes, as the target's format has them: the rows' offsets by a shift.
    constexpr int bytes = kTarget == FastTarget::kRgb565 ? 2 : 4;
    // R5G6B5: the last step offset whose 16 bytes all lie in the target's rows, up to the end of
    // the row farthest on in memory (the last one, or the first where the pitch is negative).
    int32_t lastWhole = 0;
    if constexpr (kTarget == FastTarget::kRgb565) {
      const int64_t farthest = std::max<int64_t>(0, int64_t{p.target.height - 1} * p.target.pitch);
      lastWhole = static_cast<int32_t>(farthest + int64_t{p.target.width} * bytes - 16);
    }
    // Where the next row's steps go: the steps from steps.data() on are those not yet drawn.
    TurnStep* next = nullptr;
    const auto flush = [&]() __attribute__((target("avx2"))) {
      const size_t count = static_cast<size_t>(next - steps.data());
      if (count == 0) return;
      if (texels.size() < count) texels.resize(count);
      // A texture this draw writes is read from its texels, as they stand at each step. The
      // pixels told to the blocks are those of every step slot, the unused ones too.
      const BYTE* const blocks = tex.t->blocks == nullptr || tex.t->bits == target
                                     ? nullptr
                                     : tex.t->blocks->For(*tex.t, static_cast<int64_t>(count) * 8);
      kIndexSteps[blocks != nullptr][tex.wrapU][tex.wrapV](tex, halfOn, steps.data(),
                                                           steps.data() + count, texels.data());
      const auto draw =
          blocks != nullptr ? DrawFor<kMode, kTarget, true>(m) : DrawFor<kMode, kTarget, false>(m);
      draw(tex, tri, m, target, steps.data(), steps.data() + count, texels.data(), blocks,
           lastWhole);
      next = steps.data();
    };
    // Each row's steps as its spans come, its own slots only (a loop kept at the widest row's
    // length would write that row's slots in every row after it, for nothing). A row's spans
    // take 2 kChunk pixels at most, 2 kChunk / 8 slots.
    constexpr int kMostSlots = 2 * kChunk / 8;
    const size_t rowCount = static_cast<size_t>(q.y1 - q.y0 + 1);
    const size_t need = 2 * rowCount * kMostSlots;
    if (steps.size() < need) steps.resize(need);
    next = steps.data();
    const RowSteps rowSteps(q, bytes);
    // A row's first step (positions pos, the other fields rest) on walks a, b and its later ones,
    // (live + 7) / 8 in all.
    const auto write = [&](__m256i pos, __m256i rest, int a, int b, int live)
        __attribute__((target("avx2"), always_inline)) {
      const ptrdiff_t own =
          static_cast<ptrdiff_t>(static_cast<uint32_t>(live + 7) & ~7u) * (sizeof(TurnStep) / 8);
      char* const at = reinterpret_cast<char*>(next);
      rowSteps.Write(next, reinterpret_cast<const TurnStep*>(at + own), pos, rest, a, b);
      next = reinterpret_cast<TurnStep*>(at + own);
    };
    // Each primitive's (0, 0, du, dv) and the same with the low halves zeroed: the second walk's
    // start moved back to the row's first pixel by 32-bit multiplies exact modulo 2^64, n1 times
    // the low half whole and, in place, n1 times the high half modulo 2^32.
    __m256i walkStep[2], walkStepHigh[2];
    for (int k = 0; k < 2; ++k) {
      walkStep[k] = _mm256_setr_epi64x(0, 0, q.turned[k].du, q.turned[k].dv);
      walkStepHigh[k] = _mm256_and_si256(walkStep[k], _mm256_set1_epi64x(~int64_t{0xffffffff}));
    }
    // The fields of a row's first step that depend only on its walks, as they are added to its
    // target, count and split: the spans of primitive 0 or 1 alone (split 8 past the count),
    // then two spans met, primitive 0's first or 1's.
    constexpr int kLanes = sizeof(TriLanes);
    const __m256i kinds[4] = {_mm256_setr_epi32(0, 0, 8, 0, 0, 0, 0, 0),
                              _mm256_setr_epi32(0, 0, 8, 0, kLanes, 0, kLanes, 0),
                              _mm256_setr_epi32(0, 0, 0, 0, 0, 0, kLanes, 0),
                              _mm256_setr_epi32(0, 0, 0, 0, kLanes, 0, 0, 0)};
    const auto rest = [&](int kind, int32_t at, int n, int n1)
        __attribute__((target("avx2"), always_inline)) {
      const int spread = kTarget == FastTarget::kRgb565 ? n * kSpreadBytes : 0;
      return _mm256_add_epi32(kinds[kind],
                              _mm256_castsi128_si256(_mm_setr_epi32(at, n, n1, spread)));
    };
    // The same fields of a joined row made from the registers its kind is tested with (bounds:
    // -x0, -x0', x1, x1', sums: n0, n1, x1 - x0', x1' - x0): its first column -bounds[first], its
    // count x1' - x0 or x1 - x0' (the other is 0 where the spans meet), n[first], the count's
    // spread, picked by one permute and scaled by one multiply.
    const __m256i joinedScale = _mm256_setr_epi32(
        -bytes, 1, 1, kTarget == FastTarget::kRgb565 ? kSpreadBytes : 0, 0, 0, 0, 0);
    const auto joinedRest = [&](int first, __m256i bounds, __m256i sums, int32_t row)
        __attribute__((target("avx2"), always_inline)) {
      const __m256i both = _mm256_blend_epi32(bounds, sums, 0xf0);
      const __m256i order = first == 0 ? _mm256_setr_epi32(0, 7, 4, 7, 0, 0, 0, 0)
                                       : _mm256_setr_epi32(1, 6, 5, 6, 0, 0, 0, 0);
      const __m256i fields =
          _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(both, order), joinedScale);
      return _mm256_add_epi32(_mm256_add_epi32(kinds[2 + first], fields),
                              _mm256_zextsi128_si256(_mm_cvtsi32_si128(row)));
    };
    QuadSpansAvx2 spans(q, true);
    const QuadOrigins origins(p, q);
    // A row's steps at its byte offset `row` in the target, from its walks' starts (u, v of
    // primitive 0's walk, then of primitive 1's) at columns x0[k], with n[k] pixels of primitive
    // k's span (0 where it has none). Span k alone on its walk: its steps take no pixel from the
    // second walk (split is 8 past its last pixel), whose positions are then left as they come.
    const auto single = [&](int k, __m256i starts, int32_t row, int x0, int n)
        __attribute__((target("avx2"), always_inline)) {
      write(k == 0 ? starts : _mm256_permute4x64_epi64(starts, 0x4e),
            rest(k, row + x0 * bytes, n, n), k, k, n);
    };
    // The two spans meet, primitive `first`'s first (its first step's other fields `restOf`,
    // `live` pixels in all, n[first] of them in the low half of each 64-bit lane of n1): one row,
    // each pixel on its own primitive's walk, the second's lane 0 at b.u - n1 b.du.
    const auto joined = [&](int first, __m256i starts, __m256i restOf, int live, __m256i n1)
        __attribute__((target("avx2"), always_inline)) {
      const int second = 1 - first;
      const __m256i back = _mm256_add_epi64(_mm256_mul_epu32(n1, walkStep[second]),
                                            _mm256_mullo_epi32(n1, walkStepHigh[second]));
      write(_mm256_sub_epi64(first == 0 ? starts : _mm256_permute4x64_epi64(starts, 0x4e), back),
            restOf, first, second, live);
    };
    // A row with a span past kChunk: the span routine draws it, after the steps of the rows before
    // it. (Each primitive by name, not in a loop: the spans stay in registers.)
    const auto longRow = [&](int y, __m256i starts, int32_t row, const int x0[2], const int n[2])
        __attribute__((target("avx2"), always_inline)) {
      const auto spanOf = [&](int k) __attribute__((target("avx2"), always_inline)) {
        if (n[k] == 0) return;
        if (n[k] <= kChunk) {
          single(k, starts, row, x0[k], n[k]);
        } else {
          flush();
          p.span(p, q.in[k], y, x0[k], x0[k] + n[k]);
        }
      };
      spanOf(0);
      spanOf(1);
    };
    // The rows [from, to), each by rowOf(y, row, yLanes): y, its byte offset in the target and y
    // as a double in every lane, carried along.
    const auto walkRows = [&](int from, int to, const auto& rowOf)
        __attribute__((target("avx2"), always_inline)) {
      __m256d yLanes = _mm256_set1_pd(from);
      int32_t row = from * p.target.pitch;
      const int32_t pitch = p.target.pitch;
      for (int y = from; y < to;
           ++y, yLanes = _mm256_add_pd(yLanes, _mm256_set1_pd(1.0)), row += pitch)
        rowOf(y, row, yLanes);
    };
    // A row from its spans [x0[k], x1[k]) (on[k]: primitive k has one) and its walks' starts
    // from columns x0 (MinusX).
    const auto spansRow = [&](int y, int32_t row, __m256d yLanes, const int sx0[2],
                              const int sx1[2], const bool on[2], __m128i minusX)
        __attribute__((target("avx2"), always_inline)) {
      const int n[2] = {on[0] ? sx1[0] - sx0[0] : 0, on[1] ? sx1[1] - sx0[1] : 0};
      const __m256i starts = origins.Starts(yLanes, minusX);
      if (__builtin_expect(n[0] > kChunk || n[1] > kChunk, 0)) {
        longRow(y, starts, row, sx0, n);
        return;
      }
      const bool both = n[0] > 0 && n[1] > 0;
      const int live = n[0] + n[1];
      if (both && sx0[0] + n[0] == sx0[1]) {
        joined(0, starts, rest(2, row + sx0[0] * bytes, live, n[0]), live, _mm256_set1_epi32(n[0]));
      } else if (both && sx0[1] + n[1] == sx0[0]) {
        joined(1, starts, rest(3, row + sx0[1] * bytes, live, n[1]), live, _mm256_set1_epi32(n[1]));
      } else {
        // Each span on its own, the first primitive's first. A quad's rows with one span come
        // in runs (above and below the other primitive's), so these tests are foreseen.
        if (n[0] > 0) single(0, starts, row, sx0[0], n[0]);
        if (n[1] > 0) single(1, starts, row, sx0[1], n[1]);
      }
    };
    // A quad with an edge along the rows, or edges past 32 bits, takes its spans from a call
    // each row; apart from it, the loop calls nothing and keeps the edges' lanes in a register
    // from row to row.
    if (!spans.narrow()) {
      walkRows(
          q.y0, q.y1 + 1,
          [&](int y, int32_t row, __m256d yLanes) __attribute__((target("avx2"), always_inline)) {
            // Columns of a primitive without a span are 0: Row leaves them as they come.
            int sx0[2] = {0, 0}, sx1[2];
            bool on[2];
            spans.Row(y, sx0, sx1, on);
            spansRow(y, row, yLanes, sx0, sx1, on, QuadOrigins::MinusX(sx0));
          });
    } else {
      // The rows cut where either primitive's rows start or end: between two cuts each row is
      // within the same primitives' rows, so that its loop tests only their spans.
      QuadSpansAvx2::Edges32 edges = spans.edges32();
      int breaks[4];
      spans.Breaks(breaks);
      int cuts[6] = {q.y0};
      int cutCount = 1;
      for (const int b : breaks) {
        if (b <= q.y0 || b > q.y1) continue;
        int i = cutCount++;
        for (; cuts[i - 1] > b; --i) cuts[i] = cuts[i - 1];
        cuts[i] = b;
      }
      cuts[cutCount++] = q.y1 + 1;
      for (int i = 0; i + 1 < cutCount; ++i) {
        const int from = cuts[i], to = cuts[i + 1];
        // The edges stepped in a copy of their own, kept in registers through the loop. Within
        // both primitives' rows, a row's kind comes from one mask of its bounds' tests.
        const auto within = [&](auto in0, auto in1) __attribute__((target("avx2"), always_inline)) {
          QuadSpansAvx2::Edges32 e = edges;
          constexpr bool kIn0 = decltype(in0)::value, kIn1 = decltype(in1)::value;
          if constexpr (!kIn0 || !kIn1) {
            // The rows of one primitive (or none): its span taken out whole.
            walkRows(
                from, to,
                [&](int y, int32_t row,
                    __m256d yLanes) __attribute__((target("avx2"), always_inline)) {
                  const __m128i bounds = _mm256_castsi256_si128(QuadSpansAvx2::Bounds32(e));
                  const int sx0[2] = {-_mm_cvtsi128_si32(bounds), -_mm_extract_epi32(bounds, 1)};
                  const int sx1[2] = {_mm_extract_epi32(bounds, 2), _mm_extract_epi32(bounds, 3)};
                  const bool on[2] = {kIn0 && sx0[0] < sx1[0], kIn1 && sx0[1] < sx1[1]};
                  spansRow(y, row, yLanes, sx0, sx1, on, _mm_unpacklo_epi32(bounds, bounds));
                });
            edges = e;
            return;
          }
          walkRows(
              from, to,
              [&](int y, int32_t row, __m256d yLanes)
                  __attribute__((target("avx2"), always_inline)) {
                    // -x0, -x0', x1, x1' (primitive 0's span [x0, x1), 1's [x0', x1')) and
                    // x1, x1', -x0', -x0 (in both halves): their sums are the counts n0, n1 and,
                    // zero where the spans meet, x1 - x0' and x1' - x0.
                    const __m256i bounds = QuadSpansAvx2::Bounds32(e);
                    const __m256i turned = _mm256_shuffle_epi32(bounds, _MM_SHUFFLE(0, 1, 3, 2));
                    const __m256i sums = _mm256_add_epi32(bounds, turned);
                    // Bits 0, 1: primitive 0's, 1's span is not empty; 2, 3: x1 - x0', x1' - x0
                    // are not negative; 4, 5: primitive 0's, 1's span is past kChunk; 6, 7: x1 -
                    // x0', x1' - x0 are positive. The two differences sum to n0 + n1: of two spans
                    // not empty, where one is 0 the other is positive. So 0's span ends where 1's
                    // starts where bits 0 to 3 and 7 are set and 6 is not, 1's ends where 0's
                    // starts where bits 0 to 3 and 6 are set and 7 is not.
                    const __m256i tests = _mm256_cmpgt_epi32(
                        sums, _mm256_setr_epi32(0, 0, -1, -1, kChunk, kChunk, 0, 0));
                    const __m128i low = _mm256_castsi256_si128(bounds);
                    const __m256i starts = origins.Starts(yLanes, _mm_unpacklo_epi32(low, low));
                    const __m128i counts = _mm256_castsi256_si128(sums);
                    const int n[2] = {_mm_cvtsi128_si32(counts), _mm_extract_epi32(counts, 1)};
                    const int x0[2] = {-_mm_cvtsi128_si32(low), -_mm_extract_epi32(low, 1)};
                    // Two spans that meet make one row (the tests of a quad's rows foreseen: its
                    // rows of both spans meet the one way); a span past kChunk makes the row the
                    // span routine's. A joined row's fields come from bounds and sums as they
                    // stand, its count from the difference that is not 0.
                    constexpr int kMeet0 = 0x8f, kMeet1 = 0x4f, kLong = 0x30;
                    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(tests));
                    if (mask == kMeet0) {
                      joined(0, starts, joinedRest(0, bounds, sums, row),
                             _mm256_extract_epi32(sums, 3), _mm256_shuffle_epi32(sums, 0x00));
                    } else if (mask == kMeet1) {
                      joined(1, starts, joinedRest(1, bounds, sums, row),
                             _mm256_extract_epi32(sums, 2), _mm256_shuffle_epi32(sums, 0x55));
                    } else if (__builtin_expect((mask & kLong) == 0, 1)) {
                      if (mask & 1) single(0, starts, row, x0[0], n[0]);
                      if (mask & 2) single(1, starts, row, x0[1], n[1]);
                    } else {
                      const int kept[2] = {n[0] > 0 ? n[0] : 0, n[1] > 0 ? n[1] : 0};
                      longRow(y, starts, row, x0, kept);
                    }
                  });
          edges = e;
        };
        using In = std::true_type;
        using Out = std::false_type;
        switch (static_cast<int>(spans.Within(0, from)) | static_cast<int>(spans.Within(1, from))
                                                              << 1) {
          case 0: within(Out{}, Out{}); break;
          case 1: within(In{}, Out{}); break;
          case 2: within(Out{}, In{}); break;
          default: within(In{}, In{}); break;
        }
      }
    }
    flush();
  }
};

}  // namespace

uint64_t TurnedQuadStepsDrawn() { return gStepQuads; }

bool DrawQuadStepsAvx2(const Pipeline& p, QuadRows& q) {
  // joins: both primitives have rows, are filtered and take the same constant; near: every
  // row's walk starts without StartWalk's tests, by QuadOrigins::Starts' truncation.
  if (!q.joins || !q.turned[0].near || !q.turned[1].near) return false;
  const Texture& t = p.stages[0].texture;
  if (t.width < 2 || t.height < 2) return false;
  // Steps address the target by 32-bit offsets.
  if (static_cast<int64_t>(std::abs(p.target.pitch)) * p.target.height >= INT_MAX) return false;
  const auto run = RunFor<QuadStepsOf>(p.fast.target, p.fast.blend);
  if (run == nullptr) return false;
  run(p, q);
  ++gStepQuads;
  return true;
}

}  // namespace d3d8raster::detail
