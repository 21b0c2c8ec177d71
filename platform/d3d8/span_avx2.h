// AVX2 pieces shared by the specialised routines: bilinear filtering of eight pixels, the walk
// of turned primitives' rows, and the shading of eight pixels (modulation, planned blends,
// R5G6B5 conversions). Each computes the same integers as its SSE2 counterpart.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/d3d8/raster_rows.h"
#include "platform/d3d8/span.h"

namespace d3d8raster::detail {

// ---- texel fetch ----

// Bilinear sample positions along a row (texel coordinate - 0.5) as a fixed-point walk with
// 32 fractional bits: the integer part is the high word, the 8-bit weight the fraction rounded
// half up, ((low >> 23) + 1) >> 1 in 0..256. The start comes from the planes as the point
// samples' coordinates do; the step drifts by under 2^-33 texel a pixel.
struct RowWalk {
  int64_t u, v, du, dv;
};

// Where the texels of pixels [x, x + n) of a row of a primitive come from: the texture
// coordinate planes, their row terms and, for bilinear filtering, the walk.
struct RowStart {
  const Plane* pu;
  const Plane* pv;
  double x0, bu, bv;
  bool linear;
  RowWalk walk;
};

constexpr double kWalkOne = 4294967296.0;  // 2^32
// Ends inside kWalkLimit keep every integer part within an int; steps inside kWalkStepLimit keep
// eight of them (the AVX2 lanes' stride) well inside 64 bits.
constexpr double kWalkLimit = 1 << 28, kWalkStepLimit = 1 << 24;
// Starts inside kWalkNearLimit are, times kWalkOne, under 2^51: whole numbers that far from zero
// are exact in a double's mantissa beside 1.5 2^52 (TruncateNearToInt64x4).
constexpr double kWalkNearLimit = 1 << 19;

// The sample position (texel coordinate - 0.5) of pixel x of a row whose terms are s, for a
// texture of w x h texels.
inline void WalkOrigin(const RowStart& s, int x, double w, double h, double* tx, double* ty) {
  const double dx = static_cast<double>(x) - s.x0;
  *tx = ((s.pu->c + s.pu->a * dx) + s.bu) * w - 0.5;
  *ty = ((s.pv->c + s.pv->a * dx) + s.bv) * h - 0.5;
}

// The walk of pixels [x, x + n) of a row whose terms are s; false where a step or an end lies
// too far out for it (FetchAt takes such rows).
inline bool StartWalk(const Texture& t, const RowStart& s, int x, int n, RowWalk* walk) {
  const double w = t.width, h = t.height;
  const double su = s.pu->a * w, sv = s.pv->a * h;
  double tx, ty;
  WalkOrigin(s, x, w, h, &tx, &ty);
  const double ex = tx + su * (n - 1), ey = ty + sv * (n - 1);
  if (!(std::fabs(tx) < kWalkLimit && std::fabs(ty) < kWalkLimit && std::fabs(ex) < kWalkLimit &&
        std::fabs(ey) < kWalkLimit && std::fabs(su) < kWalkStepLimit &&
        std::fabs(sv) < kWalkStepLimit))
    return false;
  walk->u = static_cast<int64_t>(tx * kWalkOne);
  walk->v = static_cast<int64_t>(ty * kWalkOne);
  walk->du = static_cast<int64_t>(su * kWalkOne);
  walk->dv = static_cast<int64_t>(sv * kWalkOne);
  return true;
}

// False when the coordinates of the pixels lie too far out for the fast addressing (FetchAt
// takes them).
// The terms of row y of a primitive: its texture coordinate planes, their row terms, and
// whether it is filtered.
inline void RowTerms(const Pipeline& p, const Interp& in, int y, RowStart* s) {
  const Plane& pu = in.tex[p.fast.texCoordIndex][0];
  const Plane& pv = in.tex[p.fast.texCoordIndex][1];
  const double fy = y;
  s->pu = &pu;
  s->pv = &pv;
  s->x0 = in.x0;
  s->bu = pu.b * (fy - in.y0);
  s->bv = pv.b * (fy - in.y0);
  const DWORD filter = in.filter[0];
  s->linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
}

inline bool StartRow(const Pipeline& p, const Interp& in, int y, int x, int n, RowStart* s) {
  const Texture& t = p.stages[0].texture;
  RowTerms(p, in, y, s);
  const Plane& pu = *s->pu;
  const Plane& pv = *s->pv;
  if (s->linear) return StartWalk(t, *s, x, n, &s->walk);
  s->walk = RowWalk{};
  // The texel coordinates are linear along the row, so both ends bound all of them: inside
  // this range no folding is needed and floors fit an int.
  constexpr double kLimit = 1 << 28;
  for (int end : {x, x + n - 1}) {
    const double dx = static_cast<double>(end) - in.x0;
    const double tx = ((pu.c + pu.a * dx) + s->bu) * t.width,
                 ty = ((pv.c + pv.a * dx) + s->bv) * t.height;
    if (!(std::fabs(tx) < kLimit && std::fabs(ty) < kLimit)) return false;
  }
  return true;
}

// Whether the wide fetches (RowSamplesAvx2, WalkBilinearSse2, the one-pass turned rows) can take
// the stage-0 texture of a planned draw: 32-bit texels, a whole-texel pitch, CLAMP or a
// power-of-two WRAP.
bool WideFetches(const Pipeline& p);
// Whether the AVX2 sampler below can take the stage-0 texture of a planned draw.
bool Avx2Fetches(const Pipeline& p);

// floor of eight coordinates as int32.
__attribute__((target("avx2"), always_inline)) inline __m256i Floor8(__m256d lo, __m256d hi) {
  return _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_floor_pd(hi)),
                          _mm256_cvttpd_epi32(_mm256_floor_pd(lo)));
}

// The low and the high 32-bit halves of eight 64-bit elements, pixels 0, 1, 4, 5 in a and 2, 3,
// 6, 7 in b, each in pixel order: shuffle_ps works within 128-bit halves, so that this order
// of the elements needs no permute.
__attribute__((target("avx2"), always_inline)) inline void Deinterleave8(__m256i a, __m256i b,
                                                                         __m256i* low,
                                                                         __m256i* high) {
  const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
  *low = _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, 0x88));
  *high = _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, 0xdd));
}

// Eight walk positions (pixels 0, 1, 4, 5 in a, 2, 3, 6, 7 in b) as their integer parts and
// weights, in pixel order.
__attribute__((target("avx2"), always_inline)) inline __m256i SplitWalk8(
    __m256i a, __m256i b, __m256i* weight, __m256i one = _mm256_set1_epi32(1)) {
  __m256i frac, whole;
  Deinterleave8(a, b, &frac, &whole);
  *weight = _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(frac, 23), one), 1);
  return whole;
}

// One weight per pixel as the 16-bit lanes of its four channels after an unpack of bytes:
// pixels 0, 1 (lo) or 2, 3 (hi) of each 128-bit half.
__attribute__((target("avx2"), always_inline)) inline void Spread16(__m256i w, __m256i* lo,
                                                                    __m256i* hi) {
  const __m256i pairs = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
  *lo = _mm256_unpacklo_epi32(pairs, pairs);
  *hi = _mm256_unpackhi_epi32(pairs, pairs);
}

// Vertical step of the filter for the pixels of one unpack half: (top (256 - wy) + bottom wy) >> 1.
__attribute__((target("avx2"), always_inline)) inline __m256i Vertical8(__m256i top, __m256i bottom,
                                                                        __m256i inv, __m256i wy) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(top, inv), _mm256_mullo_epi16(bottom, wy)), 1);
}
// Horizontal step: (left (256 - wx) + right wx + 16384) >> 15 over interleaved left/right lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i Horizontal8(
    __m256i lr, __m256i pair, __m256i half = _mm256_set1_epi32(16384)) {
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(lr, pair), half), 15);
}

// The bilinear samples of eight pixels from their four texels, with RowSamples' formula, as the
// 16-bit lanes that unpacking the bytes of the eight samples would give: pixels 0, 1 and 4, 5
// in lo, 2, 3 and 6, 7 in hi (each sample is 0..255).
__attribute__((target("avx2"), always_inline)) inline void FilterHalves(__m256i t00, __m256i t10,
                                                                        __m256i t01, __m256i t11,
                                                                        __m256i wx, __m256i wy,
                                                                        __m256i* lo, __m256i* hi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c256 = _mm256_set1_epi32(256);
  __m256i wyLo, wyHi, iyLo, iyHi;
  Spread16(wy, &wyLo, &wyHi);
  Spread16(_mm256_sub_epi32(c256, wy), &iyLo, &iyHi);
  const __m256i lLo =
      Vertical8(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t01, zero), iyLo, wyLo);
  const __m256i lHi =
      Vertical8(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t01, zero), iyHi, wyHi);
  const __m256i rLo =
      Vertical8(_mm256_unpacklo_epi8(t10, zero), _mm256_unpacklo_epi8(t11, zero), iyLo, wyLo);
  const __m256i rHi =
      Vertical8(_mm256_unpackhi_epi8(t10, zero), _mm256_unpackhi_epi8(t11, zero), iyHi, wyHi);
  const __m256i pair = _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(c256, wx));
  const __m256i s0 = Horizontal8(_mm256_unpacklo_epi16(lLo, rLo), _mm256_shuffle_epi32(pair, 0x00));
  const __m256i s1 = Horizontal8(_mm256_unpackhi_epi16(lLo, rLo), _mm256_shuffle_epi32(pair, 0x55));
  const __m256i s2 = Horizontal8(_mm256_unpacklo_epi16(lHi, rHi), _mm256_shuffle_epi32(pair, 0xaa));
  const __m256i s3 = Horizontal8(_mm256_unpackhi_epi16(lHi, rHi), _mm256_shuffle_epi32(pair, 0xff));
  *lo = _mm256_packs_epi32(s0, s1);
  *hi = _mm256_packs_epi32(s2, s3);
}

// Constants of the filtered walk's steps made opaque to the compiler once for a row, so that the
// steps read them (spilled where registers run short) instead of building them again each.
// c127: 127 in every 16-bit lane.
struct StepLanes {
  __m256i one, c256, c127;
};
__attribute__((target("avx2"), always_inline)) inline StepLanes MakeStepLanes() {
  StepLanes k{_mm256_set1_epi32(1), _mm256_set1_epi32(256), _mm256_set1_epi16(127)};
  asm("" : "+x"(k.one), "+x"(k.c256), "+x"(k.c127));
  return k;
}

