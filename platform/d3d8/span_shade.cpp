// The shading step of the specialised routines: stage constant, alpha test, blend and store.
//
// Channel products follow raster_shade.cpp exactly: Mul(x, y) = (x y + 127) / 255, and the
// planned blends are the integer forms of its RoundDiv255 sums:
//   SRCALPHA / INVSRCALPHA: (s a + d (255 - a) + 127) / 255
//   ONE / ONE:              min(255, s + d)
//   SRCALPHA / ONE:         min(255, d + (s a + 127) / 255)   (255 d divides exactly)
// Division by 255 of any 16-bit t is (t * 0x8081) >> 23, exactly.
#include <emmintrin.h>
#include <immintrin.h>

#include <atomic>
#include <cstring>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {
namespace {

inline int Mul(int x, int y) { return (x * y + 127) / 255; }

inline Color ColorOfArgb(uint32_t c) {
  return Color{{static_cast<int>((c >> 16) & 0xff), static_cast<int>((c >> 8) & 0xff),
                static_cast<int>(c & 0xff), static_cast<int>(c >> 24)}};
}
inline uint32_t ArgbOf(const Color& c) {
  return (static_cast<uint32_t>(c.c[kA]) << 24) | (static_cast<uint32_t>(c.c[kR]) << 16) |
         (static_cast<uint32_t>(c.c[kG]) << 8) | static_cast<uint32_t>(c.c[kB]);
}

// ---- SSE2 kernels: four pixels per step over whole chunks (buffers are kChunk long) ----

inline __m128i Div255(__m128i t) {
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(-32639)), 7);
}
inline __m128i AlphaLanes(__m128i px16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xff), 0xff);
}

// The stage result of texels: texel channels in texMask times k, the others k alone (the
// texel is taken as all ones there). Off, the texels pass unchanged.
struct Modulation {
  bool on;
  uint32_t k, texMask;
};

// Four texels times the constant.
inline __m128i Modulate4(__m128i t, const Modulation& m) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(m.k)), zero);
  const __m128i round = _mm_set1_epi16(127);
  t = _mm_or_si128(t, _mm_set1_epi32(static_cast<int>(~m.texMask)));
  const __m128i lo = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), k16), round));
  const __m128i hi = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), k16), round));
  return _mm_packus_epi16(lo, hi);
}

void CombineSse2(const uint32_t* in, uint32_t* out, int n, uint32_t k, uint32_t texMask) {
  const Modulation m{true, k, texMask};
  for (int i = 0; i < n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     Modulate4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), m));
}

inline __m128i BlendAlpha16(__m128i s, __m128i d) {
  const __m128i a = AlphaLanes(s);
  const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)),
                                  _mm_set1_epi16(127));
  return Div255(t);
}
inline __m128i ScaleByAlpha16(__m128i s) {
  return Div255(_mm_add_epi16(_mm_mullo_epi16(s, AlphaLanes(s)), _mm_set1_epi16(127)));
}

void BlendSse2(FastBlend mode, const uint32_t* src, const Modulation& m, BYTE* dst, int n) {
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (m.on) s = Modulate4(s, m);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
    __m128i r;
    if (mode == FastBlend::kAlpha) {
      r = _mm_packus_epi16(BlendAlpha16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                           BlendAlpha16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    } else if (mode == FastBlend::kAdd) {
      r = _mm_adds_epu8(s, d);
    } else {  // kAlphaAdd
      r = _mm_adds_epu8(_mm_packus_epi16(ScaleByAlpha16(_mm_unpacklo_epi8(s, zero)),
                                         ScaleByAlpha16(_mm_unpackhi_epi8(s, zero))),
                        d);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), r);
  }
}

// ---- AVX2 kernels: eight pixels per step, used when the CPU has AVX2 ----

__attribute__((target("avx2"))) inline __m256i Div255Avx(__m256i t) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(-32639)), 7);
}
__attribute__((target("avx2"))) inline __m256i AlphaLanesAvx(__m256i px16) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xff), 0xff);
}

