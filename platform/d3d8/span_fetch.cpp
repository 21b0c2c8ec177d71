// Texel fetch of the specialised routines: point samples, and bilinear samples with 8-bit
// weights computed as
//   column value  c = (t0 (256 - wy) + t1 wy) >> 1          (fits a signed 16-bit lane)
//   sample          (cl (256 - wx) + cr wx + 16384) >> 15
// the same integer formula in the SIMD and the scalar code. With both weights 0 the sample is
// the texel itself.
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_sse2.h"

namespace d3d8raster::detail {
namespace {

// Texel x of a row as 32 bits with alpha in the top byte. kOther unpacks by the texture's format
// at run time; the other two copy four bytes with memcpy, so the row needs no alignment. For kXrgb
// the unused top byte becomes 255, which lets the filters treat alpha like the other channels: 255
// on all four texels filters back to 255.
template <FastTexel F>
inline uint32_t LoadTexel(const Texture& t, const BYTE* row, int x) {
  if constexpr (F == FastTexel::kOther) {
    return UnpackColor(t.format, row + x * BytesPerPixel(t.format));
  } else {
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return F == FastTexel::kXrgb ? (v | 0xff000000u) : v;
  }
}

// Switches on the format for each texel, where the row functions below switch once per call.
// FetchAt, which takes one sample, uses it.
uint32_t LoadAny(const Pipeline& p, const BYTE* row, int x) {
  const Texture& t = p.stages[0].texture;
  switch (p.fast.texel) {
    case FastTexel::kArgb: return LoadTexel<FastTexel::kArgb>(t, row, x);
    case FastTexel::kXrgb: return LoadTexel<FastTexel::kXrgb>(t, row, x);
    default: return LoadTexel<FastTexel::kOther>(t, row, x);
  }
}

// Nearest texels of one texture row. The columns and the row must already be wrapped or clamped
// into the texture, because nothing here checks them.
template <FastTexel F>
void PointRow(const Texture& t, const int32_t* columns, int row, int n, uint32_t* out) {
  // The row is widened before the multiplication so that a large row times the pitch is not
  // computed in int.
  const BYTE* r = t.bits + static_cast<ptrdiff_t>(row) * t.pitch;
  for (int i = 0; i < n; ++i) out[i] = LoadTexel<F>(t, r, columns[i]);
}

// Bilinear pixels that each load their own four texels, with no shared column buffer. BilinearRow
// uses it where the touched texels exceed its buffer, and for the last pixel of an odd count. It
// uses the same integers as the buffered path, so a pixel's value does not depend on which path
// drew it.
template <FastTexel F>
void BilinearRowGather(const Texture& t, const BilinearColumn* columns, const BYTE* r0,
                       const BYTE* r1, __m128i w0, __m128i w1, int n, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(16384);
  for (int i = 0; i < n; ++i) {
    const BilinearColumn& c = columns[i];
    // The left texel goes in the low 32 bits and the right one next to it, so one vertical blend
    // serves both.
    const __m128i top =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r0, c.x0))),
                           _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r0, c.x1))));
    const __m128i bottom =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r1, c.x0))),
                           _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r1, c.x1))));
    // [left b g r a | right b g r a] blended vertically, then interleaved left/right per channel.
    const __m128i v =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), w0),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), w1)),
                       1);
    // Left and right values of a channel become neighbours, so that madd forms cl * (low half of
    // pair) + cr * (high half). The low half therefore has to be 256 - wx and the high half wx.
    const __m128i lr = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    // With cl = 12800 (texel 100), cr = 25600 (texel 200) and wx = 64: 12800 * 192 + 25600 * 64 +
    // 16384 = 4112384, and >> 15 gives 125.
    const __m128i s =
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lr, _mm_set1_epi32(c.pair)), half), 15);
    // The channels are at most 255, so neither saturating pack changes a value; they only narrow
    // the lanes.
    const __m128i p16 = _mm_packs_epi32(s, s);
    out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p16, p16)));
  }
}