// The samples of pixels j | j + 4 (j = kLane) from the texel pairs of the top and the bottom
// texture row as PairRows8 loads them: pairs[j / 2], its low or high bytes unpacked. wy: each
// pixel's weight in its 32-bit lane; wxPair: (256 - wx, wx).
// Vertical8 and Horizontal8's integers, their rounding terms moved: top (256 - wy) + bottom wy
// is below 2^16, so it is top 256 (the top texel unpacked above a zero byte) plus
// (bottom - top) wy, exact in 16-bit lanes; averaged with 127 (+ 128, halved), it is Vertical8's
// value + 64, and since the horizontal weights sum to 256 the 64 on both texels adds
// Horizontal8's 16384.
template <bool kHigh>
__attribute__((target("avx2"), always_inline)) inline __m256i Unpack8(__m256i a, __m256i b) {
  return kHigh ? _mm256_unpackhi_epi8(a, b) : _mm256_unpacklo_epi8(a, b);
}
template <int kLane>
__attribute__((target("avx2"), always_inline)) inline __m256i FilterPair(const __m256i top[2],
                                                                         const __m256i bottom[2],
                                                                         __m256i wy, __m256i wxPair,
                                                                         const StepLanes& k) {
  const __m256i zero = _mm256_setzero_si256();
  // Left and right channels interleaved for the multiply-add: (l, r) of each channel.
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  // The low word of dword kLane of each 128-bit half (the weight of pixel j or j + 4) in every
  // word of the half.
  constexpr char a = static_cast<char>(4 * kLane), b = static_cast<char>(4 * kLane + 1);
  const __m256i spread = _mm256_setr_epi8(a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a,
                                          b, a, b, a, b, a, b, a, b, a, b, a, b);
  const __m256i t = top[kLane / 2], bt = bottom[kLane / 2];
  // bottom - top: the two texels' bytes side by side, weighed -1 and 1.
  const __m256i rise = _mm256_maddubs_epi16(Unpack8<kLane % 2>(t, bt), _mm256_set1_epi16(0x01ff));
  const __m256i above = Unpack8<kLane % 2>(zero, t);  // top 256
  const __m256i v = _mm256_avg_epu16(
      _mm256_add_epi16(above, _mm256_mullo_epi16(rise, _mm256_shuffle_epi8(wy, spread))), k.c127);
  return _mm256_srai_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, interleave),
                                             _mm256_shuffle_epi32(wxPair, kLane * 0x55)),
                           15);
}

// Each pixel's horizontal weights from wx (0 to 256): (256 - wx, wx) as the 16-bit words of
// its lane, the low word first.
__attribute__((target("avx2"), always_inline)) inline __m256i WeightPairs(__m256i wx,
                                                                          const StepLanes& k) {
  return _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(k.c256, wx));
}

// FilterHalves' samples from the texel pairs (left, right) of the top and the bottom texture
// row as loaded side by side (PairRows8: pixels 0, 1 | 4, 5 in [0], 2, 3 | 6, 7 in [1]), with
// the same integers, without separating the left texels from the right ones: each pixel's
// weights are spread over the lanes of its pair instead.
// wxPair: each pixel's horizontal weights (256 - wx, wx) as the 16-bit words of its lane
// (WeightPairs).
__attribute__((target("avx2"), always_inline)) inline void FilterPairs(const __m256i top[2],
                                                                       const __m256i bottom[2],
                                                                       __m256i wxPair, __m256i wy,
                                                                       const StepLanes& k,
                                                                       __m256i* lo, __m256i* hi) {
  *lo = _mm256_packs_epi32(FilterPair<0>(top, bottom, wy, wxPair, k),
                           FilterPair<1>(top, bottom, wy, wxPair, k));
  *hi = _mm256_packs_epi32(FilterPair<2>(top, bottom, wy, wxPair, k),
                           FilterPair<3>(top, bottom, wy, wxPair, k));
}

// The samples of pixels j | j + 4 (j = kLane) from their texel blocks (the two pixels' blocks in
// the two 128-bit halves): each channel's four texels as bytes top-left, bottom-left,
// top-right, bottom-right, so that the words of a block are the (left, right) pairs the
// multiply-add takes, each a top texel in its low byte above its bottom one. FilterPair's
// integers: bottom - top by one multiply-add of bytes, top 256 by a shift. wy: each pixel's
// vertical weight as the top byte of its lane (the bytes below it are not read).
template <int kLane>
__attribute__((target("avx2"), always_inline)) inline __m256i FilterBlock(__m256i block, __m256i wy,
                                                                          __m256i wxPair,
                                                                          const StepLanes& k) {
  // The top byte of dword kLane above a zero byte (an index with its top bit set) in every word.
  constexpr char a = static_cast<char>(4 * kLane + 3), b = static_cast<char>(0x80);
  const __m256i spread = _mm256_setr_epi8(a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a,
                                          b, a, b, a, b, a, b, a, b, a, b, a, b);
  const __m256i rise = _mm256_maddubs_epi16(block, _mm256_set1_epi16(0x01ff));
  const __m256i above = _mm256_slli_epi16(block, 8);
  const __m256i v = _mm256_avg_epu16(
      _mm256_add_epi16(above, _mm256_mullo_epi16(rise, _mm256_shuffle_epi8(wy, spread))), k.c127);
  return _mm256_srai_epi32(_mm256_madd_epi16(v, _mm256_shuffle_epi32(wxPair, kLane * 0x55)), 15);
}
// FilterPairs' samples from the texel blocks of pixels j | j + 4 in blocks[j], the vertical
// weights in the top bytes of wy's lanes.
__attribute__((target("avx2"), always_inline)) inline void FilterBlocks(const __m256i blocks[4],
                                                                        __m256i wxPair, __m256i wy,
                                                                        const StepLanes& k,
                                                                        __m256i* lo, __m256i* hi) {
  *lo = _mm256_packs_epi32(FilterBlock<0>(blocks[0], wy, wxPair, k),
                           FilterBlock<1>(blocks[1], wy, wxPair, k));
  *hi = _mm256_packs_epi32(FilterBlock<2>(blocks[2], wy, wxPair, k),
                           FilterBlock<3>(blocks[3], wy, wxPair, k));
}

// Eight texels at (row, column).
__attribute__((target("avx2"), always_inline)) inline __m256i Gather8(const int* base,
                                                                      __m256i stride, __m256i row,
                                                                      __m256i col, __m256i alpha) {
  const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(row, stride), col);
  return _mm256_or_si256(_mm256_i32gather_epi32(base, idx, 4), alpha);
}

// Two 64-bit elements from memory as one 128-bit value.
__attribute__((target("avx2"), always_inline)) inline __m128i LoadTwo64(const int* a,
                                                                        const int* b) {
  return _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                   reinterpret_cast<const double*>(b)));
}

// The texels at base + idx[i] and the one after it for eight pixels i, as one 64-bit load per
// pixel (cheaper than a gather here), kept as (left, right) pairs: pixels 0, 1 | 4, 5 in
// pairs[0], 2, 3 | 6, 7 in pairs[1] (FilterPairs). The indices lie within the texture:
// unsigned, they need no sign extension.
__attribute__((target("avx2"), always_inline)) inline void PairRows8(const int* base,
                                                                     const unsigned idx[8],
                                                                     __m256i pairs[2]) {
  pairs[0] = _mm256_set_m128i(LoadTwo64(base + idx[4], base + idx[5]),
                              LoadTwo64(base + idx[0], base + idx[1]));
  pairs[1] = _mm256_set_m128i(LoadTwo64(base + idx[6], base + idx[7]),
                              LoadTwo64(base + idx[2], base + idx[3]));
}

// The lanes of a walk of step (du, dv): the offsets k du and k dv of pixels k = 0, 1, 4, 5 (the
// lanes of SplitWalk8's a), and the steps of two and of eight pixels, the same for every row of
// a primitive.
struct WalkLanes {
  int64_t u[4], v[4], u2, v2, u8, v8;
};
inline void MakeWalkLanes(int64_t du, int64_t dv, WalkLanes* out) {
  static constexpr int kPixel[4] = {0, 1, 4, 5};
  for (int k = 0; k < 4; ++k) {
    out->u[k] = kPixel[k] * du;
    out->v[k] = kPixel[k] * dv;
  }
  out->u2 = 2 * du;
  out->v2 = 2 * dv;
  out->u8 = 8 * du;
  out->v8 = 8 * dv;
}

// Texels of a row of a turned primitive, eight pixels a step, with RowSamples' coordinates (for
// point samples the same double operations in the same order in each lane, for bilinear ones
// the same walk), addressing and integer filter, so both give identical texels. For 32-bit
// texels whose pitch is a whole number of texels, with CLAMP or a power-of-two WRAP on each
// axis (Avx2Fetches). kPair (bilinear only): a row made of two primitives' spans side by side,
// the pixels before `split` on the first one's walk and the others on the second one's, each
// lane's position the same integer its own primitive's row would give it.
// The registers a sampler below reads of the stage-0 texture of a planned draw, made once for
// all the rows drawn from it.
struct SamplerTexture {
  const Texture* t;
  bool wrapU, wrapV;
  const int* base;
  int rowTexels;  // the pitch in texels
  __m256i stride, alpha, lastU, lastV;
  __m256i alpha16;  // alpha as the 16-bit lanes of unpacked samples: 255 in the alpha lanes, or 0
  // What an index is masked with before its neighbour is looked at (First): lastU (lastV) where
  // the axis wraps, all ones where it clamps.
  __m256i foldU, foldV;
  StepLanes k;
  SamplerTexture() = default;
  __attribute__((target("avx2"), always_inline)) explicit SamplerTexture(const Pipeline& p)
      : t(&p.stages[0].texture), wrapU(p.fast.wrapU), wrapV(p.fast.wrapV), k(MakeStepLanes()) {
    rowTexels = t->pitch / 4;
    stride = _mm256_set1_epi32(rowTexels);
    // The last texel of each axis: the clamp's bound, or the wrap's mask (sizes a power of two).
    lastU = _mm256_set1_epi32(t->width - 1);
    lastV = _mm256_set1_epi32(t->height - 1);
    base = reinterpret_cast<const int*>(t->bits);
    alpha = _mm256_set1_epi32(TexelAlpha(p.fast.texel));
    alpha16 = _mm256_unpacklo_epi8(alpha, _mm256_setzero_si256());
    foldU = wrapU ? lastU : _mm256_set1_epi32(-1);
    foldV = wrapV ? lastV : _mm256_set1_epi32(-1);
  }
};

