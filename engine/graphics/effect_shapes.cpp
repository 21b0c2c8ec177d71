// The immediate 2D shapes: pre-transformed coloured vertices built in module storage and drawn
// at once. Every count is bounded by its storage: counts above a shape's room are capped, and
// counts of zero or below draw nothing.
#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/graphics/effect.h"
#include "platform/d3dx8math.h"

namespace {

// Scratch storage that the shapes overwrite on each call. DrawPrimitiveUP has finished with the
// vertices when it returns, so the next shape may reuse them at once.
VornShapeVertex circleVertices[VornEffect::kCircleVertices];
VornShapeVertex fillVertices[VornEffect::kFillVertices];
VornShapeVertex ringVertices[50];
VornShapeVertex polylineVertices[2 * VornEffect::kPolylinePoints];
// Left and right end of the filled ellipse on each screen row.
int32_t ellipseSpans[VornEffect::kEllipseRows][2];

// n segments need n + 1 points, because the last repeats the first.
constexpr int32_t kMaxCircle = VornEffect::kCircleVertices - 1;  // segments
// n triangles need n + 2 vertices: the centre, n rim points and a copy of the first rim point.
constexpr int32_t kMaxFill = VornEffect::kFillVertices - 2;      // triangles

VornShapeVertex V(float x, float y, uint32_t colour) { return {x, y, 0.0f, 1.0f, colour}; }

// count is in primitives, not vertices, and the caller must supply the matching number of vertices
// for the type. Lines and points are added to the polygon count as well.
void Draw(D3DPRIMITIVETYPE type, uint32_t count, const VornShapeVertex* vertices) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device || count == 0) return;
  device->SetVertexShader(VornEffect::kFvf);
  device->DrawPrimitiveUP(type, count, vertices, sizeof(VornShapeVertex));
  VornApp::AddPolygonCount(static_cast<int32_t>(count));
}

// 65536 units make a full turn, so Step(1, 4) is 16384. Each angle is computed from k and not by
// adding up steps, so rounding does not build up round the circle.
VornAngle Step(int64_t k, int64_t n) { return static_cast<VornAngle>(65536 * k / n); }

// Point k of a circle of n steps at the given radius.
VornShapeVertex OnCircle(float x, float y, float radius, VornAngle angle, uint32_t colour) {
  // Screen y grows downwards, so rising angles run clockwise on the screen.
  return V(x + VornMath::Cos(angle) * radius, y + VornMath::Sin(angle) * radius, colour);
}

// Places the corners at 0, 120 and 240 degrees plus the rotation. The sine is subtracted, so a
// growing rotation turns the shape anticlockwise on the screen, against the sense of OnCircle.
// Unrotated, the first corner lies at (x + radius, y).
void Triangle(float x, float y, float radius, uint32_t rotation, uint32_t colour,
              VornShapeVertex out[3]) {
  for (int i = 0; i < 3; ++i) {
    const VornAngle a =
        static_cast<VornAngle>(static_cast<uint32_t>(VornMath::DegreeToAngle(120 * i)) + rotation);
    out[i] = V(x + VornMath::Cos(a) * radius, y - VornMath::Sin(a) * radius, colour);
  }
}

