// SSE2 forms of the specialised span routines that have a vertical-first or fused layout of
// their own (the baseline beside the AVX2 forms; both compute the same integers).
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

}  // namespace d3d8raster::detail