template <bool kLinear, bool kPair = false>
class RowSampler8 {
 public:
  __attribute__((target("avx2"))) RowSampler8(const Pipeline& p, const RowStart& s, int x, int n)
      : RowSampler8(p) {
    if constexpr (kLinear) {
      WalkLanes lanes;
      MakeWalkLanes(s.walk.du, s.walk.dv, &lanes);
      Lanes(s.walk, 0, lanes, &walk_);
    } else {
      uc_ = _mm256_set1_pd(s.pu->c);
      ua_ = _mm256_set1_pd(s.pu->a);
      ub_ = _mm256_set1_pd(s.bu);
      vc_ = _mm256_set1_pd(s.pv->c);
      va_ = _mm256_set1_pd(s.pv->a);
      vb_ = _mm256_set1_pd(s.bv);
      origin_ = _mm256_set1_pd(s.x0);
      // Lanes past the end of the row repeat its last pixel, so that every lane stays within
      // the range StartRow checked; their results are not stored.
      last_ = _mm256_set1_pd(static_cast<double>(x + n - 1));
      px_ =
          _mm256_add_pd(_mm256_set1_pd(static_cast<double>(x)), _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
    }
  }
  // A filtered row whose walk's lanes were made beforehand (MakeWalkLanes of its step).
  __attribute__((target("avx2"), always_inline))
  RowSampler8(const Pipeline& p, const RowStart& s, const WalkLanes& lanes)
      : RowSampler8(p) {
    static_assert(kLinear);
    Lanes(s.walk, 0, lanes, &walk_);
  }
  // The same with the texture's registers made beforehand.
  __attribute__((target("avx2"), always_inline))
  RowSampler8(const SamplerTexture& tex, const RowStart& s, const WalkLanes& lanes)
      : RowSampler8(tex) {
    static_assert(kLinear);
    Lanes(s.walk, 0, lanes, &walk_);
  }
  // A row of two spans: pixels [0, split) from `first`'s walk, the rest from `second`'s, whose
  // walk starts at pixel split, each with its lanes. The step holding pixel split takes its
  // lanes from both walks; the steps after it walk on from the second.
  __attribute__((target("avx2"), always_inline))
  RowSampler8(const SamplerTexture& tex, const RowStart& first, const WalkLanes& firstLanes,
              const RowStart& second, const WalkLanes& secondLanes, int split)
      : RowSampler8(tex, first, firstLanes) {
    static_assert(kLinear && kPair);
    const int within = split & 7;
    switchIn_ = split >> 3;
    Lanes(second.walk, within, secondLanes, &second_);
    firstA_ = _mm256_cmpgt_epi64(_mm256_set1_epi64x(within), _mm256_set_epi64x(5, 4, 1, 0));
    firstB_ = _mm256_cmpgt_epi64(_mm256_set1_epi64x(within), _mm256_set_epi64x(7, 6, 3, 2));
  }
  // The texels of the next eight pixels.
  __attribute__((target("avx2"), always_inline)) __m256i Next() {
    if constexpr (kLinear) {
      __m256i lo, hi;
      NextHalves(&lo, &hi);
      return _mm256_packus_epi16(lo, hi);
    } else {
      return NextPoint();
    }
  }
  // The same texels as the 16-bit lanes that unpacking their bytes gives (FilterHalves).
  __attribute__((target("avx2"), always_inline)) void NextHalves(__m256i* lo, __m256i* hi) {
    NextBare(lo, hi);
    if constexpr (kLinear) {
      *lo = _mm256_or_si256(*lo, tex_->alpha16);
      *hi = _mm256_or_si256(*hi, tex_->alpha16);
    }
  }
  // Filtered (kLinear): the same without the texel alpha, the alpha lanes of a texture with
  // none (Alpha16) left to the caller to set; point samples: NextHalves' texels. The alpha of
  // four texels that all have the alpha 255 filters to 255.
  // used: all ones in the lanes whose texels are kept (those of the row's pixels), zero in the
  // lanes past the row's end; the others may take any texels of the texture.
  static constexpr bool kBare = kLinear;
  __attribute__((target("avx2"), always_inline)) __m256i Alpha16() const { return tex_->alpha16; }
  __attribute__((target("avx2"), always_inline)) void NextBare(
      __m256i* lo, __m256i* hi, [[maybe_unused]] __m256i used = _mm256_set1_epi32(-1)) {
    if constexpr (kLinear) {
      NextLinear(lo, hi, used);
    } else {
      const __m256i texels = NextPoint();
      *lo = _mm256_unpacklo_epi8(texels, _mm256_setzero_si256());
      *hi = _mm256_unpackhi_epi8(texels, _mm256_setzero_si256());
    }
  }

 private:
  // The texture's registers.
  __attribute__((target("avx2"), always_inline)) explicit RowSampler8(const Pipeline& p)
      : own_(p), tex_(&own_) {}
  __attribute__((target("avx2"), always_inline)) explicit RowSampler8(const SamplerTexture& tex)
      : tex_(&tex) {}
  __attribute__((target("avx2"), always_inline)) __m256i NextPoint() {
    const __m256d four = _mm256_set1_pd(4.0), w = _mm256_set1_pd(tex_->t->width);
    const __m256d h = _mm256_set1_pd(tex_->t->height);
    const __m256d dlo = _mm256_sub_pd(_mm256_min_pd(px_, last_), origin_);
    const __m256d dhi = _mm256_sub_pd(_mm256_min_pd(_mm256_add_pd(px_, four), last_), origin_);
    px_ = _mm256_add_pd(px_, _mm256_add_pd(four, four));
    const __m256d ulo =
        _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(uc_, _mm256_mul_pd(ua_, dlo)), ub_), w);
    const __m256d uhi =
        _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(uc_, _mm256_mul_pd(ua_, dhi)), ub_), w);
    const __m256d vlo =
        _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(vc_, _mm256_mul_pd(va_, dlo)), vb_), h);
    const __m256d vhi =
        _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(vc_, _mm256_mul_pd(va_, dhi)), vb_), h);
    const __m256i cx = AddressU(Floor8(ulo, uhi)), cy = AddressV(Floor8(vlo, vhi));
    return Gather8(tex_->base, tex_->stride, cy, cx, tex_->alpha);
  }
  __attribute__((target("avx2"), always_inline)) void NextLinear(__m256i* lo, __m256i* hi,
                                                                 __m256i used) {
    // Lanes past the end of the row walk on; their addresses stay inside the texture and
    // their results are not stored. Those not used leave the side-by-side fetch to the lanes
    // used: where any of these takes it, the texture has two columns and two rows at least, and
    // the others fetch from its first two.
    const __m256i one = tex_->k.one;
    __m256i wx, wy;
    Step at = walk_.Advance();
    if constexpr (kPair) {
      if (switchIn_-- == 0) {
        walk_ = second_;
        const Step then = walk_.Advance();
        at.uA = _mm256_blendv_epi8(then.uA, at.uA, firstA_);
        at.vA = _mm256_blendv_epi8(then.vA, at.vA, firstA_);
        at.uB = _mm256_blendv_epi8(then.uB, at.uB, firstB_);
        at.vB = _mm256_blendv_epi8(then.vB, at.vB, firstB_);
      }
    }
    const __m256i ix = SplitWalk8(at.uA, at.uB, &wx, one), iy = SplitWalk8(at.vA, at.vB, &wy, one);
    __m256i apartU, apartV;
    const __m256i cx0 = FirstU(ix, one, &apartU), cy0 = FirstV(iy, one, &apartV);
    const __m256i apart = _mm256_and_si256(_mm256_or_si256(apartU, apartV), used);
    if (_mm256_testz_si256(apart, apart)) {
      // Every pixel's two texels of a row lie side by side, and its second row follows the
      // first: one 64-bit fetch takes each row's two, at the same offsets in both rows.
      alignas(32) unsigned idx[8];
      _mm256_store_si256(
          reinterpret_cast<__m256i*>(idx),
          _mm256_and_si256(used, _mm256_add_epi32(_mm256_mullo_epi32(cy0, tex_->stride), cx0)));
      __m256i top[2], bottom[2];
      PairRows8(tex_->base, idx, top);
      PairRows8(tex_->base + tex_->rowTexels, idx, bottom);
      FilterPairs(top, bottom, WeightPairs(wx, tex_->k), wy, tex_->k, lo, hi);
    } else {
      const __m256i x0 = AddressU(ix), x1 = AddressU(_mm256_add_epi32(ix, one));
      const __m256i y0 = AddressV(iy), y1 = AddressV(_mm256_add_epi32(iy, one));
      FilterHalves(Gather8(tex_->base, tex_->stride, y0, x0, tex_->alpha),
                   Gather8(tex_->base, tex_->stride, y0, x1, tex_->alpha),
                   Gather8(tex_->base, tex_->stride, y1, x0, tex_->alpha),
                   Gather8(tex_->base, tex_->stride, y1, x1, tex_->alpha), wx, wy, lo, hi);
    }
  }

  // The first texel column (row) of each pixel and all ones in *apart where the second, the
  // next index's address, does not follow it: at the texture's last column (row), or anywhere
  // the clamp moves an index. Where none is apart, the columns (rows) are AddressU's
  // (AddressV's).
  __attribute__((target("avx2"), always_inline)) __m256i FirstU(__m256i i, __m256i one,
                                                                __m256i* apart) const {
    return First(i, tex_->foldU, tex_->lastU, one, apart);
  }
  __attribute__((target("avx2"), always_inline)) __m256i FirstV(__m256i i, __m256i one,
                                                                __m256i* apart) const {
    return First(i, tex_->foldV, tex_->lastV, one, apart);
  }
  // Without a branch on the addressing: a clamped index is left as it is and is apart outside
  // [0, last - 1], where the clamp moves either index; a wrapped one (a power of two, so it is
  // folded into [0, last]) is apart only at last.
  __attribute__((target("avx2"), always_inline)) static __m256i First(__m256i i, __m256i fold,
                                                                      __m256i last, __m256i one,
                                                                      __m256i* apart) {
    const __m256i c = _mm256_and_si256(i, fold);
    *apart = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), c),
                             _mm256_cmpgt_epi32(_mm256_add_epi32(c, one), last));
    return c;
  }

  // Texel indices wrapped (sizes a power of two) or clamped into the texture.
  __attribute__((target("avx2"), always_inline)) __m256i AddressU(__m256i i) const {
    if (tex_->wrapU) return _mm256_and_si256(i, tex_->lastU);
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), tex_->lastU);
  }
  __attribute__((target("avx2"), always_inline)) __m256i AddressV(__m256i i) const {
    if (tex_->wrapV) return _mm256_and_si256(i, tex_->lastV);
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), tex_->lastV);
  }

  SamplerTexture own_;  // where made from the pipeline
  const SamplerTexture* tex_;
  // The positions of one step: pixels 0, 1, 4, 5 and 2, 3, 6, 7 (SplitWalk8).
  struct Step {
    __m256i uA, uB, vA, vB;
  };
  // A walk: pixels 0, 1, 4, 5 of the next step and the steps of two pixels, which gives the
  // step's other pixels, and of eight.
  struct Walk {
    __m256i uA, vA, step2U, step2V, step8U, step8V;
    // The next step's positions, the walk moved on past them.
    __attribute__((target("avx2"), always_inline)) Step Advance() {
      const Step s{uA, _mm256_add_epi64(uA, step2U), vA, _mm256_add_epi64(vA, step2V)};
      uA = _mm256_add_epi64(uA, step8U);
      vA = _mm256_add_epi64(vA, step8V);
      return s;
    }
  };
  // The lanes of walk w for a step whose lane `start` is w's first pixel (start < 8; the
  // lanes before it are not used).
  __attribute__((target("avx2"), always_inline)) static void Lanes(const RowWalk& w, int start,
                                                                   const WalkLanes& l, Walk* out) {
    const int64_t u = w.u - start * w.du, v = w.v - start * w.dv;
    out->step2U = _mm256_set1_epi64x(l.u2);
    out->step2V = _mm256_set1_epi64x(l.v2);
    out->step8U = _mm256_set1_epi64x(l.u8);
    out->step8V = _mm256_set1_epi64x(l.v8);
    out->uA = _mm256_add_epi64(_mm256_set1_epi64x(u),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.u)));
    out->vA = _mm256_add_epi64(_mm256_set1_epi64x(v),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.v)));
  }
  Walk walk_;
  // kPair: the second span's walk at the step holding its first pixel, which lanes of that
  // step are still the first span's, and how many steps come before it.
  Walk second_;
  __m256i firstA_, firstB_;
  int switchIn_;
  // Point samples: the planes and the pixel positions of the next step.
  __m256d uc_, ua_, ub_, vc_, va_, vb_, origin_, last_, px_;
};