// Eight texels times the constant, as Modulate4 does four.
__attribute__((target("avx2"))) inline __m256i Modulate8(__m256i t, const Modulation& m) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(m.k)), zero);
  const __m256i round = _mm256_set1_epi16(127);
  t = _mm256_or_si256(t, _mm256_set1_epi32(static_cast<int>(~m.texMask)));
  const __m256i lo =
      Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), k16), round));
  const __m256i hi =
      Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), k16), round));
  return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) void CombineAvx2(const uint32_t* in, uint32_t* out, int n,
                                                 uint32_t k, uint32_t texMask) {
  const Modulation m{true, k, texMask};
  for (int i = 0; i < n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        Modulate8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), m));
}

// One step of eight pixels of BlendAvx2.
__attribute__((target("avx2"))) inline __m256i Blend8(FastBlend mode, __m256i s, __m256i d) {
  if (mode == FastBlend::kAdd) return _mm256_adds_epu8(s, d);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi16(255), c127 = _mm256_set1_epi16(127);
  // unpack/pack work within 128-bit lanes, so the pixel order survives the round trip.
  const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
  const __m256i alo = AlphaLanesAvx(slo), ahi = AlphaLanesAvx(shi);
  if (mode == FastBlend::kAlpha) {
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i lo = Div255Avx(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo),
                                          _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo))),
                         c127));
    const __m256i hi = Div255Avx(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi),
                                          _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi))),
                         c127));
    return _mm256_packus_epi16(lo, hi);
  }
  // kAlphaAdd
  const __m256i lo = Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo), c127));
  const __m256i hi = Div255Avx(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), c127));
  return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), d);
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

// Any n: the last partial step loads and stores only its own target pixels.
__attribute__((target("avx2"))) void BlendAvx2(FastBlend mode, const uint32_t* src,
                                               const Modulation& m, BYTE* dst, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (m.on) s = Modulate8(s, m);
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), Blend8(mode, s, d));
  }
  if (i == n) return;
  // The rest through a buffer of one step: masked loads and stores cost more than copies of so
  // few pixels. src holds whole steps.
  const int rest = n - i;
  alignas(32) BYTE db[32];
  CopyPixels(db, dst + 4 * i, rest);
  __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
  if (m.on) s = Modulate8(s, m);
  _mm256_store_si256(reinterpret_cast<__m256i*>(db),
                     Blend8(mode, s, _mm256_load_si256(reinterpret_cast<const __m256i*>(db))));
  CopyPixels(dst + 4 * i, db, rest);
}

void Combine(const uint32_t* in, uint32_t* out, int n, uint32_t k, uint32_t texMask) {
  if (UseAvx2())
    CombineAvx2(in, out, n, k, texMask);
  else
    CombineSse2(in, out, n, k, texMask);
}

// dst = blend(src, dst) over 0xAARRGGBB pixels for the planned factor pairs (not kReplace /
// kGeneric), src taken through the modulation first. With AVX2 the last partial step is
// masked; the SSE2 baseline takes whole steps of eight pixels straight through and the rest
// through a small buffer.
void BlendRows(FastBlend mode, const uint32_t* src, const Modulation& m, BYTE* dst, int n) {
  if (UseAvx2()) {
    BlendAvx2(mode, src, m, dst, n);
    return;
  }
  const int whole = n & ~7;
  BlendSse2(mode, src, m, dst, whole);
  if (whole == n) return;
  alignas(32) uint32_t s[8] = {}, d[8] = {};
  const size_t rest = static_cast<size_t>(n - whole) * 4;
  std::memcpy(s, src + whole, rest);
  std::memcpy(d, dst + 4 * whole, rest);
  BlendSse2(mode, s, m, reinterpret_cast<BYTE*>(d), 8);
  std::memcpy(dst + 4 * whole, d, rest);
}

