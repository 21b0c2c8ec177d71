// Rows of primitives other than axis-aligned rectangles drawn in one pass with AVX2: eight
// texels sampled along the row, times the stage constant, blended with the target and stored,
// all in registers. The same integers as fetching the row (FetchAlongRow) and shading it
// (ShadeRow), so the pixels are the same.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/d3d8/span_avx2.h"

namespace d3d8raster::detail {
namespace {

// Eight target pixels as 0xAARRGGBB, and eight stored back.
template <bool k565>
__attribute__((target("avx2"), always_inline)) inline __m256i LoadEight(const BYTE* at) {
  if constexpr (k565)
    return Widen565x8Avx2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
  else
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
// An X8R8G8B8 target stores its pixels opaque: the colour channels of a planned blend never
// read the target's top byte, so only the store differs from A8R8G8B8.
template <FastTarget kTarget>
__attribute__((target("avx2"), always_inline)) inline __m256i Stored(__m256i c) {
  if constexpr (kTarget == FastTarget::kXrgb)
    return _mm256_or_si256(c, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
  else
    return c;
}
// kept565: Narrow565x8Avx2's mask (Constant8's).
template <FastTarget kTarget>
__attribute__((target("avx2"), always_inline)) inline void StoreEight(BYTE* at, __m256i c,
                                                                      __m256i kept565) {
  if constexpr (kTarget == FastTarget::kRgb565)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), Narrow565x8Half(c, kept565));
  else
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), Stored<kTarget>(c));
}
// TurnedConstants as registers, with the masks of the R5G6B5 conversions (Narrow565x8Avx2,
// Widen565Step): the rows read them where the quad made them instead of building them from
// immediates in every step.
struct Constant8 {
  bool on;
  __m256i k16, keep;
  ShadeLanes lanes;
  __m256i kept565, fields565;
  __attribute__((target("avx2"), always_inline)) explicit Constant8(const TurnedConstants& c)
      : on(c.on),
        k16(Lanes(c.k16)),
        keep(Lanes(c.keep)),
        lanes{Lanes(c.c127), Lanes(c.c255), Lanes(c.div)},
        kept565(_mm256_set1_epi32(kKept565)),
        fields565(Widen565Fields()) {}
  __attribute__((target("avx2"), always_inline)) static __m256i Lanes(const int16_t* v) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
  }
  // For a filtered sampler of tex (NextBare): the texel alpha kept too. A texel channel kept is
  // 255 before the multiply, as the alpha a texture without alpha gives its texels. Made once
  // for all the rows of the constant.
  __attribute__((target("avx2"), always_inline)) Constant8 WithAlpha(
      const SamplerTexture& tex) const {
    Constant8 c = *this;
    c.keep = _mm256_or_si256(keep, tex.alpha16);
    return c;
  }
};

// The next eight texels times the constant, as 16-bit lanes (FilterHalves' order), with
// ModulateHalf's integers. used: the lanes of pixels of the row (NextBare), here and below.
template <typename Samples>
__attribute__((target("avx2"), always_inline)) inline void NextModulated(
    Samples* samples, const Constant8& m, __m256i* lo, __m256i* hi,
    __m256i used = _mm256_set1_epi32(-1)) {
  // A filtered sampler leaves the texel alpha to be set here: with the lanes the constant
  // keeps (Constant8::WithAlpha), or on its own.
  samples->NextBare(lo, hi, used);
  if (m.on) {
    ModulateLanes(lo, hi, m.k16, m.keep, m.lanes);
  } else if constexpr (Samples::kBare) {
    *lo = _mm256_or_si256(*lo, samples->Alpha16());
    *hi = _mm256_or_si256(*hi, samples->Alpha16());
  }
}
// The next eight texels shaded over the target pixels d (0xAARRGGBB), kept as 16-bit lanes from
// the filter to the blend.
template <FastBlend kMode, typename Samples>
__attribute__((target("avx2"), always_inline)) inline __m256i ShadeEight(
    Samples* samples, const Constant8& m, __m256i d, __m256i used = _mm256_set1_epi32(-1)) {
  __m256i lo, hi;
  NextModulated(samples, m, &lo, &hi, used);
  if constexpr (kMode == FastBlend::kReplace)
    return _mm256_packus_epi16(lo, hi);
  else
    return BlendHalves(kMode, lo, hi, d, m.lanes);
}
// The same over R5G6B5 target pixels widened to 16-bit lanes (dlo, dhi); the result as bytes.
template <FastBlend kMode, typename Samples>
__attribute__((target("avx2"), always_inline)) inline __m256i ShadeOver(
    Samples* samples, const Constant8& m, __m256i dlo, __m256i dhi,
    __m256i used = _mm256_set1_epi32(-1)) {
  __m256i lo, hi;
  NextModulated(samples, m, &lo, &hi, used);
  return BlendOverHalves<kMode>(lo, hi, dlo, dhi, m.lanes);
}

