// The rows of a snapped triangle: which pixel centres of each row it covers, by fixed-point
// edge functions with the top-left rule (raster_triangle.cpp). Shared by the triangle routine
// and the routine that walks the two triangles of a turned quad together.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {

struct TriangleRows {
  int yStart, yEnd;  // the rows within the clip rectangle, yStart <= yEnd
  // The covered columns' bounds within the clip rectangle (for prefetching).
  int xStart, xEnd;

  // Sets up the rows of t within p's clip rectangle, starting at row yStart; false when no
  // row is left.
  bool Setup(const Pipeline& p, const SnappedTriangle& t) {
    if (!Rows(p, t)) return false;
    Edges(t, yStart);
    return true;
  }
  // Setup in two parts: the rows and columns of t within p's clip rectangle (false when no row
  // is left), then its edges from row `row` on (row <= yStart): Span's first call gives that
  // row's.
  bool Rows(const Pipeline& p, const SnappedTriangle& t);
  // has[k] = rows[k].Rows(p, t[k]) for both k, with AVX2 (only where UseAvx2); rows[k]'s rows and
  // columns are set where has[k] is false too. either: the least yStart, the greatest yEnd, the
  // least xStart and the greatest xEnd of those with rows (where one has).
  static void RowsTwoAvx2(const Pipeline& p, const SnappedTriangle t[2], TriangleRows rows[2],
                          bool has[2], int either[4]);
  void Edges(const SnappedTriangle& t, int row);
  // The edges of both triangles as a walk of both triangles' rows steps them together: those
  // that bound a row's start (which 0) and those that bound its end (which 1), lane 2 k + j of
  // each holding the j-th of triangle k's (in the order of its edges; an edge twice where it
  // alone bounds that side); each value as Edge holds it.
  // The values are held as 64-bit lanes (q to dr) or, where every value keeps within 32 bits
  // through the rows (narrow), only in the 32-bit lanes a walk of the rows steps in one register
  // (q32 to dr32): the first start edge of triangle 0, of triangle 1, the first end edge of
  // each, then the second of each the same way.
  struct PairLanes {
    alignas(32) int64_t q[2][4], r[2][4], d[2][4], dq[2][4], dr[2][4];
    alignas(32) int32_t q32[8], r32[8], d32[8], dq32[8], dr32[8];
    // Every d at most 2^30, every |dq| at most 2^30, and every |q| + rowCount (|dq| + 1) below
    // 2^30: no value the rows reach, nor a row's count, leaves 32 bits.
    bool narrow;
  };
  // The edges of both from row `row` as PairLanes, with AVX2 (only where UseAvx2), where every
  // edge of both bounds a start or an end (none along the rows): then true, and rows[k]'s own
  // edges are not made (no Span or EdgeAt on them); rowCount rows (one at least) are walked from
  // `row`. Otherwise rows[k].Edges(t[k], row) for both k (the same values) and false.
  static bool PairLanesTwoAvx2(TriangleRows rows[2], const SnappedTriangle t[2], int row,
                               int rowCount, PairLanes* lanes);
  // Covered pixels [*x0, *x1) of the next row; false when none. Stepped exactly, without a
  // division a row.
  bool Span(int* x0, int* x1);

  // One edge: q = floor(n / d) and its remainder r for the row's n = e0 - bias, stepped by
  // (dq, dr) a row; side tells whether it bounds a row's start (1), end (-1) or neither (0).
  struct Edge {
    int64_t q, r, d, dq, dr;
    int side;
  };
  // Before the first Span: edge i as it stands for row `row` (no later than the row the edges
  // start at), and the columns of the clip rectangle, for a walk of the rows elsewhere.
  Edge EdgeAt(int i, int row) const { return row == edgeRow_ ? edges[i] : EdgeBefore(i, row); }
  int64_t ClipLo() const { return clipLo_; }
  int64_t ClipHi() const { return clipHi_; }

 private:
  Edge EdgeBefore(int i, int row) const;  // EdgeAt for a row before edgeRow_

  Edge edges[3];
  int edgeRow_;  // the row of edges before the first Span
  int64_t clipLo_, clipHi_;
};

// Draws a quad given as two solid triangles of a planned draw (already past culling), snapped by
// SnapQuad: the rows of both are walked together, and where a row's two spans meet they are
// drawn as one row. The same pixels as drawing the triangles one after the other; false
// (nothing drawn) for draws it does not take (no one-pass rows). colour: where given, the diffuse
// colour every vertex carries.
bool DrawTurnedQuad(const Pipeline& p, const SnappedTriangle s[2], const Vertex& flat1,
                    const Vertex& flat2, const uint32_t* colour = nullptr);

}  // namespace d3d8raster::detail