inline uint32_t Load32(const BYTE* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t Load16(const BYTE* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline uint32_t Widen565(uint32_t v) {
  const uint32_t r = v >> 11, g = (v >> 5) & 0x3f, b = v & 0x1f;
  return 0xff000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | (b << 3) |
         (b >> 2);
}
inline uint16_t Narrow565(uint32_t c) {
  return static_cast<uint16_t>(((c >> 8) & 0xf800) | ((c >> 5) & 0x07e0) | ((c >> 3) & 0x1f));
}

// Eight R5G6B5 pixels widened to 0xAARRGGBB (bit replication, opaque), and back (truncation).
void Widen565x8(const BYTE* in, uint32_t* out) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i m5 = _mm_set1_epi16(0x1f), m6 = _mm_set1_epi16(0x3f);
  const __m128i r = _mm_and_si128(_mm_srli_epi16(v, 11), m5);
  const __m128i g = _mm_and_si128(_mm_srli_epi16(v, 5), m6);
  const __m128i b = _mm_and_si128(v, m5);
  const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
  const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
  const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
  const __m128i bg = _mm_or_si128(b8, _mm_slli_epi16(g8, 8));
  const __m128i ra = _mm_or_si128(r8, _mm_set1_epi16(static_cast<short>(0xff00)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, ra));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bg, ra));
}
inline __m128i Narrow565x4(__m128i c) {
  const __m128i r = _mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xf800));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07e0));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001f));
  // Signed packing: shift the 16-bit values down by 0x8000 and back.
  return _mm_sub_epi32(_mm_or_si128(_mm_or_si128(r, g), b), _mm_set1_epi32(0x8000));
}
void Narrow565x8(const uint32_t* in, BYTE* out) {
  const __m128i lo = Narrow565x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const __m128i hi = Narrow565x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4)));
  const __m128i packed =
      _mm_xor_si128(_mm_packs_epi32(lo, hi), _mm_set1_epi16(static_cast<short>(0x8000)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
}

// Sixteen pixels at a time, as Widen565x8 and Narrow565x8 do eight.
__attribute__((target("avx2"))) inline void Widen565x16(__m256i v, __m256i* first,
                                                        __m256i* second) {
  const __m256i m5 = _mm256_set1_epi16(0x1f), m6 = _mm256_set1_epi16(0x3f);
  const __m256i r = _mm256_and_si256(_mm256_srli_epi16(v, 11), m5);
  const __m256i g = _mm256_and_si256(_mm256_srli_epi16(v, 5), m6);
  const __m256i b = _mm256_and_si256(v, m5);
  const __m256i r8 = _mm256_or_si256(_mm256_slli_epi16(r, 3), _mm256_srli_epi16(r, 2));
  const __m256i g8 = _mm256_or_si256(_mm256_slli_epi16(g, 2), _mm256_srli_epi16(g, 4));
  const __m256i b8 = _mm256_or_si256(_mm256_slli_epi16(b, 3), _mm256_srli_epi16(b, 2));
  const __m256i bg = _mm256_or_si256(b8, _mm256_slli_epi16(g8, 8));
  const __m256i ra = _mm256_or_si256(r8, _mm256_set1_epi16(static_cast<short>(0xff00)));
  // Pixels 0-3 and 8-11, then 4-7 and 12-15: unpacking works within 128-bit halves.
  const __m256i lo = _mm256_unpacklo_epi16(bg, ra), hi = _mm256_unpackhi_epi16(bg, ra);
  *first = _mm256_permute2x128_si256(lo, hi, 0x20);
  *second = _mm256_permute2x128_si256(lo, hi, 0x31);
}
__attribute__((target("avx2"))) inline __m256i Narrow565x8Avx2(__m256i c) {
  const __m256i r = _mm256_and_si256(_mm256_srli_epi32(c, 8), _mm256_set1_epi32(0xf800));
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(c, 5), _mm256_set1_epi32(0x07e0));
  const __m256i b = _mm256_and_si256(_mm256_srli_epi32(c, 3), _mm256_set1_epi32(0x001f));
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}
__attribute__((target("avx2"))) inline __m256i Narrow565x16(__m256i first, __m256i second) {
  // Values fit 16 bits unsigned, so the unsigned pack keeps them; it works within halves.
  return _mm256_permute4x64_epi64(
      _mm256_packus_epi32(Narrow565x8Avx2(first), Narrow565x8Avx2(second)), 0xd8);
}
__attribute__((target("avx2"))) void Widen565x16(const BYTE* in, uint32_t* out) {
  __m256i first, second;
  Widen565x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), &first, &second);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), second);
}
__attribute__((target("avx2"))) void Narrow565x16(const uint32_t* in, BYTE* out) {
  const __m256i packed = Narrow565x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
}