// The ellipse a x^2 + b y^2 = r^2, walked from its widest row outwards: emit(left, right, upper
// row, lower row) at each step.
template <class Emit>
void WalkEllipse(int32_t cx, int32_t cy, int32_t r, int32_t a, int32_t b, Emit emit) {
  // Rejects values that would break the square root or the division below.
  if (r <= 0 || a <= 0 || b <= 0) return;
  const double root = std::sqrt(static_cast<double>(a));
  // The half-width on the centre row: r = 10 gives 10 with a = 1 and 5 with a = 4. An ellipse less
  // than one pixel wide at this point draws nothing.
  int64_t x = static_cast<int64_t>(std::trunc(r / root));
  if (x <= 0) return;
  const int64_t A = a, B = b;
  // d1 and d2 are integer decision terms, updated by additions from p, q, s and t, so the walk
  // needs no square root per row. They are 64-bit because products such as x * A can pass the
  // 32-bit range.
  int64_t d1 = static_cast<int64_t>(std::trunc(2.0 * B - 2.0 * r * root + A));
  int64_t d2 = static_cast<int64_t>(std::trunc(2.0 * A - 4.0 * r * root + B));
  int64_t p = x * A, q = 2 * B, s = 2 * A, t = 0;
  int64_t left = cx - x, right = cx + x, upper = cy, lower = cy;
  // While d1 is negative the walk moves one row out; otherwise, with d2 at 0 or more, it moves one
  // column in; otherwise it does both. With r = 10 and a = b = 1 the half-width is 10 on rows 0 to
  // 3 from the centre and 9 on row 4. The walk ends once the half-width reaches 0, without
  // emitting it.
  while (x > 0) {
    emit(left, right, upper, lower);
    if (d1 < 0) {
      --upper;
      ++lower;
      q += 4 * B;
      s += 4 * B;
      t += 4 * B;
      d1 += q;
      d2 += t;
    } else if (d2 >= 0) {
      --x;
      ++left;
      --right;
      p -= A;
      d1 -= 4 * p;
      d2 += 2 * A - 4 * p;
    } else {
      --x;
      ++left;
      --right;
      p -= A;
      --upper;
      ++lower;
      q += 4 * B;
      s += 4 * B;
      t += 4 * B;
      d1 += q - 4 * p;
      d2 += s - 4 * p;
    }
  }
}

// The ring's 25 pairs around the origin: the radius in the colour, trunc(radius x factor)
// transparent.
float BuildRing(float radius, float factor, uint32_t colour) {
  const float inner = std::trunc(radius * factor);
  // 24 steps need 25 pairs, since the last pair closes the ring at the full turn. Outer and inner
  // points alternate as a triangle strip expects, and the cleared alpha makes the colour fade
  // towards the inner edge.
  for (int k = 0; k <= 24; ++k) {
    const VornAngle a = Step(k, 24);
    ringVertices[2 * k] = OnCircle(0.0f, 0.0f, radius, a, colour);
    ringVertices[2 * k + 1] = OnCircle(0.0f, 0.0f, inner, a, colour & 0x00FFFFFFu);
  }
  return inner;
}

// Rotates the point about the origin and projects it with the viewing distance d onto the
// screen around (cx, cy); returns the rotated depth.
float Project(VornShapeVertex* v, const D3DXMATRIX& m, float d, float cx, float cy) {
  D3DXVECTOR3 p(v->x, v->y, 0.0f);
  D3DXVec3TransformCoord(&p, &p, &m);
  // Depth 0 keeps its size. With d = 300, a depth of 100 scales by 0.75 and a depth of -100 by
  // 1.5. The callers pass three times the largest radius, so p.z + d stays well above 0.
  v->x = p.x * d / (p.z + d) + cx;
  v->y = p.y * d / (p.z + d) + cy;
  // The vertex is drawn flat; the rotated depth survives in the return value, which DrawTriangle3D
  // uses for its lighting.
  v->z = 0.0f;
  return p.z;
}

}  // namespace

// The colours go clockwise from the top left: top left, top right, bottom right, bottom left. The
// corners are used as given, without the half-pixel shift of FillRect.
void VornEffect::FillRectGradient(const RECT* rect, const uint32_t colours[4]) {
  if (!rect || !colours) return;
  const float l = static_cast<float>(rect->left), t = static_cast<float>(rect->top);
  const float r = static_cast<float>(rect->right), b = static_cast<float>(rect->bottom);
  const VornShapeVertex v[4] = {V(l, t, colours[0]), V(r, t, colours[1]), V(r, b, colours[2]),
                                V(l, b, colours[3])};
  Draw(D3DPT_TRIANGLEFAN, 2, v);
}

void VornEffect::FillRect(const RECT* rect, uint32_t colour) {
  if (!rect) return;
  // Direct3D 8 puts pixel centres at whole coordinates, so the shift lines the edges up between
  // pixels. A rectangle from 0 to 2 spans -0.5 to 1.5 and covers pixels 0 and 1, leaving out the
  // right and bottom coordinates.
  const float l = static_cast<float>(rect->left) - 0.5f, t = static_cast<float>(rect->top) - 0.5f;
  const float r = static_cast<float>(rect->right) - 0.5f;
  const float b = static_cast<float>(rect->bottom) - 0.5f;
  const VornShapeVertex v[4] = {V(l, t, colour), V(r, t, colour), V(r, b, colour), V(l, b, colour)};
  Draw(D3DPT_TRIANGLEFAN, 2, v);
}