// Filters in two passes: each texel from lo to hi is blended down once into a buffer, then each
// pixel blends two buffered texels across. Neighbouring pixels share the vertical work when a
// texture is magnified. Each x0 and x1 must lie within lo..hi, since both index the buffer
// relative to lo, and row0 and row1 must already be addressed.
template <FastTexel F>
void BilinearRow(const Texture& t, const BilinearColumn* columns, int lo, int hi, int row0,
                 int row1, int wy, int n, uint32_t* out) {
  const BYTE* r0 = t.bits + static_cast<ptrdiff_t>(row0) * t.pitch;
  const BYTE* r1 = t.bits + static_cast<ptrdiff_t>(row1) * t.pitch;
  const __m128i zero = _mm_setzero_si128();
  const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - wy));
  const __m128i w1 = _mm_set1_epi16(static_cast<short>(wy));
  // The buffer holds kSpanTexels texels. A strongly minified row can touch more, and then most of
  // them might go unused, so each pixel fetches its own.
  if (hi - lo + 1 > kSpanTexels) {
    BilinearRowGather<F>(t, columns, r0, r1, w0, w1, n, out);
    return;
  }
  // Vertical pass over the texels the chunk touches: four 16-bit channels per texel.
  alignas(16) int16_t column[kSpanTexels * 4 + 8];
  const int count = hi - lo + 1;
  for (int i = 0; i < count; i += 2) {
    __m128i top, bottom;
    if constexpr (F == FastTexel::kOther) {
      // For an odd count the second texel of the last step repeats hi, so nothing beyond hi is
      // read. Its column values are never used.
      const int x = lo + i, x2 = std::min(lo + i + 1, hi);
      top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r0, x))),
                               _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r0, x2))));
      bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r1, x))),
                                  _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r1, x2))));
    } else if (i + 1 < count) {
      // Eight bytes are two texels, and the test on count ensures that the second is no further
      // than hi.
      top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + 4 * (lo + i)));
      bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + 4 * (lo + i)));
    } else {
      // The last texel of an odd count is loaded alone, because an eight-byte load would read past
      // hi, possibly past the end of the row.
      top = _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r0, lo + i)));
      bottom = _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r1, lo + i)));
    }
    // The eight-byte loads bypass LoadTexel, so the opaque alpha has to be set here. Setting it
    // again on a single texel changes nothing.
    if constexpr (F == FastTexel::kXrgb) {
      const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
      top = _mm_or_si128(top, alpha);
      bottom = _mm_or_si128(bottom, alpha);
    }
    // The two weights add up to 256, so the sum is at most 255 * 256 = 65280 and fits an unsigned
    // 16-bit lane. The shift must be logical: it brings the maximum to 32640, which madd can then
    // read as a signed value.
    const __m128i v =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), w0),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), w1)),
                       1);
    // Two texels are written even when only one is left. The eight spare lanes at the end of the
    // buffer take the extra one.
    _mm_store_si128(reinterpret_cast<__m128i*>(column + 4 * i), v);
  }
  // Horizontal pass: two pixels per step.
  const __m128i half = _mm_set1_epi32(16384);
  // This pass reads only the buffer, by column minus lo. Unlike the AVX2 and SSE2 rows for
  // adjacent columns, it loads x0 and x1 separately, so a wrapped pair such as 7 and 0 works as
  // well.
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const BilinearColumn& a = columns[i];
    const BilinearColumn& b = columns[i + 1];
    const __m128i la = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + 4 * (a.x0 - lo)));
    const __m128i ra = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + 4 * (a.x1 - lo)));
    const __m128i lb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + 4 * (b.x0 - lo)));
    const __m128i rb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + 4 * (b.x1 - lo)));
    const __m128i sa = _mm_srai_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(la, ra), _mm_set1_epi32(a.pair)), half),
        15);
    const __m128i sb = _mm_srai_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(lb, rb), _mm_set1_epi32(b.pair)), half),
        15);
    // Pixel a fills the low four lanes and pixel b the high four, so the low eight bytes after
    // packing are the two pixels in order.
    const __m128i p16 = _mm_packs_epi32(sa, sb);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(p16, p16));
  }
  // An odd last pixel is filtered again from the texture rows instead of the buffer, and only its
  // own four bytes of out are written.
  if (i < n) BilinearRowGather<F>(t, columns + i, r0, r1, w0, w1, n - i, out + i);
}