// ---- shading ----

// The stage result of texels: texel channels in texMask times k, the others k alone (the
// texel is taken as all ones there). Off, the texels pass unchanged.
struct Modulation {
  bool on;
  uint32_t k, texMask;
};

// The constants of the shading steps below (see TurnedConstants).
struct ShadeLanes {
  __m256i c127, c255, div;
};
__attribute__((target("avx2"), always_inline)) inline ShadeLanes ShadeConstants() {
  return ShadeLanes{_mm256_set1_epi16(127), _mm256_set1_epi16(255), _mm256_set1_epi16(-32639)};
}

__attribute__((target("avx2"), always_inline)) inline __m256i Div255Avx(
    __m256i t, __m256i div = _mm256_set1_epi16(-32639)) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(t, div), 7);
}
// Filtered texels as 16-bit channel lanes (lo, hi) times the constant's lanes k16, the channels
// `keep` marks taken as 255 first (a texel channel the constant keeps): ModulateHalf's integers.
__attribute__((target("avx2"), always_inline)) inline void ModulateLanes(__m256i* lo, __m256i* hi,
                                                                         __m256i k16, __m256i keep,
                                                                         const ShadeLanes& k) {
  *lo = Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(*lo, keep), k16), k.c127),
                  k.div);
  *hi = Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(*hi, keep), k16), k.c127),
                  k.div);
}
// ModulateLanes' integers by one rounding multiply: for each constant byte c there are scales a
// (below 2^15) with (t a + 2^14) >> 15 == (t c + 127) / 255 for every t in 0..255; the table
// holds the least. For each t > 0 the quotient q = (t c + 127) / 255 bounds a from both sides:
// q 2^15 - 2^14 <= t a < (q + 1) 2^15 - 2^14 (t = 0 gives 0 for any a).
struct ModulateScaleTable {
  int16_t scale[256];
};
constexpr ModulateScaleTable MakeModulateScales() {
  ModulateScaleTable out{};
  for (int c = 0; c < 256; ++c) {
    int least = 0;
    for (int t = 1; t < 256; ++t) {
      const int q = (t * c + 127) / 255;
      least = std::max(least, (q * 32768 - 16384 + t - 1) / t);
    }
    out.scale[c] = static_cast<int16_t>(least);
  }
  return out;
}
inline constexpr ModulateScaleTable kModulateScales = MakeModulateScales();

// The scales of a constant's bytes (blue, green, red, alpha) in the 16-bit lanes of each pixel,
// along the whole register.
__attribute__((target("avx2"), always_inline)) inline __m256i ModulateScaleLanes(uint32_t k) {
  const auto at = [&](int byte) {
    return static_cast<uint64_t>(
               static_cast<uint16_t>(kModulateScales.scale[(k >> 8 * byte) & 0xff]))
           << 16 * byte;
  };
  return _mm256_set1_epi64x(static_cast<int64_t>(at(0) | at(1) | at(2) | at(3)));
}
// ModulateLanes with the constant's scales (ModulateScaleLanes): one multiply a register.
__attribute__((target("avx2"), always_inline)) inline void ModulateScaled(__m256i* lo, __m256i* hi,
                                                                          __m256i scale16,
                                                                          __m256i keep) {
  *lo = _mm256_mulhrs_epi16(_mm256_or_si256(*lo, keep), scale16);
  *hi = _mm256_mulhrs_epi16(_mm256_or_si256(*hi, keep), scale16);
}
__attribute__((target("avx2"), always_inline)) inline __m256i AlphaLanesAvx(__m256i px16) {
  const __m256i alpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6,
                                         7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  return _mm256_shuffle_epi8(px16, alpha);
}

// The texels times the constant on the 16-bit lanes of either half of their unpacked bytes.
__attribute__((target("avx2"), always_inline)) inline __m256i ModulateHalf(__m256i t16,
                                                                           const Modulation& m) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(m.k)), zero);
  const __m256i keep = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(~m.texMask)), zero);
  return Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(t16, keep), k16),
                                    _mm256_set1_epi16(127)));
}
// Eight texels times the constant, as Modulate4 does four.
__attribute__((target("avx2"), always_inline)) inline __m256i Modulate8(__m256i t,
                                                                        const Modulation& m) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(ModulateHalf(_mm256_unpacklo_epi8(t, zero), m),
                             ModulateHalf(_mm256_unpackhi_epi8(t, zero), m));
}

// Blend8 of eight source pixels given as the 16-bit lanes of their unpacked halves.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendHalves(
    FastBlend mode, __m256i slo, __m256i shi, __m256i d, const ShadeLanes& k = ShadeConstants()) {
  if (mode == FastBlend::kAdd) return _mm256_adds_epu8(_mm256_packus_epi16(slo, shi), d);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = k.c255, c127 = k.c127;
  // unpack/pack work within 128-bit lanes, so the pixel order survives the round trip.
  const __m256i alo = AlphaLanesAvx(slo), ahi = AlphaLanesAvx(shi);
  if (mode == FastBlend::kAlpha) {
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i lo = Div255Avx(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo),
                                          _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo))),
                         c127),
        k.div);
    const __m256i hi = Div255Avx(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi),
                                          _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi))),
                         c127),
        k.div);
    return _mm256_packus_epi16(lo, hi);
  }
  // kAlphaAdd
  const __m256i lo = Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo), c127), k.div);
  const __m256i hi = Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), c127), k.div);
  return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), d);
}
// One step of eight pixels of BlendAvx2.
__attribute__((target("avx2"), always_inline)) inline __m256i Blend8(FastBlend mode, __m256i s,
                                                                     __m256i d) {
  if (mode == FastBlend::kAdd) return _mm256_adds_epu8(s, d);
  const __m256i zero = _mm256_setzero_si256();
  return BlendHalves(mode, _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero), d);
}

// Copies count (< 8) 32-bit pixels, one by one: fewer than a library call would cost.
inline void CopyPixels(BYTE* to, const BYTE* from, int count) {
  switch (count) {
    case 7: std::memcpy(to + 24, from + 24, 4); [[fallthrough]];
    case 6: std::memcpy(to + 20, from + 20, 4); [[fallthrough]];
    case 5: std::memcpy(to + 16, from + 16, 4); [[fallthrough]];
    case 4: std::memcpy(to + 12, from + 12, 4); [[fallthrough]];
    case 3: std::memcpy(to + 8, from + 8, 4); [[fallthrough]];
    case 2: std::memcpy(to + 4, from + 4, 4); [[fallthrough]];
    case 1: std::memcpy(to, from, 4); [[fallthrough]];
    default: break;
  }
}

// The channels of R5G6B5 pixels (16-bit lanes) widened by bit replication, as blue | green << 8
// and red | 0xff00 per lane. Each replication x << k | x >> (n - k) of an n-bit field is its
// value times (2^n + 1) shifted down, taken here from the field in place by one high multiply.
__attribute__((target("avx2"), always_inline)) inline void Widen565Lanes(__m256i v, __m256i* bg,
                                                                         __m256i* ra) {
  const __m256i r8 = _mm256_mulhi_epu16(
      _mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xf800))), _mm256_set1_epi16(264));
  const __m256i g8 =
      _mm256_mulhi_epu16(_mm256_and_si256(v, _mm256_set1_epi16(0x07e0)), _mm256_set1_epi16(8320));
  const __m256i b8 = _mm256_mulhi_epu16(_mm256_slli_epi16(v, 11), _mm256_set1_epi16(264));
  *bg = _mm256_or_si256(b8, _mm256_slli_epi16(g8, 8));
  *ra = _mm256_or_si256(r8, _mm256_set1_epi16(static_cast<short>(0xff00)));
}

