// Quads that are not axis-aligned rectangles (turned sprites): the rows of their two triangles
// walked together, so that a row's two spans, where they meet, are drawn as one row
// (QuadRows::joins): one row call and one partial step instead of two each. With AVX2 all the
// rows of a quad are drawn in one routine (DrawQuadRowsAvx2); without it the spans are drawn in
// one pass by the SSE2 rows, without the span routine's checks of every row.
#include <algorithm>
#include <climits>

#include "platform/d3d8/raster_rows.h"
#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_turned_steps.h"

namespace d3d8raster::detail {
namespace {

thread_local uint64_t gTurnedQuads = 0;

}  // namespace

uint64_t TurnedQuadsDrawn() { return gTurnedQuads; }

bool DrawTurnedQuad(const Pipeline& p, const SnappedTriangle s[2], const Vertex& flat1,
                    const Vertex& flat2, const uint32_t* colour) {
  if (!p.fast.enabled) return false;
  // AVX2 rows, or SSE2 ones for the filtered spans (the others go to the span routine).
  const bool avx2 = FusesTurnedRows(p);
  if (!avx2 && !FusesTurnedRowsSse2(p)) return false;
  // Each pixel still sees the first triangle's write before the second's: a row's spans are
  // drawn in that order, or as one row where they meet (and so share no pixel).
  QuadRows q;
  int x0, x1;  // the columns of either
  if (avx2) {
    int either[4];
    TriangleRows::RowsTwoAvx2(p, s, q.rows, q.has, either);
    q.y0 = either[0];
    q.y1 = either[1];
    x0 = either[2];
    x1 = either[3];
  } else {
    q.y0 = x0 = INT_MAX;
    q.y1 = x1 = INT_MIN;
    for (int k = 0; k < 2; ++k) {
      TriangleRows& rows = q.rows[k];
      q.has[k] = rows.Rows(p, s[k]);
      if (!q.has[k]) continue;
      q.y0 = std::min(q.y0, rows.yStart);
      q.y1 = std::max(q.y1, rows.yEnd);
      x0 = std::min(x0, rows.xStart);
      x1 = std::max(x1, rows.xEnd);
    }
  }
  ++gTurnedQuads;
  if (!q.has[0] && !q.has[1]) return true;
  QuadInterp(p, s, flat1, flat2, q.in, avx2, colour);
  // Both primitives' edges from the quad's first row, where every walk of the rows starts, and
  // their walks' set-up.
  q.laned = false;
  if (avx2 && q.has[0] && q.has[1]) {
    q.laned = TriangleRows::PairLanesTwoAvx2(q.rows, s, q.y0, q.y1 - q.y0 + 1, &q.lanes);
    const Interp* in[2] = {&q.in[0], &q.in[1]};
    TurnedRows::SetupTwoAvx2(p, in, q.rows, q.turned, &q.origins);
  } else {
    for (int k = 0; k < 2; ++k) {
      if (!q.has[k]) continue;
      TriangleRows& rows = q.rows[k];
      rows.Edges(s[k], q.y0);
      q.turned[k].Setup(p, q.in[k], avx2, rows.xStart, rows.yStart, rows.xEnd, rows.yEnd);
    }
  }
  const Interp* in = q.in;
  q.joins = q.has[0] && q.has[1] && in[0].fastConstant && in[1].fastConstant &&
            in[0].fastK == in[1].fastK && in[0].filter[0] == in[1].filter[0];
  // The step lists prefetch the target a few steps ahead of each store themselves.
  if (avx2 && DrawQuadStepsAvx2(p, q)) return true;
  for (int k = 0; k < 2; ++k)
    if (q.has[k]) q.turned[k].ForRows();
  if (p.fast.blend != FastBlend::kReplace) PrefetchTarget(p, x0, q.y0, x1, q.y1 + 1);
  if (avx2) {
    DrawQuadRowsAvx2(p, q);
  } else {
    // FastSpan's one-pass rows, without its checks of the plan for every row.
    struct Draw {
      const Pipeline& p;
      const QuadRows& q;
      struct Ahead {};
      void Ready(int, const int*, const bool*, Ahead*) const {}
      bool One(int k, int y, int x, int n, const Ahead&) const {
        return q.turned[k].Draw(p, q.in[k], y, x, n);
      }
      // Two filtered spans side by side, the second starting at pixel n1.
      bool Pair(int first, int y, int x, int n1, int n2, const Ahead&) const {
        const int second = 1 - first;
        RowStart sa, sb;
        if (!q.turned[first].Start(p, q.in[first], y, x, n1, &sa) || !sa.linear ||
            !q.turned[second].Start(p, q.in[second], y, x + n1, n2, &sb) || !sb.linear)
          return false;
        ShadeStartedPairSse2(p, sa, sb, n1, q.turned[first].m, y, x, n1 + n2);
        return true;
      }
    };
    QuadSpans spans{q};
    WalkQuadRows(p, q, Draw{p, q}, spans);
  }
  return true;
}

}  // namespace d3d8raster::detail