// Texel index of an in-range coordinate under WRAP or CLAMP; mask is size - 1 for a wrapped
// power-of-two size, else -1.
inline int AddressFast(long long i, int size, bool wrap, int mask) {
  // Most coordinates inside the texture end here, before any choice of address mode.
  if (i >= 0 && i < size) return static_cast<int>(i);
  if (!wrap) return i < 0 ? 0 : size - 1;
  // Masking works for negative indices too, in two's complement: with size 8, -1 & 7 = 7.
  if (mask >= 0) return static_cast<int>(i & mask);
  // The remainder takes the sign of i, so size is added before the second remainder. With size 6,
  // -1 gives -1 + 6 = 5, and -6 gives 0 + 6, which the second remainder takes back to 0.
  return static_cast<int>(((i % size) + size) % size);
}

// floor of a double known to lie well inside the int range.
inline int FloorInt(double x) {
  // The cast truncates toward zero, which is one too high for negative fractions: -0.25 becomes 0
  // and is corrected to -1, while -2.0 stays -2.
  const int i = static_cast<int>(x);
  return i - (x < static_cast<double>(i) ? 1 : 0);
}

// Walk positions are fixed point with 32 fraction bits. The arithmetic shift rounds down for
// negative positions as well, so -0.25 gives -1 and leaves the fraction 0.75.
inline int WalkFloor(int64_t f) { return static_cast<int>(f >> 32); }
// Rounds the fraction to 256ths: nine bits are kept, then one is added and the last dropped. A
// fraction of 0.25 gives 128, then 129 >> 1 = 64. The result can reach 256, at 511/512 and above,
// which puts the whole weight on the next texel, so it does not fit a byte.
inline int WalkWeight(int64_t f) {
  return static_cast<int>((((static_cast<uint64_t>(f) & 0xffffffffu) >> 23) + 1) >> 1);
}