void VornEffect::DrawLine(float x1, float y1, float x2, float y2, uint32_t colour) {
  const VornShapeVertex v[2] = {V(x1, y1, colour), V(x2, y2, colour)};
  Draw(D3DPT_LINESTRIP, 1, v);
}

void VornEffect::DrawRect(const RECT* rect, uint32_t colour) {
  if (!rect) return;
  const float l = static_cast<float>(rect->left), t = static_cast<float>(rect->top);
  const float r = static_cast<float>(rect->right), b = static_cast<float>(rect->bottom);
  // Five points for four lines: the first corner is repeated to close the outline.
  const VornShapeVertex v[5] = {V(l, t, colour), V(r, t, colour), V(r, b, colour), V(l, b, colour),
                                V(l, t, colour)};
  Draw(D3DPT_LINESTRIP, 4, v);
}

void VornEffect::DrawPoint(float x, float y, uint32_t colour) {
  const VornShapeVertex v = V(x, y, colour);
  Draw(D3DPT_POINTLIST, 1, &v);
}

void VornEffect::DrawTriangle(float x, float y, float radius, uint32_t rotation, uint32_t colour) {
  VornShapeVertex v[4];
  Triangle(x, y, radius, rotation, colour, v);
  // The strip needs the first corner again to draw the third side.
  v[3] = v[0];
  Draw(D3DPT_LINESTRIP, 3, v);
}

void VornEffect::FillTriangle(float x, float y, float radius, uint32_t rotation, uint32_t colour) {
  VornShapeVertex v[3];
  Triangle(x, y, radius, rotation, colour, v);
  Draw(D3DPT_TRIANGLEFAN, 1, v);
}

void VornEffect::DrawCircle(float x, float y, float radius, uint32_t, int32_t n, uint32_t colour) {
  if (n < 1) return;
  // Capped before the steps are computed, so a larger n gives a coarser circle that still closes.
  n = std::min(n, kMaxCircle);
  for (int32_t i = 0; i <= n; ++i) circleVertices[i] = OnCircle(x, y, radius, Step(i, n), colour);
  Draw(D3DPT_LINESTRIP, static_cast<uint32_t>(n), circleVertices);
}

void VornEffect::FillCircle(float x, float y, float radius, uint32_t, int32_t n, uint32_t colour) {
  if (n < 1) return;
  n = std::min(n, kMaxFill);
  fillVertices[0] = V(x, y, colour);
  // The rim starts at step 1 and reaches the full turn at step n. The copy of vertex 1 after the
  // loop supplies the last triangle; without it a wedge would be missing. An n above 48 is capped,
  // not refused.
  for (int32_t i = 1; i <= n; ++i) fillVertices[i] = OnCircle(x, y, radius, Step(i, n), colour);
  fillVertices[n + 1] = fillVertices[1];
  Draw(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(n), fillVertices);
}

void VornEffect::DrawStar(float x, float y, float radius, uint32_t, float inner, int32_t n,
                          uint32_t colour) {
  // n counts tips and notches together, so ten gives a five-pointed star. An odd n would put point
  // n at the inner radius while point 0 is at the outer one, and the outline would not close. The
  // cap is even, so it keeps this rule.
  if (n < 2 || (n & 1)) return;
  n = std::min(n, kMaxCircle);
  for (int32_t k = 0; k <= n; ++k)
    circleVertices[k] = OnCircle(x, y, (k & 1) ? radius * inner : radius, Step(k, n), colour);
  Draw(D3DPT_LINESTRIP, static_cast<uint32_t>(n), circleVertices);
}

void VornEffect::FillStar(float x, float y, float radius, uint32_t, float inner, int32_t n,
                          uint32_t colour) {
  if (n < 2 || (n & 1)) return;
  n = std::min(n, kMaxFill);
  fillVertices[0] = V(x, y, colour);
  // Odd points are notches and even ones tips. The last rim point is a tip at the full turn,
  // followed by the copied first notch.
  for (int32_t k = 1; k <= n; ++k)
    fillVertices[k] = OnCircle(x, y, (k & 1) ? radius * inner : radius, Step(k, n), colour);
  fillVertices[n + 1] = fillVertices[1];
  Draw(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(n), fillVertices);
}