// Sixteen pixels at a time, as Widen565x8 and Narrow565x8 do eight.
__attribute__((target("avx2"), always_inline)) inline void Widen565x16(__m256i v, __m256i* first,
                                                                       __m256i* second) {
  __m256i bg, ra;
  Widen565Lanes(v, &bg, &ra);
  // Pixels 0-3 and 8-11, then 4-7 and 12-15: unpacking works within 128-bit halves.
  const __m256i lo = _mm256_unpacklo_epi16(bg, ra), hi = _mm256_unpackhi_epi16(bg, ra);
  *first = _mm256_permute2x128_si256(lo, hi, 0x20);
  *second = _mm256_permute2x128_si256(lo, hi, 0x31);
}
// kKept565: the bits of each channel of a pixel (b, g, r as bytes) that R5G6B5 keeps.
constexpr int kKept565 = 0x00f8fcf8;
// keptMask: kKept565 in every lane, which a caller short of registers can pass from memory (the
// compiler would otherwise build it again from an immediate wherever it is used).
__attribute__((target("avx2"), always_inline)) inline __m256i Narrow565x8Avx2(
    __m256i c, __m256i keptMask = _mm256_set1_epi32(kKept565)) {
  // The kept bits of each channel, weighed into 8 times the pixel: (b + 64 g) + 2048 r.
  const __m256i kept = _mm256_and_si256(c, keptMask);
  const __m256i parts = _mm256_maddubs_epi16(kept, _mm256_set1_epi32(0x00014001));
  return _mm256_srli_epi32(_mm256_madd_epi16(parts, _mm256_set1_epi32(0x08000001)), 3);
}
__attribute__((target("avx2"), always_inline)) inline __m256i Narrow565x16(__m256i first,
                                                                           __m256i second) {
  // Values fit 16 bits unsigned, so the unsigned pack keeps them; it works within halves.
  return _mm256_permute4x64_epi64(
      _mm256_packus_epi32(Narrow565x8Avx2(first), Narrow565x8Avx2(second)), 0xd8);
}
// Eight R5G6B5 pixels (a 128-bit load) widened and eight pixels narrowed back, as Widen565x16
// and Narrow565x16 do sixteen.
__attribute__((target("avx2"), always_inline)) inline __m256i Widen565x8Avx2(__m128i v) {
  __m256i bg, ra;
  Widen565Lanes(_mm256_castsi128_si256(v), &bg, &ra);
  // Pixels 0-3 and 4-7 of the low half.
  return _mm256_set_m128i(
      _mm_unpackhi_epi16(_mm256_castsi256_si128(bg), _mm256_castsi256_si128(ra)),
      _mm_unpacklo_epi16(_mm256_castsi256_si128(bg), _mm256_castsi256_si128(ra)));
}
// Eight 16-bit pixels, bytes kAt and kAt + 1 of each 32-bit lane, gathered in order by one byte
// shuffle.
template <int kAt>
__attribute__((target("avx2"), always_inline)) inline __m128i PixelWords8(__m256i lanes) {
  constexpr char a = kAt, b = kAt + 1, z = -128;
  const __m256i gather =
      _mm256_setr_epi8(a, b, a + 4, b + 4, a + 8, b + 8, a + 12, b + 12, z, z, z, z, z, z, z, z, a,
                       b, a + 4, b + 4, a + 8, b + 8, a + 12, b + 12, z, z, z, z, z, z, z, z);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_shuffle_epi8(lanes, gather), 0x08));
}
// Narrow565x8Avx2's sums weighed into 256 times the pixel, 32 (b + 64 g) + 16384 (4 r), so that
// each pixel is bytes 1 and 2 of its lane and one byte shuffle gathers them.
__attribute__((target("avx2"), always_inline)) inline __m128i Narrow565x8Half(
    __m256i c, __m256i keptMask = _mm256_set1_epi32(kKept565)) {
  const __m256i kept = _mm256_and_si256(c, keptMask);
  const __m256i parts = _mm256_maddubs_epi16(kept, _mm256_set1_epi32(0x00044001));
  const __m256i pixels = _mm256_madd_epi16(parts, _mm256_set1_epi32(0x40000020));
  return PixelWords8<1>(pixels);
}

// R5G6B5 pixels widened straight to the 16-bit channel lanes the blends work on (pixels 0, 1 |
// 4, 5 of a step in *lo, 2, 3 | 6, 7 in *hi, as unpacking the bytes of eight pixels leaves
// them), with Widen565Lanes' integers; alpha is left 0 (R5G6B5 keeps none). v holds the eight
// pixels in both 128-bit halves. One byte shuffle puts each pixel's value in its red and green
// lanes and its low byte, shifted up by 8, in its blue lane: every field then lies where one
// mask and one high multiply replicate its bits ((f << 8) * 2112 >> 16 for blue). fields: those
// masks (Widen565Fields), passed as Narrow565x8Avx2's keptMask is.
__attribute__((target("avx2"), always_inline)) inline __m256i Widen565Fields() {
  return _mm256_setr_epi16(
      0x1f00, 0x07e0, static_cast<short>(0xf800), 0, 0x1f00, 0x07e0, static_cast<short>(0xf800), 0,
      0x1f00, 0x07e0, static_cast<short>(0xf800), 0, 0x1f00, 0x07e0, static_cast<short>(0xf800), 0);
}
__attribute__((target("avx2"), always_inline)) inline void Widen565Step(
    __m256i v, __m256i* lo, __m256i* hi, __m256i fields = Widen565Fields()) {
  const __m256i lanes0145 =
      _mm256_setr_epi8(-128, 0, 0, 1, 0, 1, -128, -128, -128, 2, 2, 3, 2, 3, -128, -128, -128, 8, 8,
                       9, 8, 9, -128, -128, -128, 10, 10, 11, 10, 11, -128, -128);
  const __m256i lanes2367 =
      _mm256_setr_epi8(-128, 4, 4, 5, 4, 5, -128, -128, -128, 6, 6, 7, 6, 7, -128, -128, -128, 12,
                       12, 13, 12, 13, -128, -128, -128, 14, 14, 15, 14, 15, -128, -128);
  const __m256i scale = _mm256_setr_epi16(2112, 8320, 264, 0, 2112, 8320, 264, 0, 2112, 8320, 264,
                                          0, 2112, 8320, 264, 0);
  *lo = _mm256_mulhi_epu16(_mm256_and_si256(_mm256_shuffle_epi8(v, lanes0145), fields), scale);
  *hi = _mm256_mulhi_epu16(_mm256_and_si256(_mm256_shuffle_epi8(v, lanes2367), fields), scale);
}
// Eight R5G6B5 pixels from memory as the lanes of one step.
__attribute__((target("avx2"), always_inline)) inline void Widen565StepAt(const BYTE* at,
                                                                          __m256i* lo,
                                                                          __m256i* hi) {
  Widen565Step(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
               lo, hi);
}
// Sixteen R5G6B5 pixels as the lanes of two steps: d[0], d[1] pixels 0-7, d[2], d[3] 8-15.
__attribute__((target("avx2"), always_inline)) inline void Widen565Steps(const BYTE* at,
                                                                         __m256i d[4]) {
  Widen565StepAt(at, &d[0], &d[1]);
  Widen565StepAt(at + 16, &d[2], &d[3]);
}

// The source-alpha blend of BlendOverHalves (16-bit channel lanes, FilterHalves' order) up to
// the high multiply of Div255Avx: each lane is 128 times its blended channel plus a fraction
// below 128, the shift that ends the division left to the caller. spreadLo, spreadHi: the byte
// shuffles that spread each half's alphas over their pixels' channel lanes (AlphaSpread), or ones
// that take some pixels' alpha as 0: those lanes come out as 128 times the target's channel plus
// a fraction, the target pixel as it was.
__attribute__((target("avx2"), always_inline)) inline __m256i AlphaSpread() {
  return _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                          6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
}
__attribute__((target("avx2"), always_inline)) inline void AlphaOverHalvesHigh(
    __m256i slo, __m256i shi, __m256i dlo, __m256i dhi, const ShadeLanes& k, __m256i* lo,
    __m256i* hi, __m256i spreadLo = AlphaSpread(), __m256i spreadHi = AlphaSpread()) {
  const __m256i c255 = k.c255, c127 = k.c127;
  const __m256i alo = _mm256_shuffle_epi8(slo, spreadLo), ahi = _mm256_shuffle_epi8(shi, spreadHi);
  // 255 - alpha as alpha ^ 255 (alpha is at most 255): the constant may then be read from
  // memory by the instruction itself, where registers run short.
  *lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo), c127),
                                            _mm256_mullo_epi16(dlo, _mm256_xor_si256(alo, c255))),
                           k.div);
  *hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), c127),
                                            _mm256_mullo_epi16(dhi, _mm256_xor_si256(ahi, c255))),
                           k.div);
}

// Per-lane multipliers that take AlphaOverHalvesHigh's lanes straight to the fields R5G6B5
// keeps: blue and red the lane >> 10 (the channel >> 3), green the lane >> 9 (>> 2), each the
// shift of a shift of the same product, so exact; alpha 0.
__attribute__((target("avx2"), always_inline)) inline __m256i Narrow565Shifts() {
  return _mm256_setr_epi16(64, 128, 64, 0, 64, 128, 64, 0, 64, 128, 64, 0, 64, 128, 64, 0);
}
// Narrow565x8Half's pixels from AlphaOverHalvesHigh's lanes: each field by one high multiply
// (no mask: nothing of the channel's dropped bits is left), packed to bytes, then b + 32 g and
// 64 r by one multiply-add of bytes and (b + 32 g) + 32 (64 r) by one of words, each pixel in
// the low half of its 32-bit lane. shifts: Narrow565Shifts.
__attribute__((target("avx2"), always_inline)) inline __m128i Narrow565x8High(
    __m256i lo, __m256i hi, __m256i shifts = Narrow565Shifts()) {
  const __m256i fields =
      _mm256_packus_epi16(_mm256_mulhi_epu16(lo, shifts), _mm256_mulhi_epu16(hi, shifts));
  const __m256i parts = _mm256_maddubs_epi16(fields, _mm256_set1_epi32(0x00402001));
  const __m256i pixels = _mm256_madd_epi16(parts, _mm256_set1_epi32(0x00200001));
  return PixelWords8<0>(pixels);
}

// The planned blend of eight source pixels over eight target pixels, both as 16-bit channel
// lanes (FilterHalves' order); the result as bytes. kReplace takes the source.
template <FastBlend kMode>
__attribute__((target("avx2"), always_inline)) inline __m256i BlendOverHalves(
    __m256i slo, __m256i shi, __m256i dlo, __m256i dhi, const ShadeLanes& k = ShadeConstants()) {
  const __m256i c255 = k.c255, c127 = k.c127;
  if constexpr (kMode == FastBlend::kReplace) {
    return _mm256_packus_epi16(slo, shi);
  } else if constexpr (kMode == FastBlend::kAdd) {
    // Saturating byte sums, taken on lanes that hold at most 255 each.
    return _mm256_packus_epi16(_mm256_min_epu16(_mm256_add_epi16(slo, dlo), c255),
                               _mm256_min_epu16(_mm256_add_epi16(shi, dhi), c255));
  } else {
    const __m256i alpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                           6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i alo = _mm256_shuffle_epi8(slo, alpha), ahi = _mm256_shuffle_epi8(shi, alpha);
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(slo, alo), c127);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), c127);
    if constexpr (kMode == FastBlend::kAlpha) {
      lo = _mm256_add_epi16(lo, _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo)));
      hi = _mm256_add_epi16(hi, _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi)));
      return _mm256_packus_epi16(Div255Avx(lo, k.div), Div255Avx(hi, k.div));
    } else {  // kAlphaAdd
      return _mm256_packus_epi16(
          _mm256_min_epu16(_mm256_add_epi16(Div255Avx(lo, k.div), dlo), c255),
          _mm256_min_epu16(_mm256_add_epi16(Div255Avx(hi, k.div), dhi), c255));
    }
  }
}