// Samples a row one pixel at a time, for textures or processors the wider routines cannot take.
// Both u and v may change from pixel to pixel, so no rows or columns are shared. Point sampling
// evaluates the planes and bilinear sampling uses only the fixed-point walk.
template <FastTexel F, bool kLinear>
void RowSamples(const Pipeline& p, const Plane& pu, const Plane& pv, double x0, double bu,
                double bv, const RowWalk& walk, int x, int n, uint32_t* out) {
  const Texture& t = p.stages[0].texture;
  const bool wrapU = p.fast.wrapU, wrapV = p.fast.wrapV;
  // The mask stays -1 unless the axis wraps and its size is a power of two. A size of 1 gives mask
  // 0, which AddressFast still accepts as a mask.
  const int maskU = wrapU && (t.width & (t.width - 1)) == 0 ? t.width - 1 : -1;
  const int maskV = wrapV && (t.height & (t.height - 1)) == 0 ? t.height - 1 : -1;
  const double w = t.width, h = t.height;
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(16384);
  for (int i = 0; i < n; ++i) {
    if constexpr (!kLinear) {
      // Each pixel is computed from the row's origin instead of adding a step, so rounding errors
      // do not build up. Regrouping these sums could round differently and move a sample across a
      // texel edge.
      const double dx = static_cast<double>(x + i) - x0;
      const double tx = ((pu.c + pu.a * dx) + bu) * w, ty = ((pv.c + pv.a * dx) + bv) * h;
      const int cx = AddressFast(FloorInt(tx), t.width, wrapU, maskU);
      const int cy = AddressFast(FloorInt(ty), t.height, wrapV, maskV);
      out[i] = LoadTexel<F>(t, t.bits + static_cast<ptrdiff_t>(cy) * t.pitch, cx);
    } else {
      // The positions are integers, so start plus i steps is exactly what a routine reaches by
      // adding the step i times. The SSE2 walk relies on the same fact.
      const int64_t fu = walk.u + walk.du * i, fv = walk.v + walk.dv * i;
      const int ix = WalkFloor(fu), iy = WalkFloor(fv);
      const int wx = WalkWeight(fu), wy = WalkWeight(fv);
      const int cx0 = AddressFast(ix, t.width, wrapU, maskU);
      // The neighbour is addressed on its own: at ix = 7 of 8 texels it is 0 under WRAP and stays
      // 7 under CLAMP. The sum is taken in long long so that ix + 1 cannot overflow.
      const int cx1 = AddressFast(ix + 1LL, t.width, wrapU, maskU);
      const BYTE* r0 =
          t.bits + static_cast<ptrdiff_t>(AddressFast(iy, t.height, wrapV, maskV)) * t.pitch;
      const BYTE* r1 =
          t.bits + static_cast<ptrdiff_t>(AddressFast(iy + 1LL, t.height, wrapV, maskV)) * t.pitch;
      const __m128i top =
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r0, cx0))),
                             _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r0, cx1))));
      const __m128i bottom =
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r1, cx0))),
                             _mm_cvtsi32_si128(static_cast<int>(LoadTexel<F>(t, r1, cx1))));
      // The weights are set inside the loop because wy can differ for each pixel here.
      const __m128i v = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero),
                                        _mm_set1_epi16(static_cast<short>(256 - wy))),
                        _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero),
                                        _mm_set1_epi16(static_cast<short>(wy)))),
          1);
      const __m128i lr = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
      // Builds the weight pair for madd, left weight low and right weight high: wx = 64 gives
      // 0x004000C0, that is 64 and 192.
      const __m128i pair = _mm_set1_epi32(
          static_cast<int>((static_cast<uint32_t>(wx) << 16) | static_cast<uint32_t>(256 - wx)));
      const __m128i sum = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lr, pair), half), 15);
      const __m128i p16 = _mm_packs_epi32(sum, sum);
      out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p16, p16)));
    }
  }
}

// ---- AVX2 ----

template <bool kLinear>
__attribute__((target("avx2"))) void RowSamplesAvx2(const Pipeline& p, const RowStart& s, int x,
                                                    int n, uint32_t* out) {
  // The sampler carries the position along the row, so Next must be called once per eight pixels,
  // in order.
  RowSampler8<kLinear> samples(p, s, x, n);
  for (int i = 0; i < n; i += 8) {
    const __m256i texels = samples.Next();
    if (n - i >= 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), texels);
    } else {
      // A last step of fewer than eight pixels goes through this buffer, so out is not written
      // beyond n.
      alignas(32) uint32_t rest[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(rest), texels);
      std::memcpy(out + i, rest, static_cast<size_t>(n - i) * 4);
    }
  }
}

// The filtered channels (32-bit lanes) of two adjacent-column pixels from the vertical pass.
__attribute__((target("avx2"))) inline __m256i AdjacentPair(const int16_t* column, int lo,
                                                            const BilinearColumn* c,
                                                            __m256i interleave) {
  // One 16-byte load takes the column values of x0 and of the texel after it. x1 is never looked
  // at, hence the need for adjacent columns. The first pixel goes in the low half and the second
  // in the high half.
  const __m256i lr = _mm256_shuffle_epi8(
      _mm256_set_m128i(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4 * (c[1].x0 - lo))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4 * (c[0].x0 - lo)))),
      interleave);
  // The two columns' pair fields broadcast over their halves.
  const __m256i weights =
      _mm256_shuffle_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)), 0xff);
  return Horizontal8(lr, weights);
}

