// A turned quad's filtered rows drawn as one list of steps of eight pixels (span_turned_steps.cpp):
// first every row cut into steps, each holding where it stores and the walk positions of its
// lanes; then every step's texel indices and weights, in a pass of their own ahead of the
// fetch; then every step fetched, filtered, modulated, blended and stored. The same walks,
// addressing and integers as the one-pass rows (QuadRowsOf), so the same pixels, each written
// in the same order.
#pragma once

#include <cstdint>

#include "platform/d3d8/span_avx2.h"

namespace d3d8raster::detail {

// Draws the rows of q as steps where they can be (both primitives filtered with the same
// constant, every row's walk start near (TurnedRows::near), a texture of two columns and two
// rows at least); false (nothing drawn) otherwise. AVX2 only.
bool DrawQuadStepsAvx2(const Pipeline& p, QuadRows& q);
// How many quads DrawQuadStepsAvx2 drew on this thread.
uint64_t TurnedQuadStepsDrawn();

}  // namespace d3d8raster::detail