void VornEffect::FillStar5(float x, float y, float radius, uint32_t, uint32_t colour) {
  fillVertices[0] = V(x, y, colour);
  // The angle uses k - 1 while the radius uses k, so angle 0 falls on a notch. The star is
  // therefore turned by a tenth of a turn against FillStar with n = 10.
  for (int32_t k = 1; k <= 10; ++k)
    fillVertices[k] = OnCircle(x, y, (k & 1) ? radius * 0.39f : radius, Step(k - 1, 10), colour);
  fillVertices[11] = fillVertices[1];
  Draw(D3DPT_TRIANGLEFAN, 10, fillVertices);
}

void VornEffect::DrawEllipse(int32_t cx, int32_t cy, int32_t r, int32_t a, int32_t b,
                             uint32_t colour) {
  // Each step of the walk is one draw of four mirrored points. On the centre row the upper and
  // lower rows coincide, so that pair is drawn twice.
  WalkEllipse(cx, cy, r, a, b, [&](int64_t l, int64_t rt, int64_t up, int64_t lo) {
    const float fl = static_cast<float>(l), fr = static_cast<float>(rt);
    const float fu = static_cast<float>(up), fo = static_cast<float>(lo);
    const VornShapeVertex v[4] = {V(fl, fu, colour), V(fr, fu, colour), V(fl, fo, colour),
                                  V(fr, fo, colour)};
    Draw(D3DPT_POINTLIST, 4, v);
  });
}

void VornEffect::FillEllipse(int32_t cx, int32_t cy, int32_t r, int32_t a, int32_t b,
                             uint32_t colour) {
  // The third corner of the screen quad gives the target's size, so Initialize must have run;
  // before that there are no rows and nothing is drawn. Targets taller than the span table are
  // filled down to its last row.
  const VornShapeVertex* quad = GetScreenQuad();
  const int32_t width = static_cast<int32_t>(quad[2].x);
  const int32_t rows = std::clamp(static_cast<int32_t>(quad[2].y), 0, kEllipseRows);
  for (int32_t row = 0; row < rows; ++row) {
    // An empty span has its left end at the far right and its right end at 0, ready for the
    // minimum and maximum below.
    ellipseSpans[row][0] = width;
    ellipseSpans[row][1] = 0;
  }
  int64_t lowest = rows, highest = -1;
  WalkEllipse(cx, cy, r, a, b, [&](int64_t l, int64_t rt, int64_t up, int64_t lo) {
    for (const int64_t row : {up, lo}) {
      // Rows off the screen are skipped before they can index the table. The walk can visit one
      // row several times while moving inwards, and the minimum and maximum keep the widest span.
      if (row < 0 || row >= rows) continue;
      int32_t* span = ellipseSpans[row];
      span[0] = static_cast<int32_t>(std::min<int64_t>(span[0], l));
      span[1] = static_cast<int32_t>(std::max<int64_t>(span[1], rt));
      lowest = std::min(lowest, row);
      highest = std::max(highest, row);
    }
  });
  // If no row was on the screen, lowest is still rows and highest -1, so the loop does not run.
  // The walk moves at most one row per step, which leaves no gaps between the two.
  for (int64_t row = lowest; row <= highest; ++row) {
    const float y = static_cast<float>(row);
    const VornShapeVertex v[2] = {V(static_cast<float>(ellipseSpans[row][0]), y, colour),
                                  V(static_cast<float>(ellipseSpans[row][1]), y, colour)};
    Draw(D3DPT_LINELIST, 1, v);
  }
}

void VornEffect::DrawRing(float x, float y, float radius, float factor, uint32_t colour) {
  BuildRing(radius, factor, colour);
  // The ring is built around the origin because DrawRing3D has to rotate it there first; here it
  // is simply moved into place.
  for (VornShapeVertex& v : ringVertices) {
    v.x += x;
    v.y += y;
  }
  // A strip of 50 vertices makes 48 triangles.
  Draw(D3DPT_TRIANGLESTRIP, 48, ringVertices);
}