// A planned blend straight into an R5G6B5 row, sixteen pixels a step: widened, blended and
// narrowed as LoadTarget, BlendRows and StoreTarget do. Returns how many pixels it drew.
__attribute__((target("avx2"))) int Blend565Avx2(FastBlend mode, const uint32_t* src,
                                                 const Modulation& m, BYTE* row, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i d0, d1;
    Widen565x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * i)), &d0, &d1);
    __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    if (m.on) {
      s0 = Modulate8(s0, m);
      s1 = Modulate8(s1, m);
    }
    const __m256i r0 = Blend8(mode, s0, d0);
    const __m256i r1 = Blend8(mode, s1, d1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 2 * i), Narrow565x16(r0, r1));
  }
  return i;
}

// ---- 32-bit targets: X8R8G8B8 rows are read and written as opaque 0xAARRGGBB ----

// n pixels copied with `high` or'd in (0xff000000 for X8R8G8B8, 0 for A8R8G8B8); from and
// to may be the same row.
void CopyOpaqueSse2(const BYTE* from, BYTE* to, int n, uint32_t high) {
  const __m128i h = _mm_set1_epi32(static_cast<int>(high));
  int i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(to + 4 * i),
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * i)), h));
  for (; i < n; ++i) {
    const uint32_t v = Load32(from + 4 * i) | high;
    std::memcpy(to + 4 * i, &v, 4);
  }
}
__attribute__((target("avx2"))) void CopyOpaqueAvx2(const BYTE* from, BYTE* to, int n,
                                                    uint32_t high) {
  const __m256i h = _mm256_set1_epi32(static_cast<int>(high));
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(to + 4 * i),
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 4 * i)), h));
  CopyOpaqueSse2(from + 4 * i, to + 4 * i, n - i, high);
}
void CopyOpaque(const void* from, void* to, int n, uint32_t high = 0xff000000u) {
  const BYTE* f = static_cast<const BYTE*>(from);
  BYTE* t = static_cast<BYTE*>(to);
  if (UseAvx2())
    CopyOpaqueAvx2(f, t, n, high);
  else
    CopyOpaqueSse2(f, t, n, high);
}

// The pixels of c whose pass is set, with `high` or'd in, into a 32-bit row; the others keep
// the row's.
void StorePassedSse2(const uint32_t* c, const bool* pass, BYTE* row, int n, uint32_t high) {
  const __m128i h = _mm_set1_epi32(static_cast<int>(high)), zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    int32_t flags;
    std::memcpy(&flags, pass + i, 4);
    // A bool is 0 or 1: a byte greater than zero becomes a whole-pixel mask.
    __m128i m = _mm_cmpgt_epi8(_mm_cvtsi32_si128(flags), zero);
    m = _mm_unpacklo_epi16(_mm_unpacklo_epi8(m, m), _mm_unpacklo_epi8(m, m));
    const __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)), h);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * i),
                     _mm_or_si128(_mm_and_si128(m, s), _mm_andnot_si128(m, d)));
  }
  for (; i < n; ++i) {
    if (!pass[i]) continue;
    const uint32_t v = c[i] | high;
    std::memcpy(row + 4 * i, &v, 4);
  }
}
__attribute__((target("avx2"))) void StorePassedAvx2(const uint32_t* c, const bool* pass, BYTE* row,
                                                     int n, uint32_t high) {
  const __m256i h = _mm256_set1_epi32(static_cast<int>(high)), zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i m = _mm256_sub_epi32(
        zero, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pass + i))));
    const __m256i s =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i)), h);
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 4 * i), _mm256_blendv_epi8(d, s, m));
  }
  StorePassedSse2(c + i, pass + i, row + 4 * i, n - i, high);
}

