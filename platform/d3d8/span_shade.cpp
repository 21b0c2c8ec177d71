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

#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_sse2.h"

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

// The modulation's constants as registers: the stores of a blend may alias the Modulation they
// come from, so the loops take them from here.
struct Modulation4 {
  __m128i k16, notTex;
  explicit Modulation4(const Modulation& m)
      : k16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(m.k)), _mm_setzero_si128())),
        notTex(_mm_set1_epi32(static_cast<int>(~m.texMask))) {}
};
// Four texels times the constant.
inline __m128i Modulate4(__m128i t, const Modulation4& m) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(127);
  t = _mm_or_si128(t, m.notTex);
  const __m128i lo =
      Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), m.k16), round));
  const __m128i hi =
      Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), m.k16), round));
  return _mm_packus_epi16(lo, hi);
}

void CombineSse2(const uint32_t* in, uint32_t* out, int n, uint32_t k, uint32_t texMask) {
  const Modulation4 m4(Modulation{true, k, texMask});
  for (int i = 0; i < n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     Modulate4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), m4));
}

// One step of four pixels of a planned blend.
inline __m128i Blend4(FastBlend mode, __m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  if (mode == FastBlend::kAlpha)
    return _mm_packus_epi16(BlendAlpha16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            BlendAlpha16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  if (mode == FastBlend::kAdd) return _mm_adds_epu8(s, d);
  // kAlphaAdd
  return _mm_adds_epu8(_mm_packus_epi16(ScaleByAlpha16(_mm_unpacklo_epi8(s, zero)),
                                        ScaleByAlpha16(_mm_unpackhi_epi8(s, zero))),
                       d);
}

template <FastBlend kMode, bool kModulate>
struct BlendStepsSse2 {
  static void Run(const uint32_t* src, const Modulation& m, BYTE* dst, int n) {
    const Modulation4 m4(m);
    for (int i = 0; i < n; i += 4) {
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      if constexpr (kModulate) s = Modulate4(s, m4);
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), Blend4(kMode, s, d));
    }
  }
};

// Calls F<mode, modulate>::Run with the planned blend mode and whether m is on.
template <template <FastBlend, bool> class F, typename... Args>
auto ByBlend(FastBlend mode, bool modulate, Args&&... args) {
  switch (mode) {
    case FastBlend::kAlpha:
      return modulate ? F<FastBlend::kAlpha, true>::Run(args...)
                      : F<FastBlend::kAlpha, false>::Run(args...);
    case FastBlend::kAdd:
      return modulate ? F<FastBlend::kAdd, true>::Run(args...)
                      : F<FastBlend::kAdd, false>::Run(args...);
    default:
      return modulate ? F<FastBlend::kAlphaAdd, true>::Run(args...)
                      : F<FastBlend::kAlphaAdd, false>::Run(args...);
  }
}

// dst = blend(src, dst) for n pixels, a multiple of four.
void BlendSse2(FastBlend mode, const uint32_t* src, const Modulation& m, BYTE* dst, int n) {
  ByBlend<BlendStepsSse2>(mode, m.on, src, m, dst, n);
}

// ---- AVX2 kernels: eight pixels per step, used when the CPU has AVX2 ----

__attribute__((target("avx2"))) void CombineAvx2(const uint32_t* in, uint32_t* out, int n,
                                                 uint32_t k, uint32_t texMask) {
  const Modulation m{true, k, texMask};
  for (int i = 0; i < n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        Modulate8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), m));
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
// masked; the SSE2 baseline takes whole steps of four pixels straight through and the rest
// through a buffer of one step.
void BlendRows(FastBlend mode, const uint32_t* src, const Modulation& m, BYTE* dst, int n) {
  if (UseAvx2()) {
    BlendAvx2(mode, src, m, dst, n);
    return;
  }
  const int whole = n & ~3;
  if (whole > 0) BlendSse2(mode, src, m, dst, whole);
  if (whole == n) return;
  alignas(16) uint32_t s[4] = {}, d[4] = {};
  const int rest = n - whole;
  for (int i = 0; i < rest; ++i) {
    s[i] = src[whole + i];
    std::memcpy(&d[i], dst + 4 * (whole + i), 4);
  }
  BlendSse2(mode, s, m, reinterpret_cast<BYTE*>(d), 4);
  for (int i = 0; i < rest; ++i) std::memcpy(dst + 4 * (whole + i), &d[i], 4);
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
inline void Widen565x8(__m128i v, __m128i* first, __m128i* second) {
  const __m128i m5 = _mm_set1_epi16(0x1f), m6 = _mm_set1_epi16(0x3f);
  const __m128i r = _mm_and_si128(_mm_srli_epi16(v, 11), m5);
  const __m128i g = _mm_and_si128(_mm_srli_epi16(v, 5), m6);
  const __m128i b = _mm_and_si128(v, m5);
  const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
  const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
  const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
  const __m128i bg = _mm_or_si128(b8, _mm_slli_epi16(g8, 8));
  const __m128i ra = _mm_or_si128(r8, _mm_set1_epi16(static_cast<short>(0xff00)));
  *first = _mm_unpacklo_epi16(bg, ra);
  *second = _mm_unpackhi_epi16(bg, ra);
}
void Widen565x8(const BYTE* in, uint32_t* out) {
  __m128i first, second;
  Widen565x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), &first, &second);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), second);
}
inline __m128i Narrow565x8(__m128i first, __m128i second) {
  return _mm_xor_si128(_mm_packs_epi32(Narrow565x4(first), Narrow565x4(second)),
                       _mm_set1_epi16(static_cast<short>(0x8000)));
}
void Narrow565x8(const uint32_t* in, BYTE* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   Narrow565x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4))));
}