// The next eight texels shaded over eight R5G6B5 target pixels held in a 128-bit register,
// widened straight to the blend's 16-bit lanes; the result as bytes (0xAARRGGBB pixels).
template <FastBlend kMode, typename Samples>
__attribute__((target("avx2"), always_inline)) inline __m256i ShadeOver565(
    Samples* samples, const Constant8& m, __m128i pixels, __m256i used = _mm256_set1_epi32(-1)) {
  __m256i dlo = _mm256_setzero_si256(), dhi = dlo;
  if constexpr (kMode != FastBlend::kReplace)
    Widen565Step(_mm256_broadcastsi128_si256(pixels), &dlo, &dhi, m.fields565);
  return ShadeOver<kMode>(samples, m, dlo, dhi, used);
}
// The next eight texels shaded over the eight target pixels at `at`, as bytes.
template <FastBlend kMode, FastTarget kTarget, typename Samples>
__attribute__((target("avx2"), always_inline)) inline __m256i ShadeAt(Samples* samples,
                                                                      const Constant8& m,
                                                                      const BYTE* at) {
  if constexpr (kTarget == FastTarget::kRgb565)
    return ShadeOver565<kMode>(samples, m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
  else if constexpr (kMode == FastBlend::kReplace)
    return ShadeEight<kMode>(samples, m, _mm256_setzero_si256());
  else
    return ShadeEight<kMode>(samples, m, LoadEight<false>(at));
}

// A row of fewer than eight pixels: one step whose target pixels are read and written alone.
template <FastBlend kMode, FastTarget kTarget, typename Samples>
__attribute__((target("avx2"), always_inline)) inline void ShortRow(Samples* samples,
                                                                    const Constant8& m, BYTE* row,
                                                                    int n) {
  constexpr bool k565 = kTarget == FastTarget::kRgb565;
  __m256i d = _mm256_setzero_si256();
  alignas(32) BYTE buffer[32];
  const __m256i used =
      _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  if constexpr (k565) {
    const __m128i pixels = kMode != FastBlend::kReplace ? LoadFew565(row, n) : _mm_setzero_si128();
    _mm_store_si128(reinterpret_cast<__m128i*>(buffer),
                    Narrow565x8Half(ShadeOver565<kMode>(samples, m, pixels, used), m.kept565));
    CopyPixels565(row, buffer, n);
  } else {
    if constexpr (kMode != FastBlend::kReplace)
      d = _mm256_maskload_epi32(reinterpret_cast<const int*>(row), used);
    _mm256_store_si256(reinterpret_cast<__m256i*>(buffer),
                       Stored<kTarget>(ShadeEight<kMode>(samples, m, d, used)));
    CopyPixels(row, buffer, n);
  }
}

// For a last step of 8 - k pixels (0 < k < 8), the byte shuffle that moves the eight R5G6B5
// pixels ending the row to that step's lanes: pixel e = min(j + k, 7) into lane j, as its
// bytes 2 e and 2 e + 1.
struct EndingLanes {
  alignas(16) int8_t bytes[8][16];
};
constexpr EndingLanes MakeEndingLanes() {
  EndingLanes t{};
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) {
      const int e = std::min(j + k, 7);
      t.bytes[k][2 * j] = static_cast<int8_t>(2 * e);
      t.bytes[k][2 * j + 1] = static_cast<int8_t>(2 * e + 1);
    }
  return t;
}
constexpr EndingLanes kEndingLanes = MakeEndingLanes();
// The same step's 32-bit lane indices and masks, for each k: lane j of the last step is pixel
// last + j, lane j of the eight pixels ending the row pixel n - 8 + j.
struct LastStepLanes {
  alignas(32) int32_t used[8][8];    // j < 8 - k: the lanes of the row's pixels
  alignas(32) int32_t ending[8][8];  // min(j + k, 7): the ending's pixel in lane j of the step
  alignas(32) int32_t moved[8][8];   // max(j - k, 0): the step's lane in pixel j of the ending
  alignas(32) int32_t shared[8][8];  // (j + 8 - k) & 7: the step before's lane in pixel j
  alignas(32) int32_t before[8][8];  // j < k: the pixels of the ending the step before holds
};
constexpr LastStepLanes MakeLastStepLanes() {
  LastStepLanes t{};
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) {
      t.used[k][j] = j < 8 - k ? -1 : 0;
      t.ending[k][j] = std::min(j + k, 7);
      t.moved[k][j] = std::max(j - k, 0);
      t.shared[k][j] = (j + 8 - k) & 7;
      t.before[k][j] = j < k ? -1 : 0;
    }
  return t;
}
constexpr LastStepLanes kLastStepLanes = MakeLastStepLanes();
__attribute__((target("avx2"), always_inline)) inline __m256i LastStepLanesOf(
    const int32_t (&lanes)[8][8], int k) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[k]));
}