// Copies count (< 8) 16-bit pixels, as CopyPixels does 32-bit ones.
inline void CopyPixels565(BYTE* to, const BYTE* from, int count) {
  if (count & 4) {
    std::memcpy(to, from, 8);
    to += 8;
    from += 8;
  }
  if (count & 2) {
    std::memcpy(to, from, 4);
    to += 4;
    from += 4;
  }
  if (count & 1) std::memcpy(to, from, 2);
}

// count (< 8) R5G6B5 pixels read straight into a register, the lanes after them zero: read
// through a buffer, a vector load of pieces just stored would wait for them.
inline __m128i LoadFew565(const BYTE* from, int count) {
  uint64_t part[2] = {0, 0};
  int at = 0;
  if (count & 4) {
    std::memcpy(&part[0], from, 8);
    at = 8;
  }
  if (count & 2) {
    uint32_t w;
    std::memcpy(&w, from + at, 4);
    part[at / 8] |= static_cast<uint64_t>(w) << (8 * (at % 8));
    at += 4;
  }
  if (count & 1) {
    uint16_t h;
    std::memcpy(&h, from + at, 2);
    part[at / 8] |= static_cast<uint64_t>(h) << (8 * (at % 8));
  }
  return _mm_set_epi64x(static_cast<long long>(part[1]), static_cast<long long>(part[0]));
}

// ---- rows of turned primitives in one pass (span_turned.cpp) ----

// Whether the switch of SetTurnedRowsFused lets the one-pass rows draw.
bool TurnedRowsFused();
// Whether ShadeAlongRow can take the rows of a planned draw: a 32-bit texture the sampler
// takes, no alpha test, a planned blend or none, an A8R8G8B8 or undithered R5G6B5 target, AVX2.
inline bool FusesTurnedRows(const Pipeline& p) {
  return (p.fast.turnedKernels & KernelSwitches()) == (kTurnedFused | kAvx2Allowed);
}
// Draws pixels [x, x + n) of row y (n <= kChunk) of a primitive whose stage result is the
// constant times the texel (Interp::fastConstant) as FetchAlongRow and ShadeRow would; false
// (nothing drawn) when FetchAlongRow would refuse them.
bool ShadeAlongRow(const Pipeline& p, const Interp& in, int y, int x, int n);

// The rows of one primitive of a turned quad (span_turned_quad.cpp), with what their starts share
// worked out once: the modulation, the row routine and, where StartWalk takes every row of the
// primitive's covered columns and rows, the walk's step and scale, so that a row only places
// its start. The same rows as ShadeAlongRow (AVX2) or ShadeAlongRowSse2 give.
// A primitive's modulation as the 16-bit lanes of ModulateHalf's operands, with the shading
// constants (ShadeLanes), made once for its rows: read from memory by the rows, where a step
// is short of registers they are folded into its operations instead of being built again.
struct TurnedConstants {
  bool on;
  int16_t k16[16], keep[16], c127[16], c255[16], div[16];
};
void MakeTurnedConstants(const Modulation& m, TurnedConstants* out);
// What the walks' starts of both primitives of a turned quad read (QuadOrigins), in the lanes u,
// v of primitive 0, then of primitive 1: the texture planes' c, -a and b, the origin's x and y,
// and the texture's size times kWalkOne.
struct OriginLanes {
  alignas(32) double c[4], minusA[4], b[4], x0[4], y0[4], size[4];
};
struct TurnedRows {
  bool avx2 = false, inside = false;
  // Where inside: every row's walk start also within kWalkNearLimit.
  bool near = false;
  Modulation m{};
  // Left unset until ForRows (a quad's rows are made for every turned quad): set there for AVX2.
  TurnedConstants k;
  double w = 0, h = 0;
  int64_t du = 0, dv = 0;
  // Of (du, dv): those of every filtered row that Start takes; set by ForRows.
  WalkLanes lanes;
  // Columns [x0, x1) and rows [y0, y1] bound every row to be drawn.
  void Setup(const Pipeline& p, const Interp& in, bool useAvx2, int x0, int y0, int x1, int y1);
  // Setup of two primitives of one draw at once, with AVX2 (only where UseAvx2): out[k] as
  // Setup(p, *in[k], true, rows[k].xStart, rows[k].yStart, rows[k].xEnd, rows[k].yEnd) leaves
  // it, and where either's rows are filtered, *origins for both.
  static void SetupTwoAvx2(const Pipeline& p, const Interp* const in[2], const TriangleRows rows[2],
                           TurnedRows out[2], OriginLanes* origins);
  // After Setup, what the rows drawn one by one read and a quad drawn as steps does not: the
  // constants (AVX2) and the walk's lanes.
  void ForRows() {
    if (avx2) MakeTurnedConstants(m, &k);
    MakeWalkLanes(du, dv, &lanes);
  }
  // StartRow for row y of the primitive: where every row passes StartWalk's test, its and
  // StartRow's operations without the tests.
  __attribute__((always_inline)) bool Start(const Pipeline& p, const Interp& in, int y, int x,
                                            int n, RowStart* s) const {
    if (!inside) return StartRow(p, in, y, x, n, s);
    RowTerms(p, in, y, s);
    double tx, ty;
    WalkOrigin(*s, x, w, h, &tx, &ty);
    s->walk =
        RowWalk{static_cast<int64_t>(tx * kWalkOne), static_cast<int64_t>(ty * kWalkOne), du, dv};
    return true;
  }
  // ShadeAlongRowSse2 of pixels [x, x + n) of row y (n <= kChunk), without AVX2.
  bool Draw(const Pipeline& p, const Interp& in, int y, int x, int n) const;
};

// A turned quad's two primitives, whose rows DrawTurnedQuad walks together.
struct QuadRows {
  TriangleRows rows[2];
  Interp in[2];
  TurnedRows turned[2];
  bool has[2];
  // Made with turned where both primitives have rows, with AVX2.
  OriginLanes origins;
  // Whether both primitives' edges were made as `lanes` (TriangleRows::PairLanesTwoAvx2), not
  // in their rows.
  bool laned;
  TriangleRows::PairLanes lanes;
  // Where both have a span on a row and the spans meet, they are drawn as one row (the same
  // stage constant and filter): draw.Pair below.
  bool joins;
  int y0, y1;  // the rows of either
};
// static_cast<int64_t> of four doubles (truncation toward zero) for |x| < 2^63, the conversion
// AVX2 lacks: the mantissa with its leading bit shifted right by the bits below the binary point
// or left by those above it (a shift of 64 bits or more, or of a negative count, gives 0), then
// the sign applied. Zero and subnormal values shift right by 1075 bits and give 0.
__attribute__((target("avx2"), always_inline)) inline __m256i TruncateToInt64x4(__m256d x) {
  const __m256i bits = _mm256_castpd_si256(x);
  constexpr int64_t kLead = int64_t{1} << 52;
  const __m256i mantissa = _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(kLead - 1)),
                                           _mm256_set1_epi64x(kLead));
  const __m256i exponent = _mm256_and_si256(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(0x7ff));
  // |x| = mantissa 2^(exponent - 1075)
  const __m256i point = _mm256_set1_epi64x(1075);
  const __m256i magnitude =
      _mm256_or_si256(_mm256_srlv_epi64(mantissa, _mm256_sub_epi64(point, exponent)),
                      _mm256_sllv_epi64(mantissa, _mm256_sub_epi64(exponent, point)));
  const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), bits);
  return _mm256_sub_epi64(_mm256_xor_si256(magnitude, negative), negative);
}

// The same for |x| < 2^51: x rounded toward zero, plus 1.5 2^52, has it as the low bits of its
// mantissa exactly (the sum is in [2^52, 2^53), where a double's step is 1).
__attribute__((target("avx2"), always_inline)) inline __m256i TruncateNearToInt64x4(__m256d x) {
  const __m256d bias = _mm256_set1_pd(0x1.8p52);
  const __m256d whole = _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(whole, bias)),
                          _mm256_castpd_si256(bias));
}

// The walks' starts of a turned quad's rows for both primitives at once, where TurnedRows::Start
// places every row of both without its tests (TurnedRows::inside): lanes u, v of primitive 0,
// then of primitive 1, each with RowTerms' and WalkOrigin's operations.
class QuadOrigins {
 public:
  __attribute__((target("avx2"))) QuadOrigins(const Pipeline&, const QuadRows& q)
      : on_(q.has[0] && q.has[1] && q.turned[0].inside && q.turned[1].inside) {
    if (!on_) return;
    // Both inside: both set up together (TurnedRows::SetupTwoAvx2), with q.origins.
    const OriginLanes& o = q.origins;
    c_ = _mm256_load_pd(o.c);
    minusA_ = _mm256_load_pd(o.minusA);
    b_ = _mm256_load_pd(o.b);
    x0_ = _mm256_load_pd(o.x0);
    y0_ = _mm256_load_pd(o.y0);
    size_ = _mm256_load_pd(o.size);
    for (int k = 0; k < 2; ++k) steps_[k] = {q.turned[k].du, q.turned[k].dv};
  }
  bool on() const { return on_; }
  // The walks' starts of row y (a whole number, in every lane: a loop counts its rows in a
  // register) from pixel x[k] of each primitive k, given as -x[0], -x[0], -x[1], -x[1]: u, v of
  // primitive 0's, then of primitive 1's, the integers Walks gives where both primitives' rows
  // are near (TurnedRows::near; lanes of a primitive without a span there are left as they
  // come).
  __attribute__((target("avx2"), always_inline)) __m256i Starts(__m256d y, __m128i minusX) const {
    return TruncateNearToInt64x4(Positions(y, minusX));
  }
  // -x[0], -x[0], -x[1], -x[1] as Starts takes them.
  __attribute__((target("avx2"), always_inline)) static __m128i MinusX(const int x[2]) {
    return _mm_shuffle_epi32(
        _mm_sub_epi32(_mm_setzero_si128(), _mm_insert_epi32(_mm_cvtsi32_si128(x[0]), x[1], 1)),
        _MM_SHUFFLE(1, 1, 0, 0));
  }
  // The walks of row y from pixel x[k] of each primitive k, into *walk[k].
  __attribute__((target("avx2"), always_inline)) void Walks(int y, const int x[2],
                                                            RowWalk* const walk[2]) const {
    const __m256d t = Positions(_mm256_set1_pd(y), MinusX(x));
    alignas(32) double at[4];
    _mm256_store_pd(at, t);
    for (int k = 0; k < 2; ++k)
      *walk[k] = RowWalk{static_cast<int64_t>(at[2 * k]), static_cast<int64_t>(at[2 * k + 1]),
                         steps_[k].du, steps_[k].dv};
  }