// BilinearRow for 32-bit texels and adjacent columns (FetchBilinear), eight texels a step in
// the vertical pass and four pixels a step in the horizontal one, with the same integers.
template <bool kXrgb>
__attribute__((target("avx2"))) void BilinearRowAvx2(const Texture& t,
                                                     const BilinearColumn* columns, int lo, int hi,
                                                     int row0, int row1, int wy, int n,
                                                     uint32_t* out) {
  // Both row pointers start at texel lo, so the indices below match those of the column buffer.
  // The buffer size relies on FetchBilinear having checked that lo..hi spans at most kSpanTexels.
  const BYTE* r0 = t.bits + static_cast<ptrdiff_t>(row0) * t.pitch + static_cast<ptrdiff_t>(lo) * 4;
  const BYTE* r1 = t.bits + static_cast<ptrdiff_t>(row1) * t.pitch + static_cast<ptrdiff_t>(lo) * 4;
  // One texel past hi is read with weight 0 by the last column: it holds zeros.
  alignas(32) int16_t column[(kSpanTexels + 8) * 4];
  const int count = hi - lo + 1;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i w0 = _mm256_set1_epi16(static_cast<short>(256 - wy));
  const __m256i w1 = _mm256_set1_epi16(static_cast<short>(wy));
  const __m256i alpha = _mm256_set1_epi32(kXrgb ? static_cast<int>(0xff000000u) : 0);
  int i = 0;
  // Only whole groups of eight are loaded, so no read passes hi.
  for (; i + 8 <= count; i += 8) {
    const __m256i top =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 4 * i)), alpha);
    const __m256i bottom =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + 4 * i)), alpha);
    // Texels 0, 1, 4, 5 and 2, 3, 6, 7: unpacking works within 128-bit halves.
    const __m256i a =
        Vertical8(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero), w0, w1);
    const __m256i b =
        Vertical8(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero), w0, w1);
    // The low halves of a and b together are texels 0 to 3 and the high halves texels 4 to 7,
    // which restores memory order.
    _mm256_store_si256(reinterpret_cast<__m256i*>(column + 4 * i),
                       _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_store_si256(reinterpret_cast<__m256i*>(column + 4 * i + 16),
                       _mm256_permute2x128_si256(a, b, 0x31));
  }
  // Up to seven texels remain and are blended one by one with the formula of the vector loop.
  for (; i < count; ++i) {
    uint32_t t0, t1;
    std::memcpy(&t0, r0 + 4 * i, 4);
    std::memcpy(&t1, r1 + 4 * i, 4);
    if (kXrgb) {
      t0 |= 0xff000000u;
      t1 |= 0xff000000u;
    }
    for (int c = 0; c < 4; ++c)
      column[4 * i + c] =
          static_cast<int16_t>((((t0 >> (8 * c)) & 0xff) * static_cast<uint32_t>(256 - wy) +
                                ((t1 >> (8 * c)) & 0xff) * static_cast<uint32_t>(wy)) >>
                               1);
  }
  // These eight bytes are the four channels of the texel after hi. A column with x0 = hi loads
  // them, and without the fill it would read uninitialised values.
  std::memset(column + 4 * count, 0, 8);
  // Each pixel loads its texel and the right neighbour at once and interleaves the two.
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  // The packs work within 128-bit halves and leave pixels 0, 2 in the low half and 1, 3 in the
  // high one. Taking 32-bit lanes 0, 4, 1, 5 puts them back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256i s01 = AdjacentPair(column, lo, columns + k, interleave);
    const __m256i s23 = AdjacentPair(column, lo, columns + k + 2, interleave);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(s01, s23), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, order)));
  }
  // Up to three pixels remain. They use the weight w instead of the packed pair, and the sums stay
  // far below the int limit: 32640 * 256 + 16384.
  for (; k < n; ++k) {
    const BilinearColumn& c = columns[k];
    const int16_t* l = column + 4 * (c.x0 - lo);
    const int16_t* r = l + 4;
    uint32_t v = 0;
    for (int ch = 0; ch < 4; ++ch)
      v |= static_cast<uint32_t>((l[ch] * (256 - c.w) + r[ch] * c.w + 16384) >> 15) << (8 * ch);
    out[k] = v;
  }
}