// Rows of eight pixels or more take whole steps; a partial last step of `rest` pixels is drawn as
// the eight pixels ending the row. Its target pixels are read before the step ahead of it is
// stored (a load across a pending store would wait for it), and the pixels it shares with that
// step take that step's results.
template <FastBlend kMode, FastTarget kTarget, typename Samples>
__attribute__((target("avx2"), always_inline)) inline void SampledRow(Samples* samples,
                                                                      const Constant8& m, BYTE* row,
                                                                      int n) {
  constexpr bool k565 = kTarget == FastTarget::kRgb565;
  constexpr int kBytes = k565 ? 2 : 4;
  constexpr bool kReads = kMode != FastBlend::kReplace;
  const int last = (n - 1) & ~7;  // the last step, whole or not
  const __m256i zero = _mm256_setzero_si256();
  // Whole steps: all of them where the last is whole, else those before the last two.
  const bool whole = (n & 7) == 0;
  const int ahead = whole ? n : last - 8;
  BYTE* at = row;
  for (BYTE* const stop = row + kBytes * ahead; at != stop; at += 8 * kBytes)
    StoreEight<kTarget>(at, ShadeAt<kMode, kTarget>(samples, m, at), m.kept565);
  if (whole) return;
  // at: the step before a partial last one.
  const int rest = n - last, k = 8 - rest;
  BYTE* end = row + kBytes * (n - 8);
  // The step's lanes (kLastStepLanes), from a table instead of built from k in every row.
  const __m256i used = LastStepLanesOf(kLastStepLanes.used, k);
  __m256i r, t;
  if constexpr (k565) {
    __m128i before = _mm_setzero_si128(), ending = before;
    if constexpr (kReads) {
      before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      // The ending's 16-bit pixels moved to the lanes of the last step (kEndingLanes).
      ending =
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(kEndingLanes.bytes[k])));
    }
    r = ShadeOver565<kMode>(samples, m, before);
    StoreEight<kTarget>(at, r, m.kept565);
    t = ShadeOver565<kMode>(samples, m, ending, used);
  } else {
    const __m256i before = kReads ? LoadEight<k565>(at) : zero;
    const __m256i ending = kReads ? LoadEight<k565>(end) : zero;
    r = ShadeEight<kMode>(samples, m, before);
    StoreEight<kTarget>(at, r, m.kept565);
    const __m256i d =
        _mm256_permutevar8x32_epi32(ending, LastStepLanesOf(kLastStepLanes.ending, k));
    t = ShadeEight<kMode>(samples, m, d, used);
  }
  const __m256i moved = _mm256_permutevar8x32_epi32(t, LastStepLanesOf(kLastStepLanes.moved, k));
  const __m256i shared = _mm256_permutevar8x32_epi32(r, LastStepLanesOf(kLastStepLanes.shared, k));
  StoreEight<kTarget>(
      end, _mm256_blendv_epi8(moved, shared, LastStepLanesOf(kLastStepLanes.before, k)), m.kept565);
}