 private:
  // The walk positions of row y from pixel x (as Starts takes it) of each primitive (times
  // 2^32), before their truncation to integers: ((c + a (x - x0)) + b (y - y0)) size - 0.5, each
  // step rounded as written. The same roundings with -a times x0 - x (each product and sum only
  // negated), and with size and 0.5 times 2^32 (each result only scaled by a power of two).
  __attribute__((target("avx2"), always_inline)) __m256d Positions(__m256d y,
                                                                   __m128i minusX) const {
    const __m256d bu = _mm256_mul_pd(b_, _mm256_sub_pd(y, y0_));
    const __m256d minusDx = _mm256_add_pd(_mm256_cvtepi32_pd(minusX), x0_);
    return _mm256_sub_pd(
        _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(c_, _mm256_mul_pd(minusA_, minusDx)), bu), size_),
        _mm256_set1_pd(0.5 * kWalkOne));
  }

  bool on_;
  __m256d c_, minusA_, b_, x0_, y0_, size_;
  struct {
    int64_t du, dv;
  } steps_[2];
};

// The covered pixels [x0[k], x1[k]) of each primitive k of q on the rows from q.y0 in order,
// on[k] false where none: each primitive's TriangleRows stepped from q.y0 (where its edges
// start) to its last row.
struct QuadSpans {
  QuadRows& q;
  __attribute__((always_inline)) void Row(int y, int x0[2], int x1[2], bool on[2]) {
    for (int k = 0; k < 2; ++k)
      on[k] = q.has[k] && y <= q.rows[k].yEnd && q.rows[k].Span(&x0[k], &x1[k]) &&
              y >= q.rows[k].yStart;
  }
};

// The same spans with AVX2: the edges of both primitives stepped together a row in the 64-bit
// lanes of two registers (TriangleRows' q and r, stepped exactly), one holding the edges that
// bound a row's start, the other those that bound its end, two of each primitive (an edge
// twice where it has one). A row starts at -min q of its start edges and ends at min q of its
// end edges, within the clip rectangle's columns. A quad with an edge along the rows walks
// each primitive's TriangleRows instead (QuadSpans).
class QuadSpansAvx2 {
 public:
  // With `narrow`, the edges also as Edges32 where they keep within 32 bits (narrow()).
  __attribute__((target("avx2"))) explicit QuadSpansAvx2(QuadRows& q, bool narrow = false)
      : scalar_{q} {
    int64_t clip[4];  // -ClipLo() and ClipHi() of each primitive
    for (int k = 0; k < 2; ++k) {
      const TriangleRows& rows = q.rows[k];
      // Rows outside the primitive's are left empty by one unsigned test of y - top_; where it
      // has none, every row by columns that leave none (its lanes stay 0, so lo 1 > hi 0).
      top_[k] = q.has[k] ? rows.yStart : 0;
      rowsAfterTop_[k] = q.has[k] ? static_cast<unsigned>(rows.yEnd - rows.yStart) : UINT_MAX;
      clip[2 * k] = q.has[k] ? -rows.ClipLo() : -1;
      clip[2 * k + 1] = q.has[k] ? rows.ClipHi() : 0;
    }
    clip_ = _mm256_setr_epi64x(clip[0], clip[1], clip[2], clip[3]);
    if (q.laned && narrow && q.lanes.narrow) {
      // Made narrow with the lanes: the rows step those alone.
      const TriangleRows::PairLanes& l = q.lanes;
      const __m256i d = Load32(l.d32);
      edges32_ = Edges32{_mm256_add_epi32(Load32(l.q32), OnePast()),
                         Load32(l.r32),
                         d,
                         _mm256_sub_epi32(d, _mm256_set1_epi32(1)),
                         Load32(l.dq32),
                         Load32(l.dr32),
                         Clip32()};
      narrow_ = true;
      return;
    }
    if (q.laned)
      LanesOf(q.lanes);
    else
      EdgeLanes(q);
    // Lanes made by PairLanesTwoAvx2 were found not narrow there.
    if (narrow && !flat_ && !q.laned) narrow_ = Narrow(int64_t{q.y1} - q.y0 + 1);
  }
  // The edges in the 32-bit lanes of one register each: the first start edge of primitive 0, of
  // primitive 1, the first end edge of each, then the second of each the same way (the clip
  // lanes: -ClipLo() for the start edges, ClipHi() + 1 for the end edges): one register stepped a
  // row instead of two, whose halves' smaller lanes are the rows' bounds. The end edges' q lanes
  // are one past the edge's, stepped alike: their bound is the column past a row's span.
  struct Edges32 {
    __m256i q, r, d, dm1, dq, dr, clip;
  };
  // Whether edges32() holds the edges (made with `narrow`, no edge along the rows, and every
  // value the rows reach within 32 bits). Row and Stepped are for quads that are not.
  bool narrow() const { return narrow_; }
  const Edges32& edges32() const { return edges32_; }
  // A row's bounds from Edges32, which are then stepped to the next row: -x0 of primitive 0's
  // span [x0, x1), of primitive 1's, x1 of primitive 0's, of primitive 1's, in both halves, each
  // within the clip (no span where x0 >= x1, or where the row is not within the primitive's).
  // Where the quad is narrow(), every count x1 - x0, and x1 - x0 of the two primitives' spans
  // taken the other way, is exact in 32 bits (none wraps).
  __attribute__((target("avx2"), always_inline)) static __m256i Bounds32(Edges32& e) {
    const __m256i m = _mm256_min_epi32(e.q, _mm256_permute4x64_epi64(e.q, 0x4e));
    const __m256i bound = _mm256_min_epi32(m, e.clip);
    const __m256i r = _mm256_add_epi32(e.r, e.dr);
    const __m256i over = _mm256_cmpgt_epi32(r, e.dm1);
    e.r = _mm256_sub_epi32(r, _mm256_and_si256(e.d, over));
    e.q = _mm256_add_epi32(e.q, _mm256_sub_epi32(e.dq, over));
    return bound;
  }
  __attribute__((target("avx2"))) void Row(int y, int x0[2], int x1[2], bool on[2]) {
    if (flat_) {
      scalar_.Row(y, x0, x1, on);
      return;
    }
    Stepped(y, x0, x1, on);
  }
  // Whether row y is among primitive k's rows (its span there may still be empty), as Row tests
  // it before the span. It changes only at the rows Breaks gives.
  bool Within(int k, int y) const { return static_cast<unsigned>(y - top_[k]) <= rowsAfterTop_[k]; }
  // Each primitive's first row and the row after its last (modulo 2^32, as Within counts).
  void Breaks(int at[4]) const {
    for (int k = 0; k < 2; ++k) {
      at[2 * k] = top_[k];
      at[2 * k + 1] = static_cast<int>(static_cast<unsigned>(top_[k]) + rowsAfterTop_[k] + 1u);
    }
  }
  // Row where flat() is false: no call, so that a loop of it can keep the lanes in registers.
  __attribute__((target("avx2"), always_inline)) void Stepped(int y, int x0[2], int x1[2],
                                                              bool on[2]) {
    // Lanes: min q of the first primitive's start edges, of its end edges, then the second's,
    // each within its clip lane: -lo and hi of the first primitive's span, then the second's.
    const __m256i a = _mm256_unpacklo_epi64(q_[0], q_[1]), b = _mm256_unpackhi_epi64(q_[0], q_[1]);
    const __m256i m = _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(a, b));
    alignas(32) int64_t bound[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bound),
                       _mm256_blendv_epi8(m, clip_, _mm256_cmpgt_epi64(m, clip_)));
    Step(0);
    Step(1);
    for (int k = 0; k < 2; ++k) {
      const int64_t lo = -bound[2 * k], hi = bound[2 * k + 1];
      on[k] = Within(k, y) && lo <= hi;
      x0[k] = static_cast<int>(lo);
      x1[k] = static_cast<int>(hi) + 1;
    }
  }

 private:
  struct Lanes {
    __m256i d, dm1, dq, dr;
  };
  // The lanes of each primitive's start and end edges (two of each, an edge twice where it
  // has one), from the first rows' edges, one by one.
  __attribute__((target("avx2"))) void EdgeLanes(const QuadRows& q) {
    alignas(32) int64_t v[5][2][4];  // q, r, d, dq, dr of the start and the end lanes
    for (int k = 0; k < 2; ++k) {
      const TriangleRows& rows = q.rows[k];
      TriangleRows::Edge bound[2][2];  // every one set below before it is read
      int count[2] = {0, 0};
      for (int i = 0; q.has[k] && i < 3; ++i) {
        const TriangleRows::Edge e = rows.EdgeAt(i, q.y0);
        if (e.side == 0) {
          flat_ = true;
          continue;
        }
        const int which = e.side > 0 ? 0 : 1;
        if (count[which] < 2) bound[which][count[which]++] = e;
      }
      for (int which = 0; which < 2; ++which) {
        if (count[which] == 0) bound[which][0] = TriangleRows::Edge{0, 0, 1, 0, 0, 0};
        if (count[which] < 2) bound[which][1] = bound[which][0];
        for (int j = 0; j < 2; ++j) {
          const TriangleRows::Edge& e = bound[which][j];
          const int lane = 2 * k + j;
          v[0][which][lane] = e.q;
          v[1][which][lane] = e.r;
          v[2][which][lane] = e.d;
          v[3][which][lane] = e.dq;
          v[4][which][lane] = e.dr;
        }
      }
    }
    for (int which = 0; which < 2; ++which) {
      q_[which] = Load(v[0][which]);
      r_[which] = Load(v[1][which]);
      Lanes& l = lanes_[which];
      l.d = Load(v[2][which]);
      l.dm1 = _mm256_sub_epi64(l.d, _mm256_set1_epi64x(1));
      l.dq = Load(v[3][which]);
      l.dr = Load(v[4][which]);
    }
  }
  // The same lanes where both primitives' edges were made as PairLanes.
  __attribute__((target("avx2"))) void LanesOf(const TriangleRows::PairLanes& from) {
    if (from.narrow) {
      // Each kind's lanes k0j0, k0j1, k1j0, k1j1 from their places among the 32-bit ones.
      for (int which = 0; which < 2; ++which) {
        const __m256i order = which == 0 ? _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0)
                                         : _mm256_setr_epi32(2, 6, 3, 7, 0, 0, 0, 0);
        const auto wide = [&](const int32_t* v) __attribute__((target("avx2"), always_inline)) {
          return _mm256_cvtepi32_epi64(
              _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(Load32(v), order)));
        };
        q_[which] = wide(from.q32);
        r_[which] = wide(from.r32);
        Lanes& l = lanes_[which];
        l.d = wide(from.d32);
        l.dm1 = _mm256_sub_epi64(l.d, _mm256_set1_epi64x(1));
        l.dq = wide(from.dq32);
        l.dr = wide(from.dr32);
      }
      return;
    }
    for (int which = 0; which < 2; ++which) {
      q_[which] = Load(from.q[which]);
      r_[which] = Load(from.r[which]);
      Lanes& l = lanes_[which];
      l.d = Load(from.d[which]);
      l.dm1 = _mm256_sub_epi64(l.d, _mm256_set1_epi64x(1));
      l.dq = Load(from.dq[which]);
      l.dr = Load(from.dr[which]);
    }
  }
  __attribute__((target("avx2"), always_inline)) static __m256i Load(const int64_t* v) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
  }
  // Edges32 from the 64-bit lanes, where every lane keeps within 32 bits through `rows` rows
  // (below 2^31): false otherwise.
  __attribute__((target("avx2"))) bool Narrow(int64_t rows) {
    // r and dr are within [0, d): r + dr is below 2^31 where d is at most 2^30; q moves by at
    // most |dq| + 1 a row, so |q| + rows (|dq| + 1) bounds it (exact where |dq| is at most
    // 2^30, as the 32-bit multiply needs, and rows below 2^31). q within 2^30 - 1 (the end
    // edges' lanes one more) keeps the sum of two bounds, a row's count, from wrapping.
    const __m256i limit = _mm256_set1_epi64x(int64_t{1} << 30);
    const __m256i most = _mm256_set1_epi64x((int64_t{1} << 30) - 1);
    const __m256i rowCount = _mm256_set1_epi64x(rows);
    const __m256i lowest = _mm256_sub_epi64(_mm256_setzero_si256(), limit);
    __m256i past = _mm256_setzero_si256();
    for (int which = 0; which < 2; ++which) {
      const __m256i q = q_[which], dq = lanes_[which].dq;
      const __m256i reach = _mm256_add_epi64(
          Magnitude(q),
          _mm256_mul_epu32(rowCount, _mm256_add_epi64(Magnitude(dq), _mm256_set1_epi64x(1))));
      past = _mm256_or_si256(past, _mm256_cmpgt_epi64(lanes_[which].d, limit));
      past = _mm256_or_si256(
          past, _mm256_or_si256(_mm256_cmpgt_epi64(q, limit), _mm256_cmpgt_epi64(lowest, q)));
      past = _mm256_or_si256(
          past, _mm256_or_si256(_mm256_cmpgt_epi64(dq, limit), _mm256_cmpgt_epi64(lowest, dq)));
      past = _mm256_or_si256(past, _mm256_cmpgt_epi64(reach, most));
    }
    if (!_mm256_testz_si256(past, past)) return false;
    const __m256i d = Pack(lanes_[0].d, lanes_[1].d);
    edges32_ = Edges32{_mm256_add_epi32(Pack(q_[0], q_[1]), OnePast()),
                       Pack(r_[0], r_[1]),
                       d,
                       _mm256_sub_epi32(d, _mm256_set1_epi32(1)),
                       Pack(lanes_[0].dq, lanes_[1].dq),
                       Pack(lanes_[0].dr, lanes_[1].dr),
                       Clip32()};
    return true;
  }
  // Edges32's clip lanes: clip_ holds -ClipLo() and ClipHi() of primitive 0, then of primitive 1;
  // the end edges' one past, as their q lanes are.
  __attribute__((target("avx2"), always_inline)) __m256i Clip32() const {
    return _mm256_add_epi32(
        _mm256_permutevar8x32_epi32(clip_, _mm256_setr_epi32(0, 4, 2, 6, 0, 4, 2, 6)), OnePast());
  }
  // One in the end edges' lanes of Edges32, nought in the start edges'.
  __attribute__((target("avx2"), always_inline)) static __m256i OnePast() {
    return _mm256_setr_epi32(0, 0, 1, 1, 0, 0, 1, 1);
  }
  __attribute__((target("avx2"), always_inline)) static __m256i Load32(const int32_t* v) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
  }
  // |x| of each 64-bit lane (x above -2^63).
  __attribute__((target("avx2"), always_inline)) static __m256i Magnitude(__m256i x) {
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), x);
    return _mm256_sub_epi64(_mm256_xor_si256(x, negative), negative);
  }
  // The low halves of start lanes [k0j0 k0j1 k1j0 k1j1] and of end lanes as Edges32 has them:
  // k0j0, k1j0 of the start lanes, the same of the end lanes, then the same of j1.
  __attribute__((target("avx2"), always_inline)) static __m256i Pack(__m256i start, __m256i end) {
    return _mm256_blend_epi32(
        _mm256_permutevar8x32_epi32(start, _mm256_setr_epi32(0, 4, 0, 0, 2, 6, 0, 0)),
        _mm256_permutevar8x32_epi32(end, _mm256_setr_epi32(0, 0, 0, 4, 0, 0, 2, 6)), 0xcc);
  }
  // The next row: the carry without a branch, as TriangleRows::Span takes it.
  __attribute__((target("avx2"), always_inline)) void Step(int which) {
    const Lanes& l = lanes_[which];
    const __m256i r = _mm256_add_epi64(r_[which], l.dr);
    const __m256i over = _mm256_cmpgt_epi64(r, l.dm1);
    r_[which] = _mm256_sub_epi64(r, _mm256_and_si256(l.d, over));
    q_[which] = _mm256_add_epi64(q_[which], _mm256_sub_epi64(l.dq, over));
  }

  QuadSpans scalar_;
  __m256i q_[2], r_[2];  // [0] the start edges, [1] the end edges
  Lanes lanes_[2];
  __m256i clip_;
  int top_[2];
  unsigned rowsAfterTop_[2];
  bool flat_ = false;
  bool narrow_ = false;
  Edges32 edges32_{};  // zeroes where narrow_ is false: never read then
};

