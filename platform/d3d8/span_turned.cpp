// Rows of primitives other than axis-aligned rectangles drawn in one pass with AVX2: eight
// texels sampled along the row, times the stage constant, blended with the target and stored,
// all in registers. The same integers as fetching the row (FetchAlongRow) and shading it
// (ShadeRow), so the pixels are the same.
#include "platform/d3d8/span_avx2.h"

namespace d3d8raster::detail {
namespace {

// Eight target pixels as 0xAARRGGBB, and eight stored back.
template <bool k565>
__attribute__((target("avx2"))) inline __m256i LoadEight(const BYTE* at) {
  if constexpr (k565)
    return Widen565x8Avx2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
  else
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
template <bool k565>
__attribute__((target("avx2"))) inline void StoreEight(BYTE* at, __m256i c) {
  if constexpr (k565)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), Narrow565x8Half(c));
  else
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), c);
}
// The next eight texels shaded over the target pixels at `at`, kept as 16-bit lanes from the
// filter to the blend.
template <FastBlend kMode, bool k565, typename Samples>
__attribute__((target("avx2"))) inline void ShadeEight(Samples* samples, const Modulation& m,
                                                       BYTE* at) {
  __m256i lo, hi;
  samples->NextHalves(&lo, &hi);
  if (m.on) {
    lo = ModulateHalf(lo, m);
    hi = ModulateHalf(hi, m);
  }
  if constexpr (kMode == FastBlend::kReplace)
    StoreEight<k565>(at, _mm256_packus_epi16(lo, hi));
  else
    StoreEight<k565>(at, BlendHalves(kMode, lo, hi, LoadEight<k565>(at)));
}

template <bool kLinear, FastBlend kMode, bool k565>
__attribute__((target("avx2"))) void TurnedRow(const Pipeline& p, const RowStart& s,
                                               const Modulation& m, BYTE* row, int x, int n) {
  constexpr int kBytes = k565 ? 2 : 4;
  RowSampler8<kLinear> samples(p, s, x, n);
  int i = 0;
  for (; i + 8 <= n; i += 8) ShadeEight<kMode, k565>(&samples, m, row + kBytes * i);
  if (i == n) return;
  // The last partial step through a buffer of one step, so that only its own target pixels are
  // read and written.
  const int rest = n - i;
  BYTE* at = row + kBytes * i;
  alignas(32) BYTE buffer[32] = {};
  if constexpr (k565) {
    if constexpr (kMode != FastBlend::kReplace) CopyPixels565(buffer, at, rest);
    ShadeEight<kMode, k565>(&samples, m, buffer);
    CopyPixels565(at, buffer, rest);
  } else {
    if constexpr (kMode != FastBlend::kReplace) CopyPixels(buffer, at, rest);
    ShadeEight<kMode, k565>(&samples, m, buffer);
    CopyPixels(at, buffer, rest);
  }
}

using TurnedRowFn = void (*)(const Pipeline&, const RowStart&, const Modulation&, BYTE*, int, int);

template <bool kLinear, bool k565>
TurnedRowFn TurnedRowFor(FastBlend mode) {
  switch (mode) {
    case FastBlend::kReplace: return TurnedRow<kLinear, FastBlend::kReplace, k565>;
    case FastBlend::kAlpha: return TurnedRow<kLinear, FastBlend::kAlpha, k565>;
    case FastBlend::kAdd: return TurnedRow<kLinear, FastBlend::kAdd, k565>;
    case FastBlend::kAlphaAdd: return TurnedRow<kLinear, FastBlend::kAlphaAdd, k565>;
    default: return nullptr;
  }
}

}  // namespace

bool FusesTurnedRows(const Pipeline& p) {
  const FastPlan& f = p.fast;
  return f.textured && !p.alphaTest && f.blend != FastBlend::kGeneric &&
         (f.target == FastTarget::kArgb || (f.target == FastTarget::kRgb565 && !p.dither)) &&
         Avx2Fetches(p);
}

bool ShadeAlongRow(const Pipeline& p, const Interp& in, int y, int x, int n) {
  RowStart s;
  if (!StartRow(p, in, y, x, n, &s)) return false;
  const FastPlan& f = p.fast;
  const bool k565 = f.target == FastTarget::kRgb565;
  const TurnedRowFn fn =
      s.linear ? (k565 ? TurnedRowFor<true, true>(f.blend) : TurnedRowFor<true, false>(f.blend))
               : (k565 ? TurnedRowFor<false, true>(f.blend) : TurnedRowFor<false, false>(f.blend));
  // Mul(t, 255) = t: an all-ones constant leaves the texels as they are.
  const Modulation m{in.fastK != 0xffffffffu, in.fastK, f.texMask};
  BYTE* row = p.target.bits + static_cast<ptrdiff_t>(y) * p.target.pitch +
              static_cast<ptrdiff_t>(x) * p.bytesPerPixel;
  fn(p, s, m, row, x, n);
  return true;
}

}  // namespace d3d8raster::detail