BYTE* RowAt(const Pipeline& p, int y, int x) {
  return p.target.bits + static_cast<ptrdiff_t>(y) * p.target.pitch +
         static_cast<ptrdiff_t>(x) * p.bytesPerPixel;
}

// The rows of each sampler, one routine each for all the rows that take it (kShort: those of
// fewer than eight pixels). The texture's and the constant's registers are read where the
// caller made them: the steps take most of them as operands from memory anyway, and the copy a
// row of both would take costs more than the loads it spares (some 40 instructions a row).
template <FastBlend kMode, FastTarget kTarget, typename Samples, bool kShort>
__attribute__((target("avx2"), always_inline)) inline void RowOf(Samples* samples,
                                                                 const Constant8& m, BYTE* row,
                                                                 int n) {
  if constexpr (kShort)
    ShortRow<kMode, kTarget>(samples, m, row, n);
  else
    SampledRow<kMode, kTarget>(samples, m, row, n);
}
template <FastBlend kMode, FastTarget kTarget, bool kShort>
__attribute__((target("avx2"), noinline)) void LinearRow(const SamplerTexture& tex,
                                                         const RowStart& s, const WalkLanes& lanes,
                                                         const Constant8& m, BYTE* row, int n) {
  RowSampler8<true> samples(tex, s, lanes);
  RowOf<kMode, kTarget, decltype(samples), kShort>(&samples, m, row, n);
}
template <FastBlend kMode, FastTarget kTarget, bool kShort>
__attribute__((target("avx2"), noinline)) void PointRow(const Pipeline& p, const RowStart& s,
                                                        const Constant8& m, int x, BYTE* row,
                                                        int n) {
  RowSampler8<false> samples(p, s, x, n);
  RowOf<kMode, kTarget, decltype(samples), kShort>(&samples, m, row, n);
}
// Two filtered spans side by side, the second starting at pixel n1 (see RowSampler8's kPair).
template <FastBlend kMode, FastTarget kTarget, bool kShort>
__attribute__((target("avx2"), noinline)) void PairRow(const SamplerTexture& tex,
                                                       const RowStart& sa, const WalkLanes& la,
                                                       const RowStart& sb, const WalkLanes& lb,
                                                       int n1, const Constant8& m, BYTE* row,
                                                       int n) {
  RowSampler8<true, true> samples(tex, sa, la, sb, lb, n1);
  RowOf<kMode, kTarget, decltype(samples), kShort>(&samples, m, row, n);
}

// ShadeAlongRow's rows.
template <FastBlend kMode, FastTarget kTarget>
struct AlongRow {
  __attribute__((target("avx2"))) static void Run(const Pipeline& p, const RowStart& s,
                                                  const TurnedConstants& c, int y, int x, int n) {
    if (s.linear) {
      WalkLanes lanes;
      MakeWalkLanes(s.walk.du, s.walk.dv, &lanes);
      const SamplerTexture tex(p);
      const Constant8 m = Constant8(c).WithAlpha(tex);
      if (n < 8)
        LinearRow<kMode, kTarget, true>(tex, s, lanes, m, RowAt(p, y, x), n);
      else
        LinearRow<kMode, kTarget, false>(tex, s, lanes, m, RowAt(p, y, x), n);
    } else if (n < 8) {
      PointRow<kMode, kTarget, true>(p, s, Constant8(c), x, RowAt(p, y, x), n);
    } else {
      PointRow<kMode, kTarget, false>(p, s, Constant8(c), x, RowAt(p, y, x), n);
    }
  }
};