// The modulation's constant one channel a register.
struct ModulationPlanes {
  Planes8 k;
  __m128i notTex;
  explicit ModulationPlanes(const Modulation& m)
      : k{_mm_set1_epi16(static_cast<short>(m.k & 0xff)),
          _mm_set1_epi16(static_cast<short>((m.k >> 8) & 0xff)),
          _mm_set1_epi16(static_cast<short>((m.k >> 16) & 0xff)),
          _mm_set1_epi16(static_cast<short>(m.k >> 24))},
        notTex(_mm_set1_epi32(static_cast<int>(~m.texMask))) {}
};

// A planned blend straight into an R5G6B5 row, eight pixels a step with one channel a
// register: the integers of LoadTarget, BlendRows and StoreTarget.
template <FastBlend kMode, bool kModulate>
struct Blend565Sse2 {
  static void Step(const uint32_t* src, const ModulationPlanes& mp, BYTE* row) {
    __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4));
    if constexpr (kModulate) {
      s0 = _mm_or_si128(s0, mp.notTex);
      s1 = _mm_or_si128(s1, mp.notTex);
    }
    Planes8 s = Split8(s0, s1);
    if constexpr (kModulate) {
      s.b = MulPlane(s.b, mp.k.b);
      s.g = MulPlane(s.g, mp.k.g);
      s.r = MulPlane(s.r, mp.k.r);
      if constexpr (kMode != FastBlend::kAdd) s.a = MulPlane(s.a, mp.k.a);
    }
    Blend565Planes<kMode>(s, row);
  }
  // Draws all n pixels: the last partial step through a buffer of one step.
  static int Run(const uint32_t* src, const Modulation& m, BYTE* row, int n) {
    const ModulationPlanes mp(m);
    int i = 0;
    for (; i + 8 <= n; i += 8) Step(src + i, mp, row + 2 * i);
    if (i < n) {
      const size_t rest = static_cast<size_t>(n - i);
      alignas(16) uint32_t sb[8] = {};
      alignas(16) BYTE db[16] = {};
      std::memcpy(sb, src + i, 4 * rest);
      std::memcpy(db, row + 2 * i, 2 * rest);
      Step(sb, mp, db);
      std::memcpy(row + 2 * i, db, 2 * rest);
    }
    return n;
  }
};

__attribute__((target("avx2"))) void Widen565x16To(const BYTE* in, uint32_t* out) {
  __m256i first, second;
  Widen565x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), &first, &second);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), second);
}
__attribute__((target("avx2"))) void Narrow565x16To(const uint32_t* in, BYTE* out) {
  const __m256i packed = Narrow565x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
}

// A planned blend straight into an R5G6B5 row, sixteen pixels a step, then eight, then the rest
// as one step (src holds whole steps of eight): widened, blended and narrowed
// as LoadTarget, BlendRows and StoreTarget do. Returns how many pixels it drew: all of them.
__attribute__((target("avx2"))) int Blend565Avx2(FastBlend mode, const uint32_t* src,
                                                 const Modulation& m, BYTE* row, int n) {
  auto source = [&](int i) __attribute__((target("avx2"))) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    return m.on ? Modulate8(s, m) : s;
  };
  int i = 0;
  // Sixteen pixels as 0-3 with 8-11 and 4-7 with 12-15, the order in which unpacking widens the
  // target and packing narrows it back, so that neither needs its halves exchanged.
  auto split = [&](int i) __attribute__((target("avx2"))) {
    const __m256i s = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8)), 1);
    return m.on ? Modulate8(s, m) : s;
  };
  for (; i + 16 <= n; i += 16) {
    __m256i bg, ra;
    Widen565Lanes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * i)), &bg, &ra);
    const __m256i r0 = Blend8(mode, split(i), _mm256_unpacklo_epi16(bg, ra));
    const __m256i r1 = Blend8(mode, split(i + 4), _mm256_unpackhi_epi16(bg, ra));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 2 * i),
                        _mm256_packus_epi32(Narrow565x8Avx2(r0), Narrow565x8Avx2(r1)));
  }
  if (i + 8 <= n) {
    const __m256i d =
        Widen565x8Avx2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * i),
                     Narrow565x8Half(Blend8(mode, source(i), d)));
    i += 8;
  }
  if (i == n) return n;
  alignas(16) BYTE buffer[16];
  const __m256i d = Widen565x8Avx2(LoadFew565(row + 2 * i, n - i));
  _mm_store_si128(reinterpret_cast<__m128i*>(buffer), Narrow565x8Half(Blend8(mode, source(i), d)));
  CopyPixels565(row + 2 * i, buffer, n - i);
  return n;
}