void VornEffect::DrawRing3D(float x, float y, float radius, float factor, float yaw, float pitch,
                            float roll, uint32_t colour) {
  const float inner = BuildRing(radius, factor, colour);
  // A factor above 1 makes the inner radius the larger one, so the viewing distance follows
  // whichever is greater.
  const float d = 3.0f * std::max(radius, inner);
  if (!(d > 0.0f)) return;
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  for (VornShapeVertex& v : ringVertices) Project(&v, m, d, x, y);
  Draw(D3DPT_TRIANGLESTRIP, 48, ringVertices);
}

void VornEffect::DrawTriangle3D(float x, float y, float radius, float yaw, float pitch, float roll,
                                uint32_t colour, uint32_t lit) {
  const float d = 3.0f * radius;
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones.
  if (!(d > 0.0f)) return;
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  VornShapeVertex v[3];
  D3DXVECTOR3 p[3];
  for (int i = 0; i < 3; ++i) {
    const VornAngle a = static_cast<VornAngle>(VornMath::DegreeToAngle(120 * i));
    v[i] = V(VornMath::Cos(a) * radius, VornMath::Sin(a) * radius, colour);
    const float z = Project(&v[i], m, d, x, y);
    // Pairs the projected screen position with the depth, moved from the range -radius to radius
    // into 0 to radius.
    p[i] = D3DXVECTOR3(v[i].x, v[i].y, (z + radius) * 0.5f);
  }
  if (lit) {
    const D3DXVECTOR3 e1(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
    const D3DXVECTOR3 e2(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
    D3DXVECTOR3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    D3DXVec3Normalize(&n, &n);
    // A triangle facing the viewer has |n.z| = 1 and keeps its full colour; edge-on the factor
    // falls to 0.5. The absolute value lights both sides alike.
    const float f = (std::fabs(n.z) + 1.0f) * 0.5f;
    auto shade = [f](uint32_t c, int shift) {
      return static_cast<uint32_t>(static_cast<float>((c >> shift) & 0xFF) * f) << shift;
    };
    // The alpha is kept and each colour channel is scaled on its own: 0xFF804020 at a factor of
    // 0.5 becomes 0xFF402010.
    const uint32_t shaded =
        (colour & 0xFF000000u) | shade(colour, 16) | shade(colour, 8) | shade(colour, 0);
    for (VornShapeVertex& c : v) c.colour = shaded;
  }
  Draw(D3DPT_TRIANGLEFAN, 1, v);
}

void VornEffect::DrawPolyline(int32_t n, int32_t stride, const float x[], const float y[],
                              const float width[], const uint32_t angle[],
                              const uint32_t colour[]) {
  if (n <= 0 || stride <= 0 || !x || !y || !width || !angle || !colour) return;
  int32_t points = 0;
  // n bounds the array index, not the number of points: n = 10 with stride 4 reads elements 0, 4
  // and 8. The 64-bit index cannot overflow when a large stride is added near the end.
  for (int64_t i = 0; i < n && points < kPolylinePoints; i += stride, ++points) {
    int32_t ox = 0;
    // Converting NaN or an out-of-range float to int32_t is undefined, so NaN becomes 0 and the
    // rest is clamped. 2147483520 is the largest float below 2^31.
    const float w = std::isnan(width[i]) ? 0.0f : width[i];
    int32_t oy = static_cast<int32_t>(std::clamp(w, -2147483520.0f, 2147483520.0f));
    // Turns the offset (0, width) by the point's angle. It is then applied to both sides of the
    // point, so the band is twice the given width across.
    VornMath::RotateFixed(&ox, &oy, static_cast<VornAngle>(angle[i]));
    const float fx = static_cast<float>(ox), fy = static_cast<float>(oy);
    polylineVertices[2 * points] = V(x[i] - fx, y[i] - fy, colour[i]);
    polylineVertices[2 * points + 1] = V(x[i] + fx, y[i] + fy, colour[i]);
  }
  // One point gives no area. Each further point adds two triangles: three points make six vertices
  // and four triangles.
  if (points < 2) return;
  Draw(D3DPT_TRIANGLESTRIP, static_cast<uint32_t>(2 * points - 2), polylineVertices);
}