// The rows of a turned quad, the constants of its primitives in registers (or on the stack)
// for all of them.
template <FastBlend kMode, FastTarget kTarget>
struct QuadRowsOf {
  // Flattened: the walk and the row routines inlined into one body.
  __attribute__((target("avx2"), flatten)) static void Run(const Pipeline& p, QuadRows& q) {
    // The filtered rows' texel alpha kept by the constants (WithAlpha): kept by the point rows'
    // too, whose texels have it already.
    const SamplerTexture tex(p);
    // A primitive without rows has no constants made (ForRows) and none of its rows is drawn:
    // its place takes the other's.
    const TurnedConstants& k0 = q.turned[q.has[0] ? 0 : 1].k;
    const TurnedConstants& k1 = q.turned[q.has[1] ? 1 : 0].k;
    const Constant8 m[2] = {Constant8(k0).WithAlpha(tex), Constant8(k1).WithAlpha(tex)};
    struct Draw {
      const Pipeline& p;
      const QuadRows& q;
      const Constant8* m;
      const QuadOrigins& origins;
      const SamplerTexture& tex;
      // The walks of both primitives from the starts of their spans. Where one has no span on
      // the row, its walk, not used, is taken at the other's start: its own start is then any
      // column, even one far outside the quad.
      struct Ahead {
        RowWalk walk[2];
      };
      __attribute__((target("avx2"))) void Ready(int y, const int x0[2], const bool on[2],
                                                 Ahead* ahead) const {
        if (!origins.on() || !(on[0] || on[1])) return;
        const int at[2] = {on[0] ? x0[0] : x0[1], on[1] ? x0[1] : x0[0]};
        RowWalk* const walk[2] = {&ahead->walk[0], &ahead->walk[1]};
        origins.Walks(y, at, walk);
      }
      __attribute__((target("avx2"))) bool One(int k, int y, int x, int n,
                                               const Ahead& ahead) const {
        RowStart s;
        if (origins.on()) {
          s.walk = ahead.walk[k];
          s.linear = true;
        } else if (!q.turned[k].Start(p, q.in[k], y, x, n, &s)) {
          return false;
        }
        BYTE* row = RowAt(p, y, x);
        const WalkLanes& lanes = q.turned[k].lanes;
        if (s.linear && n < 8)
          LinearRow<kMode, kTarget, true>(tex, s, lanes, m[k], row, n);
        else if (s.linear)
          LinearRow<kMode, kTarget, false>(tex, s, lanes, m[k], row, n);
        else if (n < 8)
          PointRow<kMode, kTarget, true>(p, s, m[k], x, row, n);
        else
          PointRow<kMode, kTarget, false>(p, s, m[k], x, row, n);
        return true;
      }
      // Two filtered spans side by side, the second starting at pixel n1, with the first's
      // constant (the same as the second's).
      __attribute__((target("avx2"))) bool Pair(int first, int y, int x, int n1, int n2,
                                                const Ahead& ahead) const {
        const int second = 1 - first;
        RowStart sa, sb;
        if (origins.on()) {
          // Only the walks: the filtered rows' sampler reads nothing else of a start.
          sa.walk = ahead.walk[first];
          sb.walk = ahead.walk[second];
        } else if (!q.turned[first].Start(p, q.in[first], y, x, n1, &sa) || !sa.linear ||
                   !q.turned[second].Start(p, q.in[second], y, x + n1, n2, &sb) || !sb.linear) {
          return false;
        }
        const WalkLanes &la = q.turned[first].lanes, &lb = q.turned[second].lanes;
        BYTE* row = RowAt(p, y, x);
        if (n1 + n2 < 8)
          PairRow<kMode, kTarget, true>(tex, sa, la, sb, lb, n1, m[first], row, n1 + n2);
        else
          PairRow<kMode, kTarget, false>(tex, sa, la, sb, lb, n1, m[first], row, n1 + n2);
        return true;
      }
    };
    QuadSpansAvx2 spans(q);
    const QuadOrigins origins(p, q);
    WalkQuadRows(p, q, Draw{p, q, m, origins, tex}, spans);
  }
};

}  // namespace