// The fused R5G6B5 blend of the kernel set in use; returns how many pixels it drew.
int Blend565(FastBlend mode, const uint32_t* src, const Modulation& m, BYTE* row, int n) {
  if (UseAvx2()) return Blend565Avx2(mode, src, m, row, n);
  return ByBlend<Blend565Sse2>(mode, m.on, src, m, row, n);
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
        for (; i + 16 <= n; i += 16) Widen565x16To(row + 2 * i, out + i);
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
      for (; i + 16 <= n; i += 16) Narrow565x16To(c + i, row + 2 * i);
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

}  // namespace

std::atomic<uint8_t> gKernelSwitches{kTurnedFused | kAvx2Allowed};

bool CpuHasAvx2() { return __builtin_cpu_supports("avx2"); }
bool UseAvx2() {
  static const bool has = CpuHasAvx2();
  return has && (KernelSwitches() & kAvx2Allowed) != 0;
}
void SetAvx2Allowed(bool allowed) {
  if (allowed)
    gKernelSwitches.fetch_or(kAvx2Allowed, std::memory_order_relaxed);
  else
    gKernelSwitches.fetch_and(static_cast<uint8_t>(~kAvx2Allowed), std::memory_order_relaxed);
}

void PlanStageConstant(Pipeline* p) {
  FastPlan& f = p->fast;
  const uint32_t tf = ArgbOf(p->tfactor);
  f.kPicks = false;
  f.kPicked = f.kFixed = 0;
  for (int g = 0; g < 2; ++g) {
    const uint32_t mask = g == 0 ? 0x00ffffffu : 0xff000000u;
    if (f.kDiffuse[g] && f.kTfactor[g]) return;
    if (f.kDiffuse[g])
      f.kPicked |= mask;
    else
      f.kFixed |= (f.kTfactor[g] ? tf : 0xffffffffu) & mask;
  }
  f.kPicks = true;
}

uint32_t StageConstant(const Pipeline& p, uint32_t diffuse) {
  const FastPlan& f = p.fast;
  if (f.kPicks) return (diffuse & f.kPicked) | f.kFixed;
  const uint32_t tf = ArgbOf(p.tfactor);
  uint32_t k = 0;
  // The colour channels (g 0) and alpha (g 1): Mul(x, 255) = x, so a group that reads one of
  // diffuse and the factor, or neither, takes that one's bytes (or all ones) as they are.
  for (int g = 0; g < 2; ++g) {
    const uint32_t mask = g == 0 ? 0x00ffffffu : 0xff000000u;
    if (!f.kDiffuse[g] || !f.kTfactor[g]) {
      k |= (f.kDiffuse[g] ? diffuse : f.kTfactor[g] ? tf : 0xffffffffu) & mask;
      continue;
    }
    for (int shift = g == 0 ? 0 : 24; shift < (g == 0 ? 24 : 32); shift += 8) {
      const int d = static_cast<int>((diffuse >> shift) & 0xff);
      const int t = static_cast<int>((tf >> shift) & 0xff);
      k |= static_cast<uint32_t>(Mul(d, t)) << shift;
    }
  }
  return k;
}

void ShadeRow(const Pipeline& p, const uint32_t* texels, uint32_t k, int y, int x0, int n) {
  alignas(32) uint32_t combined[kChunk];
  alignas(32) uint32_t dst[kChunk];
  const FastPlan& f = p.fast;
  const uint32_t* src = texels;
  // The texels times the constant, left to the blend to do on the way where it can (no alpha
  // test needs the product first), where the constant changes them (Modulates).
  Modulation m{false, k, f.texMask};
  const bool planned = f.blend != FastBlend::kReplace && f.blend != FastBlend::kGeneric;
  if (!f.textured) {
    for (int i = 0; i < n; ++i) combined[i] = k;
    src = combined;
  } else if (Modulates(f, k)) {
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
  if (f.target == FastTarget::kRgb565 && pass == nullptr && !p.dither && planned) {
    const int done = Blend565(f.blend, src, m, row, n);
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

// One row of the back buffer as opaque 0xAARRGGBB; 32-bit formats four pixels a step, R5G6B5
// eight.
void PresentRow(D3DFORMAT format, const BYTE* row, int width, uint32_t* out) {
  int x = 0;
  if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= width; x += 4)
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(out + x),
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x)), opaque));
  } else if (format == D3DFMT_R5G6B5) {
    for (; x + 8 <= width; x += 8) Widen565x8(row + 2 * x, out + x);
  }
  const int bytes = BytesPerPixel(format);
  for (; x < width; ++x) out[x] = UnpackColor(format, row + x * bytes) | 0xFF000000u;
}

}  // namespace d3d8raster::detail