// A planned blend straight into an X8R8G8B8 row: the colour channels of every planned blend
// read the target's colour channels alone, so the row's own top byte may take part and is set
// opaque in the store, as StoreTarget would store it. A row of eight pixels or more ends with a
// step over its last eight, blended from the row as it was before the whole steps overwrite
// part of them.
__attribute__((target("avx2"))) inline __m256i BlendOpaque8(FastBlend mode, const uint32_t* src,
                                                            const Modulation& m, const BYTE* row) {
  __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  if (m.on) s = Modulate8(s, m);
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
  return _mm256_or_si256(Blend8(mode, s, d), _mm256_set1_epi32(static_cast<int>(0xff000000u)));
}
__attribute__((target("avx2"))) void BlendOpaqueAvx2(FastBlend mode, const uint32_t* src,
                                                     const Modulation& m, BYTE* row, int n) {
  if (n < 8) {
    BlendAvx2(mode, src, m, row, n);
    CopyOpaqueSse2(row, row, n, 0xff000000u);
    return;
  }
  const __m256i last = BlendOpaque8(mode, src + n - 8, m, row + 4 * (n - 8));
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 4 * i),
                        BlendOpaque8(mode, src + i, m, row + 4 * i));
  if (i != n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 4 * (n - 8)), last);
}
void BlendRowsOpaque(FastBlend mode, const uint32_t* src, const Modulation& m, BYTE* row, int n) {
  if (UseAvx2()) {
    BlendOpaqueAvx2(mode, src, m, row, n);
    return;
  }
  BlendRows(mode, src, m, row, n);
  CopyOpaqueSse2(row, row, n, 0xff000000u);
}

// Pixels of the target row as 0xAARRGGBB, as UnpackColor reads them.
void LoadTarget(const Pipeline& p, const BYTE* row, int n, uint32_t* out) {
  switch (p.fast.target) {
    case FastTarget::kArgb: std::memcpy(out, row, static_cast<size_t>(n) * 4); break;
    case FastTarget::kXrgb: CopyOpaque(row, out, n); break;
    case FastTarget::kRgb565: {
      int i = 0;
      if (UseAvx2())
        for (; i + 16 <= n; i += 16) Widen565x16(row + 2 * i, out + i);
      for (; i + 8 <= n; i += 8) Widen565x8(row + 2 * i, out + i);
      for (; i < n; ++i) out[i] = Widen565(Load16(row + 2 * i));
      break;
    }
    case FastTarget::kOther:
      for (int i = 0; i < n; ++i) out[i] = UnpackColor(p.target.format, row + i * p.bytesPerPixel);
      break;
  }
}

// Stores the colours of the pixels that passed (all when pass is null).
void StoreTarget(const Pipeline& p, const uint32_t* c, const bool* pass, BYTE* row, int y, int x0,
                 int n) {
  int i = 0;
  if (p.fast.target == FastTarget::kArgb || p.fast.target == FastTarget::kXrgb) {
    const uint32_t high = p.fast.target == FastTarget::kXrgb ? 0xff000000u : 0;
    if (pass == nullptr && high == 0)
      std::memcpy(row, c, static_cast<size_t>(n) * 4);
    else if (pass == nullptr)
      CopyOpaque(c, row, n, high);
    else if (UseAvx2())
      StorePassedAvx2(c, pass, row, n, high);
    else
      StorePassedSse2(c, pass, row, n, high);
    return;
  }
  if (pass == nullptr && p.fast.target == FastTarget::kRgb565 && !p.dither) {
    if (UseAvx2())
      for (; i + 16 <= n; i += 16) Narrow565x16(c + i, row + 2 * i);
    for (; i + 8 <= n; i += 8) Narrow565x8(c + i, row + 2 * i);
  }
  const int bpp = p.bytesPerPixel;
  for (; i < n; ++i) {
    if (pass != nullptr && !pass[i]) continue;
    BYTE* px = row + i * bpp;
    if (p.dither) {
      PackColorDithered(p.target.format, c[i], x0 + i, y, px);
      continue;
    }
    switch (p.fast.target) {
      case FastTarget::kArgb:
      case FastTarget::kXrgb: break;  // stored above
      case FastTarget::kRgb565: {
        const uint16_t v = Narrow565(c[i]);
        std::memcpy(px, &v, 2);
        break;
      }
      case FastTarget::kOther: PackColor(p.target.format, c[i], px); break;
    }
  }
}