void MakeTurnedConstants(const Modulation& m, TurnedConstants* out) {
  out->on = m.on;
  // Lane j holds byte j % 4 (blue, green, red, alpha) of a pixel, as unpacking bytes leaves it:
  // four lanes made once and copied along each row of lanes.
  const auto store = [](int16_t* lanes, __m128i eight) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), eight);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 8), eight);
  };
  const auto fill = [&](int16_t* lanes, uint32_t bytes) {
    const __m128i four =
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), _mm_setzero_si128());
    store(lanes, _mm_unpacklo_epi64(four, four));
  };
  fill(out->k16, m.k);
  fill(out->keep, ~m.texMask);
  store(out->c127, _mm_set1_epi16(0x7f));
  store(out->c255, _mm_set1_epi16(0xff));
  store(out->div, _mm_set1_epi16(-32639));
}

void SetTurnedRowsFused(bool fused) {
  if (fused)
    gKernelSwitches.fetch_or(kTurnedFused, std::memory_order_relaxed);
  else
    gKernelSwitches.fetch_and(static_cast<uint8_t>(~kTurnedFused), std::memory_order_relaxed);
}
bool TurnedRowsFused() { return (KernelSwitches() & kTurnedFused) != 0; }

bool PlansTurnedRows(const Pipeline& p) {
  const FastPlan& f = p.fast;
  return f.textured && !p.alphaTest && f.blend != FastBlend::kGeneric &&
         (f.target == FastTarget::kArgb || f.target == FastTarget::kXrgb ||
          (f.target == FastTarget::kRgb565 && !p.dither)) &&
         WideFetches(p);
}

bool ShadeAlongRow(const Pipeline& p, const Interp& in, int y, int x, int n) {
  RowStart s;
  if (!StartRow(p, in, y, x, n, &s)) return false;
  const FastPlan& f = p.fast;
  TurnedConstants k;
  MakeTurnedConstants(Modulation{Modulates(f, in.fastK), in.fastK, f.texMask}, &k);
  RunFor<AlongRow>(f.target, f.blend)(p, s, k, y, x, n);
  return true;
}

namespace {

// What Setup leaves for every primitive: the kind of rows, the modulation, no walk bounds yet.
// Whether its rows are filtered (only those are walked).
bool SetupShading(const FastPlan& f, const Interp& in, bool useAvx2, TurnedRows* t) {
  t->avx2 = useAvx2;
  t->m = Modulation{Modulates(f, in.fastK), in.fastK, f.texMask};
  t->inside = t->near = false;
  const DWORD filter = in.filter[0];
  return filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
}

// The planes of the stage's texture coordinates u (low lane) and v (high lane): their c, a, b.
// The set's two planes are six doubles side by side: c, a, b of u, then of v.
void TexturePlanes(const FastPlan& f, const Interp& in, __m128d* c, __m128d* a, __m128d* b) {
  static_assert(sizeof(Plane) == 3 * sizeof(double) && offsetof(Plane, a) == sizeof(double));
  const double* planes = &in.tex[f.texCoordIndex][0].c;
  const __m128d l0 = _mm_loadu_pd(planes), l1 = _mm_loadu_pd(planes + 2),
                l2 = _mm_loadu_pd(planes + 4);
  *c = _mm_shuffle_pd(l0, l1, 2);
  *a = _mm_shuffle_pd(l0, l2, 1);
  *b = _mm_shuffle_pd(l1, l2, 2);
}

__attribute__((target("avx2"), always_inline)) inline __m256d Magnitude4(__m256d v) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}
// Bits 2k and 2k + 1: lanes 2k and 2k + 1 below the limit (NaN is not).
__attribute__((target("avx2"), always_inline)) inline int Below4(__m256d v, double limit) {
  return _mm256_movemask_pd(_mm256_cmp_pd(v, _mm256_set1_pd(limit), _CMP_LT_OS));
}

}  // namespace

