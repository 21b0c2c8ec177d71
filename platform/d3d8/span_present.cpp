// The presented picture's rows: the back buffer converted to opaque 0xAARRGGBB for read-back.
#include <emmintrin.h>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {
namespace {

// Eight R5G6B5 pixels as opaque 0xAARRGGBB, each field widened by repeating its top bits
// (the widening every read of the format uses).
inline void Widen565(__m128i v, uint32_t* out) {
  const __m128i five = _mm_set1_epi16(0x1F);
  const __m128i r5 = _mm_srli_epi16(v, 11);
  const __m128i g6 = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(0x3F));
  const __m128i b5 = _mm_and_si128(v, five);
  const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
  const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
  const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
  const __m128i gb = _mm_or_si128(b8, _mm_slli_epi16(g8, 8));
  const __m128i ar = _mm_or_si128(r8, _mm_set1_epi16(static_cast<short>(0xFF00)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(gb, ar));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(gb, ar));
}

}  // namespace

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
    for (; x + 8 <= width; x += 8)
      Widen565(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x)), out + x);
  }
  const int bytes = BytesPerPixel(format);
  for (; x < width; ++x) out[x] = UnpackColor(format, row + x * bytes) | 0xFF000000u;
}

}  // namespace d3d8raster::detail