// Chooses the widest routine the texture and the processor allow: AVX2, then SSE2 for bilinear
// samples only, then the single-pixel loop. kOther always takes the loop, since the wide routines
// read texels as four bytes.
template <FastTexel F>
void RowSamplesOf(const Pipeline& p, const RowStart& s, int x, int n, uint32_t* out) {
  if constexpr (F != FastTexel::kOther) {
    if (Avx2Fetches(p)) {
      if (s.linear)
        RowSamplesAvx2<true>(p, s, x, n, out);
      else
        RowSamplesAvx2<false>(p, s, x, n, out);
      return;
    }
    if (s.linear && WideFetches(p)) {
      // The walk starts at the row's first pixel x, so x itself is not passed.
      WalkBilinearSse2<F == FastTexel::kXrgb>(p.stages[0].texture, p.fast.wrapU, p.fast.wrapV,
                                              s.walk.u, s.walk.v, s.walk.du, s.walk.dv, n, out);
      return;
    }
  }
  if (s.linear)
    RowSamples<F, true>(p, *s.pu, *s.pv, s.x0, s.bu, s.bv, s.walk, x, n, out);
  else
    RowSamples<F, false>(p, *s.pu, *s.pv, s.x0, s.bu, s.bv, s.walk, x, n, out);
}

}  // namespace

// Whether texels can be addressed by 32-bit lane arithmetic. Texels must be four bytes and the
// pitch a positive multiple of four, so that rows are whole texels apart; the texel count over all
// rows must fit a signed 32-bit index. A wrapped axis needs a power-of-two size, 64 but not 48,
// while a clamped one may have any size.
bool WideFetches(const Pipeline& p) {
  const Texture& t = p.stages[0].texture;
  auto axisOk = [](bool wrap, int size) { return !wrap || (size & (size - 1)) == 0; };
  return p.fast.texel != FastTexel::kOther && t.pitch > 0 && t.pitch % 4 == 0 &&
         static_cast<long long>(t.pitch / 4) * t.height < (1LL << 31) &&
         axisOk(p.fast.wrapU, t.width) && axisOk(p.fast.wrapV, t.height);
}

// Whether RowSamplesAvx2 can take the stage-0 texture of a planned draw.
bool Avx2Fetches(const Pipeline& p) { return WideFetches(p) && UseAvx2(); }

// Samples n pixels of row y from x on. When StartRow declines, this returns false before anything
// is written to out, and the caller has to get its texels another way.
bool FetchAlongRow(const Pipeline& p, const Interp& in, int y, int x, int n, uint32_t* out) {
  RowStart s;
  if (!StartRow(p, in, y, x, n, &s)) return false;
  switch (p.fast.texel) {
    case FastTexel::kArgb: RowSamplesOf<FastTexel::kArgb>(p, s, x, n, out); break;
    case FastTexel::kXrgb: RowSamplesOf<FastTexel::kXrgb>(p, s, x, n, out); break;
    default: RowSamplesOf<FastTexel::kOther>(p, s, x, n, out); break;
  }
  return true;
}

// Makes the format choice once, outside the pixel loop. The columns and the row are texel indices
// already inside the texture.
void FetchPoint(const Pipeline& p, const int32_t* columns, int row, int n, uint32_t* out) {
  const Texture& t = p.stages[0].texture;
  switch (p.fast.texel) {
    case FastTexel::kArgb: PointRow<FastTexel::kArgb>(t, columns, row, n, out); break;
    case FastTexel::kXrgb: PointRow<FastTexel::kXrgb>(t, columns, row, n, out); break;
    default: PointRow<FastTexel::kOther>(t, columns, row, n, out); break;
  }
}