// Draws the rows of q, each pixel after the first primitive's write before the second's: a
// row's spans in that order, or as one row where they meet (sharing no pixel). spans.Row gives
// each row's spans (QuadSpans, QuadSpansAvx2); draw.One(k, y, x, n, ahead) draws the span of
// primitive k in one pass, draw.Pair(first, y, x, n1, n2, ahead) a row of primitive first's span
// and the other's after it; either false (nothing drawn) where it refuses, and the span routine
// then draws each span. draw.Ready(y, x0, on, &ahead) works out what the row's drawing needs of
// its spans' starts (Draw::Ahead) a row before it is drawn: that work, and the next row's spans,
// then run beside the drawing of the row before instead of waiting for it to end.
template <typename Draw, typename Spans>
inline void WalkQuadRows(const Pipeline& p, const QuadRows& q, const Draw& draw, Spans& spans) {
  struct Row {
    int x0[2], x1[2];
    bool on[2];
    typename Draw::Ahead ahead;
  };
  const auto next = [&](int y, Row& r) {
    spans.Row(y, r.x0, r.x1, r.on);
    draw.Ready(y, r.x0, r.on, &r.ahead);
  };
  const auto row = [&](int y, const Row& r) {
    if (q.joins && r.on[0] && r.on[1]) {
      const int first = r.x1[0] == r.x0[1] ? 0 : 1, second = 1 - first;
      if (r.x1[first] == r.x0[second] && r.x1[first] - r.x0[first] <= kChunk &&
          r.x1[second] - r.x0[second] <= kChunk &&
          draw.Pair(first, y, r.x0[first], r.x1[first] - r.x0[first], r.x1[second] - r.x0[second],
                    r.ahead))
        return;
    }
    for (int k = 0; k < 2; ++k) {
      if (!r.on[k]) continue;
      const int n = r.x1[k] - r.x0[k];
      if (q.in[k].fastConstant && n <= kChunk && draw.One(k, y, r.x0[k], n, r.ahead)) continue;
      p.span(p, q.in[k], y, r.x0[k], r.x1[k]);
    }
  };
  // Two rows a turn, each made ready while the other is drawn.
  if (q.y0 > q.y1) return;
  Row even, odd;
  next(q.y0, even);
  for (int y = q.y0;; y += 2) {
    if (y < q.y1) next(y + 1, odd);
    row(y, even);
    if (y + 1 > q.y1) break;
    if (y + 1 < q.y1) next(y + 2, even);
    row(y + 1, odd);
    if (y + 2 > q.y1) break;
  }
}
// WalkQuadRows with AVX2 rows of the target and blend of p (span_turned.cpp).
void DrawQuadRowsAvx2(const Pipeline& p, QuadRows& q);

// The same in SSE2 for filtered rows (span_turned_sse2.cpp): whether ShadeAlongRowSse2 can take
// the rows of a planned draw (as FusesTurnedRows, without AVX2), and pixels [x, x + n) of row y
// (n <= kChunk) drawn as FetchAlongRow and ShadeRow would; false (nothing drawn) where
// FetchAlongRow would refuse them or the primitive is not filtered.
inline bool FusesTurnedRowsSse2(const Pipeline& p) {
  return (p.fast.turnedKernels & KernelSwitches() & kTurnedFused) != 0;
}
bool ShadeAlongRowSse2(const Pipeline& p, const Interp& in, int y, int x, int n);
// Draws the row from its start s (filtered) with the constant of m.
void ShadeStartedRowSse2(const Pipeline& p, const RowStart& s, const Modulation& m, int y, int x,
                         int n);
// Draws a row of two filtered spans side by side with the constant of m: pixels [x, x + split)
// from start `first`, the others from `second` (started at x + split).
void ShadeStartedPairSse2(const Pipeline& p, const RowStart& first, const RowStart& second,
                          int split, const Modulation& m, int y, int x, int n);

// Fn<kMode, kTarget>::Run for a planned blend into a planned target; nullptr for other blends
// (the one-pass routines of the turned rows and steps, made for each blend and target).
template <template <FastBlend, FastTarget> class Fn, FastTarget kTarget>
constexpr auto RunFor(FastBlend mode) -> decltype(&Fn<FastBlend::kReplace, kTarget>::Run) {
  switch (mode) {
    case FastBlend::kReplace: return &Fn<FastBlend::kReplace, kTarget>::Run;
    case FastBlend::kAlpha: return &Fn<FastBlend::kAlpha, kTarget>::Run;
    case FastBlend::kAdd: return &Fn<FastBlend::kAdd, kTarget>::Run;
    case FastBlend::kAlphaAdd: return &Fn<FastBlend::kAlphaAdd, kTarget>::Run;
    default: return nullptr;
  }
}
template <template <FastBlend, FastTarget> class Fn>
constexpr auto RunFor(FastTarget target, FastBlend mode)
    -> decltype(&Fn<FastBlend::kReplace, FastTarget::kArgb>::Run) {
  switch (target) {
    case FastTarget::kRgb565: return RunFor<Fn, FastTarget::kRgb565>(mode);
    case FastTarget::kXrgb: return RunFor<Fn, FastTarget::kXrgb>(mode);
    default: return RunFor<Fn, FastTarget::kArgb>(mode);
  }
}

}  // namespace d3d8raster::detail