void TurnedRows::Setup(const Pipeline& p, const Interp& in, bool useAvx2, int x0, int y0, int x1,
                       int y1) {
  const FastPlan& f = p.fast;
  if (!SetupShading(f, in, useAvx2, this)) return;
  const Texture& t = p.stages[0].texture;
  w = t.width;
  h = t.height;
  // u in the low lanes, v in the high ones: each lane's operations in the order they are written
  // for one axis.
  __m128d c, a, b;
  TexturePlanes(f, in, &c, &a, &b);
  const __m128d size = _mm_set_pd(h, w);
  const __m128d sign = _mm_set1_pd(-0.0);
  const auto magnitude = [sign](__m128d v) { return _mm_andnot_pd(sign, v); };
  const auto below = [](__m128d v, double limit) {
    return _mm_movemask_pd(_mm_cmplt_pd(v, _mm_set1_pd(limit))) == 3;  // NaN is not
  };
  const __m128d step = _mm_mul_pd(a, size);  // su, sv
  if (!below(magnitude(step), kWalkStepLimit)) return;
  const __m128d walk = _mm_mul_pd(step, _mm_set1_pd(kWalkOne));
  du = static_cast<int64_t>(_mm_cvtsd_f64(walk));
  dv = static_cast<int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(walk, walk)));
  // Every texel coordinate StartWalk evaluates for these rows, and each step of its evaluation,
  // is bounded by the planes' terms at the farthest column and row; with a texel to spare for
  // the rounding, every row then passes StartWalk's test. The farthest column in the low lane
  // and row in the high one (max takes its second operand where the two are equal).
  const __m128d origin = _mm_set_pd(in.y0, in.x0);
  const __m128d reach = _mm_max_pd(magnitude(_mm_sub_pd(_mm_set_pd(y1, x1 - 1), origin)),
                                   magnitude(_mm_sub_pd(_mm_set_pd(y0, x0), origin)));
  const __m128d mx = _mm_unpacklo_pd(reach, reach), my = _mm_unpackhi_pd(reach, reach);
  const __m128d bound =
      _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_add_pd(magnitude(c), _mm_mul_pd(magnitude(a), mx)),
                                       _mm_mul_pd(magnitude(b), my)),
                            size),
                 _mm_set1_pd(1.5));  // bu, bv
  inside = below(bound, kWalkLimit);
  near = below(bound, kWalkNearLimit);
}