// Chooses a bilinear row routine for pixels that share two texture rows and one vertical weight.
// The caller states in adjacent whether each pixel's right texel directly follows its left one, or
// has weight 0; a wrong value would blend in the wrong neighbour.
void FetchBilinear(const Pipeline& p, const BilinearColumn* columns, int lo, int hi, bool adjacent,
                   int row0, int row1, int wy, int n, uint32_t* out) {
  const Texture& t = p.stages[0].texture;
  // The adjacent-column routines have no fallback for wide spans, so their buffer limit is tested
  // here. BilinearRow tests it itself.
  const bool span = adjacent && hi - lo + 1 <= kSpanTexels;
  const bool wide = span && UseAvx2();
  switch (p.fast.texel) {
    case FastTexel::kArgb:
      if (wide)
        BilinearRowAvx2<false>(t, columns, lo, hi, row0, row1, wy, n, out);
      else if (span)
        BilinearRowSse2<false>(t, columns, lo, hi, row0, row1, wy, n, out);
      else
        BilinearRow<FastTexel::kArgb>(t, columns, lo, hi, row0, row1, wy, n, out);
      break;
    case FastTexel::kXrgb:
      if (wide)
        BilinearRowAvx2<true>(t, columns, lo, hi, row0, row1, wy, n, out);
      else if (span)
        BilinearRowSse2<true>(t, columns, lo, hi, row0, row1, wy, n, out);
      else
        BilinearRow<FastTexel::kXrgb>(t, columns, lo, hi, row0, row1, wy, n, out);
      break;
    default: BilinearRow<FastTexel::kOther>(t, columns, lo, hi, row0, row1, wy, n, out); break;
  }
}

// One sample at any u, v, using the stage's own address modes instead of the planned WRAP or CLAMP
// flags. Filters other than POINT and NONE are sampled bilinearly.
uint32_t FetchAt(const Pipeline& p, DWORD filter, double u, double v) {
  const StageConfig& s = p.stages[0];
  const Texture& t = s.texture;
  const double x = FoldTexelCoord(u * t.width);
  const double y = FoldTexelCoord(v * t.height);
  if (filter == D3DTEXF_POINT || filter == D3DTEXF_NONE) {
    // The floor comes before the conversion because a cast alone would send -0.25 to texel 0
    // instead of -1.
    const long long tx = AddressTexel(static_cast<long long>(std::floor(x)), t.width, s.addressU);
    const long long ty = AddressTexel(static_cast<long long>(std::floor(y)), t.height, s.addressV);
    return LoadAny(p, t.bits + ty * t.pitch, static_cast<int>(tx));
  }
  // Texel centres lie at halves, so 0.5 is taken off first. At x = 3.5 the sample is texel 3
  // itself; at 3.75 it lies a quarter of the way to texel 4.
  const double fx = x - 0.5, fy = y - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const int wx = BilinearWeight(fx - x0), wy = BilinearWeight(fy - y0);
  const long long ix = static_cast<long long>(x0), iy = static_cast<long long>(y0);
  // The left and right indices are addressed separately, since at an edge the neighbour need not
  // be the next texel in memory.
  const int cx0 = static_cast<int>(AddressTexel(ix, t.width, s.addressU));
  const int cx1 = static_cast<int>(AddressTexel(ix + 1, t.width, s.addressU));
  const BYTE* r0 = t.bits + AddressTexel(iy, t.height, s.addressV) * t.pitch;
  const BYTE* r1 = t.bits + AddressTexel(iy + 1, t.height, s.addressV) * t.pitch;
  // The first digit is the column and the second the row: t10 is top right and t01 bottom left.
  const uint32_t t00 = LoadAny(p, r0, cx0), t10 = LoadAny(p, r0, cx1);
  const uint32_t t01 = LoadAny(p, r1, cx0), t11 = LoadAny(p, r1, cx1);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The same integers as the SIMD rows, one channel at a time. Channel values 100 above 200 with
    // wy = 128 give (12800 + 25600) >> 1 = 19200, which comes out as 150 when wx = 0.
    const uint32_t cl = (((t00 >> shift) & 0xff) * static_cast<uint32_t>(256 - wy) +
                         ((t01 >> shift) & 0xff) * static_cast<uint32_t>(wy)) >>
                        1;
    const uint32_t cr = (((t10 >> shift) & 0xff) * static_cast<uint32_t>(256 - wy) +
                         ((t11 >> shift) & 0xff) * static_cast<uint32_t>(wy)) >>
                        1;
    // The result is at most 255, so a channel never spills into the next one.
    out |= ((cl * static_cast<uint32_t>(256 - wx) + cr * static_cast<uint32_t>(wx) + 16384) >> 15)
           << shift;
  }
  return out;
}

}  // namespace d3d8raster::detail
