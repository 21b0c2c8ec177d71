// The rows of a snapped triangle: which pixel centres of each row it covers, by fixed-point
// edge functions with the top-left rule (raster_triangle.cpp). Shared by the triangle routine
// and the routine that walks the two triangles of a turned quad together.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {

struct TriangleRows {
  struct Edge {
    int64_t dx, dy, px, py, bias;
  };
  Edge edges[3];
  int yStart, yEnd;  // the rows within the clip rectangle, yStart <= yEnd
  // The covered columns' bounds within the clip rectangle (for prefetching).
  int xStart, xEnd;

  // Sets up the rows of t within p's clip rectangle; false when no row is left.
  bool Setup(const Pipeline& p, const SnappedTriangle& t);
  // Covered pixels [*x0, *x1) of row y (yStart <= y <= yEnd); false when none.
  bool Span(const Pipeline& p, int y, int* x0, int* x1) const;
};

// Draws a quad given as two solid triangles of a planned draw (already past culling): the rows
// of both are walked together, and where a row's two spans meet they are drawn as one row. The
// same pixels as drawing the triangles one after the other; false (nothing drawn) for draws it
// does not take (no AVX2 rows, corners outside the guard band).
bool DrawTurnedQuad(const Pipeline& p, const Vertex* const tri1[3], const Vertex& flat1,
                    const Vertex* const tri2[3], const Vertex& flat2);

}  // namespace d3d8raster::detail