__attribute__((target("avx2"))) void TurnedRows::SetupTwoAvx2(const Pipeline& p,
                                                              const Interp* const in[2],
                                                              const TriangleRows rows[2],
                                                              TurnedRows out[2],
                                                              OriginLanes* origins) {
  const FastPlan& f = p.fast;
  bool linear[2];
  for (int k = 0; k < 2; ++k) linear[k] = SetupShading(f, *in[k], true, &out[k]);
  if (!linear[0] && !linear[1]) return;
  const Texture& t = p.stages[0].texture;
  const double w = t.width, h = t.height;
  // Setup's lanes side by side: u then v of the first primitive in the low half, of the second
  // in the high one, each lane's operations as Setup orders them.
  __m128d c2[2], a2[2], b2[2];
  for (int k = 0; k < 2; ++k) TexturePlanes(f, *in[k], &c2[k], &a2[k], &b2[k]);
  const __m256d c = _mm256_set_m128d(c2[1], c2[0]), a = _mm256_set_m128d(a2[1], a2[0]),
                b = _mm256_set_m128d(b2[1], b2[0]);
  const __m256d size = _mm256_set_pd(h, w, h, w);
  const __m256d step = _mm256_mul_pd(a, size);
  const int shortSteps = Below4(Magnitude4(step), kWalkStepLimit);
  alignas(32) double walk[4];
  _mm256_store_pd(walk, _mm256_mul_pd(step, _mm256_set1_pd(kWalkOne)));
  static_assert(offsetof(Interp, y0) == offsetof(Interp, x0) + sizeof(double));
  const __m256d origin = _mm256_set_m128d(_mm_loadu_pd(&in[1]->x0), _mm_loadu_pd(&in[0]->x0));
  _mm256_store_pd(origins->c, c);
  _mm256_store_pd(origins->minusA, _mm256_xor_pd(a, _mm256_set1_pd(-0.0)));
  _mm256_store_pd(origins->b, b);
  _mm256_store_pd(origins->x0, _mm256_unpacklo_pd(origin, origin));
  _mm256_store_pd(origins->y0, _mm256_unpackhi_pd(origin, origin));
  _mm256_store_pd(origins->size, _mm256_mul_pd(size, _mm256_set1_pd(kWalkOne)));
  // Each primitive's xStart, yStart, xEnd, yEnd as doubles (read in the order they sit, which
  // makes one load of them), whole numbers well within their range: xEnd - 1 taken after the
  // conversion is the same double.
  const auto corners = [&](int k) __attribute__((target("avx2"), always_inline)) {
    const TriangleRows& r = rows[k];
    const __m128i bounds = _mm_setr_epi32(r.yStart, r.yEnd, r.xStart, r.xEnd);
    return _mm256_permute4x64_pd(_mm256_cvtepi32_pd(bounds), _MM_SHUFFLE(1, 3, 0, 2));
  };
  const __m256d corners0 = corners(0), corners1 = corners(1);
  const __m256d first = _mm256_permute2f128_pd(corners0, corners1, 0x20);
  const __m256d last = _mm256_sub_pd(_mm256_permute2f128_pd(corners0, corners1, 0x31),
                                     _mm256_setr_pd(1.0, 0.0, 1.0, 0.0));
  const __m256d reach = _mm256_max_pd(Magnitude4(_mm256_sub_pd(last, origin)),
                                      Magnitude4(_mm256_sub_pd(first, origin)));
  const __m256d mx = _mm256_unpacklo_pd(reach, reach), my = _mm256_unpackhi_pd(reach, reach);
  const __m256d bound = _mm256_add_pd(
      _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(Magnitude4(c), _mm256_mul_pd(Magnitude4(a), mx)),
                                  _mm256_mul_pd(Magnitude4(b), my)),
                    size),
      _mm256_set1_pd(1.5));
  const int inside = Below4(bound, kWalkLimit), near = Below4(bound, kWalkNearLimit);
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k) {
    if (!linear[k]) continue;
    TurnedRows& o = out[k];
    o.w = w;
    o.h = h;
    const int lanes = 3 << 2 * k;
    if ((shortSteps & lanes) != lanes) continue;
    o.du = static_cast<int64_t>(walk[2 * k]);
    o.dv = static_cast<int64_t>(walk[2 * k + 1]);
    o.inside = (inside & lanes) == lanes;
    o.near = (near & lanes) == lanes;
  }
}

bool TurnedRows::Draw(const Pipeline& p, const Interp& in, int y, int x, int n) const {
  RowStart s;
  if (!Start(p, in, y, x, n, &s) || !s.linear) return false;
  ShadeStartedRowSse2(p, s, m, y, x, n);
  return true;
}

void DrawQuadRowsAvx2(const Pipeline& p, QuadRows& q) {
  RunFor<QuadRowsOf>(p.fast.target, p.fast.blend)(p, q);
}

}  // namespace d3d8raster::detail
