// Lines and points.
//
// A line is one pixel wide and steps along its major axis (x when |dx| >= |dy|). The pixel of a
// coordinate c along an axis is ceil(c - 0.5), the same choice the top-left rule makes for a
// centre on an edge. The line covers the pixels from the one of its start up to, but not
// including, the one of its end; the end pixel is added when asked (D3DRS_LASTPIXEL). On each
// major-axis pixel the minor coordinate is taken at the pixel centre.
//
// A point of size s covers the pixels whose centres lie in [x - s/2, x + s/2) x
// [y - s/2, y + s/2): a screen-aligned square under the triangle rule; size 1 is one pixel.
#include <algorithm>
#include <cmath>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {
namespace {

// Pixel index of a coordinate, clamped far outside any target so that it fits an int.
long long PixelOf(double c) {
  return static_cast<long long>(std::clamp(std::ceil(c - 0.5), -1e9, 1e9));
}

}  // namespace

void DrawLine(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& flatVertex,
              bool withLastPixel) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return;
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0.0 && dy == 0.0) return;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const double major0 = xMajor ? a.x : a.y, major1 = xMajor ? b.x : b.y;
  const double dMajor = xMajor ? dx : dy;

  const Vertex* v[3] = {&a, &b, &b};
  PlaneBasis basis{a.x, a.y, {0.0, 0.0}, {0.0, 0.0}};
  (xMajor ? basis.ax[0] : basis.by[0]) = 1.0 / dMajor;
  Interp in;
  BuildInterp(p, v, basis, flatVertex, &in);

  const long long first = PixelOf(major0), last = PixelOf(major1);
  long long lo, hi;  // inclusive range of major-axis pixels
  if (dMajor > 0) {
    lo = first;
    hi = withLastPixel ? last : last - 1;
  } else {
    lo = withLastPixel ? last : last + 1;
    hi = first;
  }
  const long long clipLo = xMajor ? p.clipX0 : p.clipY0,
                  clipHi = (xMajor ? p.clipX1 : p.clipY1) - 1;
  lo = std::max(lo, clipLo);
  hi = std::min(hi, clipHi);
  const double slope = (xMajor ? dy : dx) / dMajor;
  const double minor0 = xMajor ? a.y : a.x;
  for (long long m = lo; m <= hi; ++m) {
    const long long n = PixelOf(minor0 + (static_cast<double>(m) - major0) * slope);
    const int x = static_cast<int>(xMajor ? m : n), y = static_cast<int>(xMajor ? n : m);
    if (x < p.clipX0 || x >= p.clipX1 || y < p.clipY0 || y >= p.clipY1) continue;
    p.span(p, in, y, x, x + 1);
  }
}

void DrawPoint(const Pipeline& p, const Vertex& v, const Vertex& flatVertex) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
  double size = v.pointSize >= 0.0 ? v.pointSize : p.pointSize;
  if (!(size >= 1.0)) size = 1.0;
  const double half = size * 0.5;
  const long long x0 = std::max<long long>(PixelOf(v.x - half + 0.5), p.clipX0);
  const long long x1 = std::min<long long>(PixelOf(v.x + half + 0.5), p.clipX1);
  const long long y0 = std::max<long long>(PixelOf(v.y - half + 0.5), p.clipY0);
  const long long y1 = std::min<long long>(PixelOf(v.y + half + 0.5), p.clipY1);
  if (x0 >= x1 || y0 >= y1) return;
  const Vertex* vs[3] = {&v, &v, &v};
  PlaneBasis basis{v.x, v.y, {0.0, 0.0}, {0.0, 0.0}};
  Interp in;
  BuildInterp(p, vs, basis, flatVertex, &in);
  for (long long y = y0; y < y1; ++y)
    p.span(p, in, static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
}

}  // namespace d3d8raster::detail
