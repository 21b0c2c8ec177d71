// Primitive assembly: the draw entry point, culling and fill modes.
#include "platform/d3d8/raster_internal.h"
#include "platform/d3d8/raster_rows.h"
#include "platform/d3d8/span.h"

namespace d3d8raster {
namespace detail {
namespace {

struct Fetcher {
  const BYTE* base;
  UINT stride;
  const FvfLayout& layout;
  Vertex Get(uint64_t i) const {
    Vertex v;
    DecodeVertex(layout, base + i * stride, &v);
    return v;
  }
};

bool Culled(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& c) {
  return CulledAt(p.cullMode, a.x, a.y, b.x, b.y, c.x, c.y);
}

}  // namespace

void DrawAssembledTriangle(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& c,
                           const Vertex& flat) {
  if (Culled(p, a, b, c)) return;
  switch (p.fillMode) {
    case D3DFILL_POINT:
      DrawPoint(p, a, flat);
      DrawPoint(p, b, flat);
      DrawPoint(p, c, flat);
      break;
    case D3DFILL_WIREFRAME:
      // A closed outline: each edge stops short of the vertex where the next one starts.
      DrawLine(p, a, b, flat, false);
      DrawLine(p, b, c, flat, false);
      DrawLine(p, c, a, flat, false);
      break;
    default: DrawTriangle(p, a, b, c, flat); break;
  }
}

namespace {

bool SolidRects(const Pipeline& p) {
  return p.fast.enabled && p.fillMode != D3DFILL_POINT && p.fillMode != D3DFILL_WIREFRAME;
}

void Triangle(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& c,
              const Vertex& flat) {
  DrawAssembledTriangle(p, a, b, c, flat);
}

// Two solid triangles drawn together where a specialised routine can: as an axis-aligned
// rectangle, or (a turned quad) with the rows of both walked at once; either gives the same
// pixels as the two triangles drawn one after the other.
// corners: the quad's four vertices as DrawQuadAgain snapped them, where it did (corner i of
// triangle k is vertex at[k][i]).
bool PairTogether(const Pipeline& p, const Vertex* const t1[3], const Vertex& flat1,
                  const Vertex* const t2[3], const Vertex& flat2, RectKeep* kept,
                  const QuadCorners* corners = nullptr, const int (*at)[3] = nullptr) {
  if (!SolidRects(p)) return false;
  if (Culled(p, *t1[0], *t1[1], *t1[2]) || Culled(p, *t2[0], *t2[1], *t2[2])) return false;
  // Snapped once for both routines.
  SnappedTriangle s[2];
  const bool snapped = corners != nullptr && corners->valid
                           ? SnapQuadCorners(t1, t2, *corners, at, s)
                           : SnapQuad(t1, t2, s);
  if (!snapped) {
    if (kept) kept->valid = false;
    return false;
  }
  // Corners DrawQuadAgain passed on are on no axis-aligned rectangle: no rectangle to try.
  if (corners != nullptr && corners->valid)
    return DrawTurnedQuad(p, s, flat1, flat2, &corners->colour);
  return DrawFastRect(p, s, flat1, flat2, kept) || DrawTurnedQuad(p, s, flat1, flat2);
}

// PairTogether of a two-triangle fan or strip whose corners DrawQuadAgain found turned (and so
// drawn solid with the fast paths on), its vertices decoded only as far as the quad's setup
// reads them. Apart from Draw, whose other draws then keep their own registers; not
// specialised for its arguments, so that the layout stays a plain reference instead of a
// thread-local one looked up again.
[[gnu::noipa]] bool TurnedPair(const Pipeline& p, D3DPRIMITIVETYPE type, const BYTE* vertices,
                               UINT stride, const FvfLayout& layout, const QuadCorners& corners) {
  // A pipeline the turned rows can take knows whether the CPU has AVX2 (no other one draws a
  // turned quad).
  const bool avx2 = (p.fast.turnedKernels & kAvx2Allowed) != 0;
  Vertex v[4];
  if (avx2)
    DecodeQuadCornersAvx2(layout, vertices, stride, v);
  else
    DecodeQuadCorners(layout, vertices, stride, v);
  static constexpr int kStrip[2][3] = {{0, 1, 2}, {2, 1, 3}};
  static constexpr int kFan[2][3] = {{1, 2, 0}, {2, 3, 0}};
  // Triangle k's corners, the first of each its flat-shading vertex.
  const int(*at)[3] = type == D3DPT_TRIANGLESTRIP ? kStrip : kFan;
  const Vertex* t1[3] = {&v[at[0][0]], &v[at[0][1]], &v[at[0][2]]};
  const Vertex* t2[3] = {&v[at[1][0]], &v[at[1][1]], &v[at[1][2]]};
  const Vertex& flat1 = type == D3DPT_TRIANGLESTRIP ? v[0] : v[1];
  const Vertex& flat2 = type == D3DPT_TRIANGLESTRIP ? v[1] : v[2];
  if (Culled(p, *t1[0], *t1[1], *t1[2]) || Culled(p, *t2[0], *t2[1], *t2[2])) return false;
  SnappedTriangle s[2];
  const bool snapped =
      avx2 ? SnapQuadCornersAvx2(t1, t2, corners, at, s) : SnapQuadCorners(t1, t2, corners, at, s);
  return snapped && DrawTurnedQuad(p, s, flat1, flat2, &corners.colour);
}

}  // namespace
}  // namespace detail

void Draw(const DrawState& state, const Target& target, D3DPRIMITIVETYPE type, UINT primitiveCount,
          const void* vertices, UINT stride, DWORD fvf) {
  using namespace detail;
  // Draws mostly repeat the previous vertex format. Constant-initialised, so that reading them
  // costs no check of the thread's first use.
  static thread_local bool decoded = false;
  static thread_local DWORD lastFvf = 0;
  static thread_local FvfLayout lastLayout;
  if (fvf != lastFvf || !decoded) {
    lastLayout = DecodeFvf(fvf);
    lastFvf = fvf;
    decoded = true;
  }
  const FvfLayout& layout = lastLayout;
  if (!layout.valid || vertices == nullptr || primitiveCount == 0 || stride < layout.size) return;
  const Pipeline* compiled = CachedPipeline(state, target, layout);
  if (compiled == nullptr) return;
  const Pipeline& p = *compiled;
  if (layout.untransformed) {
    DrawUntransformed(p, state, layout, type, primitiveCount, static_cast<const BYTE*>(vertices),
                      stride);
    return;
  }
  // A sprite like one drawn before skips its setup; a turned one keeps the corners snapped
  // to find that out.
  RectKeep* kept = nullptr;
  QuadCorners corners;
  if (primitiveCount == 2 && SolidRects(p) &&
      DrawQuadAgain(p, layout, fvf, type, static_cast<const BYTE*>(vertices), stride, &kept,
                    &corners))
    return;
  // Only a fan or a strip of two triangles leaves its corners (DrawQuadAgain).
  if (corners.valid &&
      TurnedPair(p, type, static_cast<const BYTE*>(vertices), stride, layout, corners))
    return;
  const Fetcher f{static_cast<const BYTE*>(vertices), stride, layout};
  const uint64_t n = primitiveCount;
  switch (type) {
    case D3DPT_POINTLIST:
      for (uint64_t i = 0; i < n; ++i) {
        const Vertex v = f.Get(i);
        DrawPoint(p, v, v);
      }
      break;
    case D3DPT_LINELIST:
      for (uint64_t i = 0; i < n; ++i) {
        const Vertex a = f.Get(2 * i), b = f.Get(2 * i + 1);
        DrawLine(p, a, b, a, p.lastPixel);
      }
      break;
    case D3DPT_LINESTRIP:
      // Inner joints are drawn once, by the segment that starts there.
      for (uint64_t i = 0; i < n; ++i) {
        const Vertex a = f.Get(i), b = f.Get(i + 1);
        DrawLine(p, a, b, a, p.lastPixel && i + 1 == n);
      }
      break;
    case D3DPT_TRIANGLELIST:
      for (uint64_t i = 0; i < n; ++i) {
        if (i + 1 < n && p.fast.enabled) {
          // In a longer list (a batch of sprites) each pair may copy a quad drawn before, as a
          // quad drawn on its own may.
          RectKeep* pairKept = kept;
          if (n > 2 && SolidRects(p) &&
              DrawQuadAgain(p, layout, fvf, type, f.base + 3 * i * f.stride, f.stride, &pairKept)) {
            ++i;
            continue;
          }
          const Vertex a = f.Get(3 * i), b = f.Get(3 * i + 1), c = f.Get(3 * i + 2);
          const Vertex d = f.Get(3 * i + 3), e = f.Get(3 * i + 4), g = f.Get(3 * i + 5);
          const Vertex* t1[3] = {&a, &b, &c};
          const Vertex* t2[3] = {&d, &e, &g};
          const bool drawn = PairTogether(p, t1, a, t2, d, pairKept);
          if (n > 2 && pairKept != nullptr) KeepQuad();
          if (drawn) {
            ++i;
            continue;
          }
        }
        const Vertex a = f.Get(3 * i), b = f.Get(3 * i + 1), c = f.Get(3 * i + 2);
        Triangle(p, a, b, c, a);
      }
      break;
    case D3DPT_TRIANGLESTRIP:
      // Odd triangles swap their first two vertices so that the whole strip keeps one winding;
      // the flat-shading vertex of triangle i is vertex i.
      if (n == 2 && p.fast.enabled && !corners.valid) {  // TurnedPair tried those
        const Vertex a = f.Get(0), b = f.Get(1), c = f.Get(2), d = f.Get(3);
        const Vertex* t1[3] = {&a, &b, &c};
        const Vertex* t2[3] = {&c, &b, &d};
        static constexpr int kAt[2][3] = {{0, 1, 2}, {2, 1, 3}};
        if (PairTogether(p, t1, a, t2, b, kept, &corners, kAt)) break;
      }
      for (uint64_t i = 0; i < n; ++i) {
        const Vertex a = f.Get(i), b = f.Get(i + 1), c = f.Get(i + 2);
        if (i & 1)
          Triangle(p, b, a, c, a);
        else
          Triangle(p, a, b, c, a);
      }
      break;
    case D3DPT_TRIANGLEFAN: {
      // Triangle i is (i + 1, i + 2, 0); its flat-shading vertex is i + 1.
      const Vertex centre = f.Get(0);
      if (n == 2 && p.fast.enabled && !corners.valid) {
        const Vertex b = f.Get(1), c = f.Get(2), d = f.Get(3);
        const Vertex* t1[3] = {&b, &c, &centre};
        const Vertex* t2[3] = {&c, &d, &centre};
        static constexpr int kAt[2][3] = {{1, 2, 0}, {2, 3, 0}};
        if (PairTogether(p, t1, b, t2, c, kept, &corners, kAt)) break;
      }
      for (uint64_t i = 0; i < n; ++i) {
        const Vertex b = f.Get(i + 1), c = f.Get(i + 2);
        Triangle(p, b, c, centre, b);
      }
      break;
    }
    default: break;
  }
  if (kept != nullptr) KeepQuad();
}

}  // namespace d3d8raster
