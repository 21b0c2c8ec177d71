// SSE2 forms of the bilinear fetches (span_fetch_sse2.cpp): the baseline beside the AVX2 forms
// of span_fetch.cpp, computing the same integers.
#pragma once

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {

// Texels of one texture row that a chunk's vertical pass blends at once.
constexpr int kSpanTexels = 4 * kChunk + 2;

// Bilinear texels of n columns between texture rows row0 and row1 (weight wy on row1) for
// 32-bit textures, columns adjacent (x1 = x0 + 1 or no weight on x1) within [lo, hi],
// hi - lo < kSpanTexels: each texel is blended down once, then each pixel across.
template <bool kXrgb>
void BilinearRowSse2(const Texture& t, const BilinearColumn* columns, int lo, int hi, int row0,
                     int row1, int wy, int n, uint32_t* out);

// Bilinear texels of n pixels at positions (texel coordinate - 0.5) walked in fixed point with
// 32 fractional bits from (u, v) by (du, dv) a pixel, for 32-bit texels; each axis wraps (its
// size a power of two) or clamps. Integer parts and weights as the scalar walk takes them:
// high word, and ((low >> 23) + 1) >> 1.
template <bool kXrgb>
void WalkBilinearSse2(const Texture& t, bool wrapU, bool wrapV, int64_t u, int64_t v, int64_t du,
                      int64_t dv, int n, uint32_t* out);

}  // namespace d3d8raster::detail
