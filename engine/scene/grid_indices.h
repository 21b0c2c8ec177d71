// The triangle list of a vertex grid shared by the planes and the height field.
#pragma once

#include <cstdint>

// Two triangles per cell of an nx x ny vertex grid, row by row: with a the cell's first vertex
// and c = a + nx the one below it, (c, a + 1, a) and (c + 1, a + 1, c).
template <class Index>
void WriteGridIndices(Index* out, int32_t nx, int32_t ny) {
  for (int32_t i = 0; i + 1 < ny; ++i)
    for (int32_t j = 0; j + 1 < nx; ++j) {
      const auto a = static_cast<Index>(i * nx + j);
      const auto c = static_cast<Index>(a + nx);
      const Index tri[6] = {
          c, static_cast<Index>(a + 1), a, static_cast<Index>(c + 1), static_cast<Index>(a + 1), c};
      for (Index k : tri) *out++ = k;
    }
}