std::atomic<bool> gAvx2Allowed{true};

}  // namespace

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && gAvx2Allowed.load(std::memory_order_relaxed);
}
void SetAvx2Allowed(bool allowed) { gAvx2Allowed.store(allowed, std::memory_order_relaxed); }

uint32_t StageConstant(const Pipeline& p, uint32_t diffuse) {
  const uint32_t tf = ArgbOf(p.tfactor);
  uint32_t k = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int g = shift == 24 ? 1 : 0;
    const int d = p.fast.kDiffuse[g] ? static_cast<int>((diffuse >> shift) & 0xff) : 255;
    const int t = p.fast.kTfactor[g] ? static_cast<int>((tf >> shift) & 0xff) : 255;
    k |= static_cast<uint32_t>(Mul(d, t)) << shift;
  }
  return k;
}

void ShadeRow(const Pipeline& p, const uint32_t* texels, uint32_t k, int y, int x0, int n) {
  alignas(32) uint32_t combined[kChunk];
  alignas(32) uint32_t dst[kChunk];
  const FastPlan& f = p.fast;
  const uint32_t* src = texels;
  // The texels times the constant, left to the blend to do on the way where it can (no alpha
  // test needs the product first); Mul(t, 255) = t, so an all-ones constant leaves them when
  // the stage reads the texel in every channel.
  Modulation m{false, k, f.texMask};
  const bool planned = f.blend != FastBlend::kReplace && f.blend != FastBlend::kGeneric;
  if (!f.textured) {
    for (int i = 0; i < n; ++i) combined[i] = k;
    src = combined;
  } else if (k != 0xffffffffu || f.texMask != 0xffffffffu) {
    if (planned && !p.alphaTest) {
      m.on = true;
    } else {
      Combine(texels, combined, (n + 7) & ~7, k, f.texMask);
      src = combined;
    }
  }

  bool passBuf[kChunk];
  const bool* pass = nullptr;
  if (p.alphaTest) {
    bool any = false;
    for (int i = 0; i < n; ++i) {
      passBuf[i] = AlphaTestPasses(p.alphaFunc, static_cast<int>(src[i] >> 24), p.alphaRef);
      any = any || passBuf[i];
    }
    if (!any) return;
    pass = passBuf;
  }

  BYTE* row = p.target.bits + static_cast<ptrdiff_t>(y) * p.target.pitch +
              static_cast<ptrdiff_t>(x0) * p.bytesPerPixel;
  if (f.blend == FastBlend::kReplace) {
    StoreTarget(p, src, pass, row, y, x0, n);
    return;
  }
  if (f.target == FastTarget::kArgb && pass == nullptr && planned) {
    BlendRows(f.blend, src, m, row, n);
    return;
  }
  if (f.target == FastTarget::kXrgb && pass == nullptr && planned) {
    BlendRowsOpaque(f.blend, src, m, row, n);
    return;
  }
  if (f.target == FastTarget::kRgb565 && pass == nullptr && !p.dither && planned && UseAvx2()) {
    const int done = Blend565Avx2(f.blend, src, m, row, n);
    src += done;
    row += 2 * done;
    x0 += done;
    n -= done;
    if (n == 0) return;
  }
  LoadTarget(p, row, n, dst);
  if (f.blend == FastBlend::kGeneric) {
    for (int i = 0; i < n; ++i) dst[i] = ArgbOf(Blend(p, ColorOfArgb(src[i]), ColorOfArgb(dst[i])));
  } else {
    BlendRows(f.blend, src, m, reinterpret_cast<BYTE*>(dst), n);
  }
  StoreTarget(p, dst, pass, row, y, x0, n);
}

}  // namespace d3d8raster::detail
