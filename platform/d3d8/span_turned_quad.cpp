// Quads that are not axis-aligned rectangles (turned sprites): the rows of their two triangles
// walked together, so that a row's two spans, where they meet, are drawn as one row with AVX2
// (DrawRowPair): one row start and one partial step instead of two each. Without AVX2 each
// span is drawn in one pass by the SSE2 rows, without the span routine's checks of every row.
#include <algorithm>
#include <climits>

#include "platform/d3d8/raster_rows.h"
#include "platform/d3d8/span_avx2.h"

namespace d3d8raster::detail {
namespace {

thread_local uint64_t gTurnedQuads = 0;

}  // namespace

uint64_t TurnedQuadsDrawn() { return gTurnedQuads; }

bool DrawTurnedQuad(const Pipeline& p, const Vertex* const tri1[3], const Vertex& flat1,
                    const Vertex* const tri2[3], const Vertex& flat2) {
  if (!p.fast.enabled) return false;
  // AVX2 rows, or SSE2 ones for the filtered spans (the others go to the span routine).
  const bool avx2 = FusesTurnedRows(p);
  if (!avx2 && !FusesTurnedRowsSse2(p)) return false;
  SnappedTriangle s[2];
  if (!SnapQuad(tri1, tri2, s)) return false;
  // Each pixel still sees the first triangle's write before the second's: a row's spans are
  // drawn in that order, or as one row where they meet (and so share no pixel).
  const Vertex* flat[2] = {&flat1, &flat2};
  TriangleRows rows[2];
  Interp in[2];
  TurnedRows turned[2];
  bool has[2];
  int y0 = INT_MAX, y1 = INT_MIN;  // the rows of either
  for (int k = 0; k < 2; ++k) {
    has[k] = rows[k].Setup(p, s[k]);
    if (!has[k]) continue;
    y0 = std::min(y0, rows[k].yStart);
    y1 = std::max(y1, rows[k].yEnd);
    TriangleInterp(p, s[k], *flat[k], &in[k]);
    turned[k].Setup(p, in[k], avx2, rows[k].xStart, rows[k].yStart, rows[k].xEnd, rows[k].yEnd);
    if (p.fast.blend != FastBlend::kReplace)
      PrefetchTarget(p, rows[k].xStart, rows[k].yStart, rows[k].xEnd, rows[k].yEnd + 1);
  }
  ++gTurnedQuads;
  if (!has[0] && !has[1]) return true;
  // A row of both halves is one row where both take the one-pass rows with the same constant.
  const bool joins = avx2 && has[0] && has[1] && in[0].fastConstant && in[1].fastConstant &&
                     in[0].fastK == in[1].fastK && in[0].filter[0] == in[1].filter[0];
  for (int y = y0; y <= y1; ++y) {
    int x0[2], x1[2];
    bool on[2];
    for (int k = 0; k < 2; ++k)
      on[k] = has[k] && y >= rows[k].yStart && y <= rows[k].yEnd && rows[k].Span(&x0[k], &x1[k]);
    if (joins && on[0] && on[1]) {
      const int first = x1[0] == x0[1] ? 0 : 1, second = 1 - first;
      if (x1[first] == x0[second] && x1[first] - x0[first] <= kChunk &&
          x1[second] - x0[second] <= kChunk &&
          DrawRowPair(p, turned[first], in[first], turned[second], in[second], y, x0[first],
                      x1[first] - x0[first], x1[second] - x0[second]))
        continue;
    }
    for (int k = 0; k < 2; ++k) {
      if (!on[k]) continue;
      // FastSpan's one-pass rows, without its checks of the plan for every row.
      const int n = x1[k] - x0[k];
      if (in[k].fastConstant && n <= kChunk && turned[k].Draw(p, in[k], y, x0[k], n)) continue;
      p.span(p, in[k], y, x0[k], x1[k]);
    }
  }
  return true;
}

}  // namespace d3d8raster::detail
