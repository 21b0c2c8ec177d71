// Geometry shared by the picture, sprite and 3D modules: polygon clipping, box transforms and
// overlap tests, ray probes and the world/screen conversions.
#include <cmath>

#include "engine/core/matrix.h"
#include "engine/core/vector.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"

namespace {

// Clipping a convex polygon against four edges adds at most one corner per edge.
constexpr uint32_t kMaxClipInput = 8;
// An input of 8 corners can grow to 12 over the four clipping steps. ClipAgainst does no bounds
// check on its output, so both work arrays in ClipPolygon need this size.
constexpr uint32_t kWorkCorners = kMaxClipInput + 4;

enum Boundary { kLeft, kRight, kTop, kBottom };

// The comparisons include the edge itself, so a corner lying exactly on it is kept. Screen y grows
// downwards, which is why the top edge is the lower bound.
bool Inside(const VornClipVertex& v, Boundary b, float edge) {
  switch (b) {
    case kLeft: return v.x >= edge;
    case kRight: return v.x <= edge;
    case kTop: return v.y >= edge;
    default: return v.y <= edge;
  }
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Blends the four 8-bit channels separately so that none carries into its neighbour. The fraction
// is cut off, not rounded: halfway between 0x00 and 0xFF is 127.5, stored as 127.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFFu);
    const float cb = static_cast<float>((b >> shift) & 0xFFu);
    out |= (static_cast<uint32_t>(static_cast<int32_t>(Lerp(ca, cb, t))) & 0xFFu) << shift;
  }
  return out;
}

// The division needs pa and pb to differ. ClipAgainst guarantees this by calling only when one end
// is inside and the other outside. With a.x = -10, b.x = 30 and a left edge at 0, t is 10 / 40 =
// 0.25, and every other attribute is taken a quarter of the way from a to b.
VornClipVertex Intersect(const VornClipVertex& a, const VornClipVertex& b, Boundary side,
                         float edge) {
  const bool vertical = side == kLeft || side == kRight;
  const float pa = vertical ? a.x : a.y;
  const float pb = vertical ? b.x : b.y;
  const float t = (edge - pa) / (pb - pa);
  VornClipVertex v;
  v.x = Lerp(a.x, b.x, t);
  v.y = Lerp(a.y, b.y, t);
  v.z = Lerp(a.z, b.z, t);
  v.rhw = Lerp(a.rhw, b.rhw, t);
  v.diffuse = LerpColour(a.diffuse, b.diffuse, t);
  for (int s = 0; s < 4; ++s)
    for (int c = 0; c < 2; ++c) v.tex[s][c] = Lerp(a.tex[s][c], b.tex[s][c], t);
  return v;
}

// One Sutherland-Hodgman step; returns the corner count of the result.
uint32_t ClipAgainst(const VornClipVertex* in, uint32_t n, VornClipVertex* out, Boundary side,
                     float edge) {
  // Each corner is written if inside, followed by a crossing point if the edge to the next corner
  // changes sides. For a quad with x values -10, 30, 30, -10 and a left edge at 0, that gives a
  // crossing, two kept corners and a second crossing: four corners, in the original winding.
  uint32_t m = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const VornClipVertex& cur = in[i];
    const VornClipVertex& next = in[(i + 1) % n];
    const bool curIn = Inside(cur, side, edge);
    if (curIn) out[m++] = cur;
    if (curIn != Inside(next, side, edge)) out[m++] = Intersect(cur, next, side, edge);
  }
  return m;
}

// The value is a true distance only for a unit normal; the callers here use just its sign, so
// planes need no normalising.
float PlaneDistance(const float plane[4], const float p[3]) {
  return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

// Face corners of each plane of a hexahedron, and its twelve edges.
const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2},
                          {1, 3, 7, 5}, {2, 6, 7, 3}, {0, 4, 5, 1}};
const int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                           {4, 6}, {5, 7}, {0, 4}, {2, 6}, {1, 5}, {3, 7}};

// Whether any edge of `edges` crosses any face of `faces`.
bool EdgesCrossFaces(const float edgeCorners[8][3], const float faceCorners[8][3],
                     const float facePlanes[6][4]) {
  for (const auto& e : kEdges) {
    float segment[2][3];
    for (int k = 0; k < 3; ++k) {
      segment[0][k] = edgeCorners[e[0]][k];
      segment[1][k] = edgeCorners[e[1]][k];
    }
    // Face f is tested with plane f, so kFaces has to list the faces in the same order as the
    // planes: low z, high z, low x, high x, high y, low y, as TransformBox builds them.
    for (int f = 0; f < 6; ++f) {
      float face[4][3];
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k) face[c][k] = faceCorners[kFaces[f][c]][k];
      if (VornGraphics::SegmentCrossesFace(segment, face, facePlanes[f])) return true;
    }
  }
  return false;
}

}  // namespace

int32_t VornGraphics::ClipPolygon(const VornClipVertex* source, VornClipVertex* dest,
                                  const RECT* clip, uint32_t count) {
  // Returns the number of triangles written to dest, at most 10 and so up to 30 vertices, which
  // dest must have room for. The source is copied before dest is touched, so the two may be the
  // same array.
  if (!source || !dest || !clip || count < 3 || count > kMaxClipInput) return 0;
  VornClipVertex a[kWorkCorners], b[kWorkCorners];
  for (uint32_t i = 0; i < count; ++i) a[i] = source[i];
  uint32_t n = count;
  n = ClipAgainst(a, n, b, kLeft, static_cast<float>(clip->left));
  n = ClipAgainst(b, n, a, kRight, static_cast<float>(clip->right));
  n = ClipAgainst(a, n, b, kTop, static_cast<float>(clip->top));
  n = ClipAgainst(b, n, a, kBottom, static_cast<float>(clip->bottom));
  if (n < 3) return 0;
  // The convex result is cut into a fan around its first corner: four corners give the triangles
  // 0-1-2 and 0-2-3.
  for (uint32_t i = 0; i + 2 < n; ++i) {
    dest[i * 3] = a[0];
    dest[i * 3 + 1] = a[i + 1];
    dest[i * 3 + 2] = a[i + 2];
  }
  return static_cast<int32_t>(n - 2);
}

int32_t VornGraphics::ClipPolygon(const VornClipVertex* source, VornClipVertex* dest,
                                  const int32_t clip[4], int32_t count) {
  if (!clip || count < 0) return 0;
  RECT r{clip[0], clip[1], clip[2], clip[3]};
  return ClipPolygon(source, dest, &r, static_cast<uint32_t>(count));
}

// Corner k takes the high side of x, y and z from bits 0, 1 and 2, so corner 5 is high x, low y,
// high z. The planes are then built from the transformed corners, not by transforming plane
// equations.
void VornGraphics::TransformBox(const float min[3], const float max[3], float corners[8][3],
                                D3DXPLANE planes[6], const VornMatrix& matrix) {
  D3DXMATRIX m;
  matrix.ToD3DMatrix(&m);
  D3DXVECTOR3 p[8];
  for (int k = 0; k < 8; ++k) {
    const D3DXVECTOR3 in((k & 1) ? max[0] : min[0], (k & 2) ? max[1] : min[1],
                         (k & 4) ? max[2] : min[2]);
    D3DXVec3TransformCoord(&p[k], &in, &m);
    corners[k][0] = p[k].x;
    corners[k][1] = p[k].y;
    corners[k][2] = p[k].z;
  }
  // The order within each triple sets the direction of the normal. The first, 0-1-2, gives +z on
  // the low z face, so points inside the box have a non-negative distance. This holds for matrices
  // that do not mirror; a mirroring one turns the normals outwards.
  static const int kTriples[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4},
                                     {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
  for (int i = 0; i < 6; ++i)
    D3DXPlaneFromPoints(&planes[i], &p[kTriples[i][0]], &p[kTriples[i][1]], &p[kTriples[i][2]]);
}

// Returns 0 when a corner of A lies inside B, 1 when one plane of B has all of A on its outer
// side, 2 for any other overlap and 3 when the bodies are apart although no single plane of B
// shows it. Both 1 and 3 thus mean no contact.
int32_t VornGraphics::CheckHexahedronOverlap(const float cornersA[8][3], const float planesA[6][4],
                                             const float cornersB[8][3],
                                             const float planesB[6][4]) {
  // Starts with all six plane bits set and keeps those that every corner of A is outside of.
  // Corners with codes 000011 and 000110 leave 000010, so the plane of bit 1 separates the bodies.
  uint32_t shared = 0x3Fu;
  for (int k = 0; k < 8; ++k) {
    uint32_t code = 0;
    for (int p = 0; p < 6; ++p)
      if (PlaneDistance(planesB[p], cornersA[k]) < 0.0f) code |= 1u << p;
    if (code == 0) return 0;
    shared &= code;
  }
  if (shared) return 1;
  if (EdgesCrossFaces(cornersB, cornersA, planesA) || EdgesCrossFaces(cornersA, cornersB, planesB))
    return 2;
  // With no edge crossing a face and no corner of A in B, B is either wholly inside A or wholly
  // outside it, so testing one corner of B decides for the whole body.
  for (int p = 0; p < 6; ++p)
    if (PlaneDistance(planesA[p], cornersB[0]) < 0.0f) return 3;
  return 2;
}

uint32_t VornGraphics::SegmentCrossesFace(const float segment[2][3], const float face[4][3],
                                          const float plane[4]) {
  const float d0 = PlaneDistance(plane, segment[0]);
  const float d1 = PlaneDistance(plane, segment[1]);
  // Both ends strictly on one side means no contact; an end exactly on the plane goes on to the
  // face test.
  if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f)) return 0;
  const D3DXPLANE pl(plane[0], plane[1], plane[2], plane[3]);
  const D3DXVECTOR3 v1(segment[0]), v2(segment[1]);
  D3DXVECTOR3 hit;
  if (!D3DXPlaneIntersectLine(&hit, &pl, &v1, &v2)) return 0;

  // Project onto the two axes the plane faces least.
  const float ax = std::fabs(plane[0]), ay = std::fabs(plane[1]), az = std::fabs(plane[2]);
  int u = 1, v = 2;  // drop x
  if (!(ax > ay && ax > az)) {
    if (ay > ax && ay > az) {
      u = 0;
      v = 2;
    }  // drop y
    else {
      u = 0;
      v = 1;
    }  // drop z
  }
  const float h[3] = {hit.x, hit.y, hit.z};
  // The hit point is inside a convex face when it lies on the same side of all four edges.
  // Accepting either sign makes the test independent of the winding, and a zero, meaning a point
  // on an edge line, counts as neither sign.
  bool positive = false, negative = false;
  for (int i = 0; i < 4; ++i) {
    const float* a = face[i];
    const float* b = face[(i + 1) % 4];
    const float cross = (b[u] - a[u]) * (h[v] - a[v]) - (b[v] - a[v]) * (h[u] - a[u]);
    if (cross > 0.0f) positive = true;
    if (cross < 0.0f) negative = true;
  }
  return positive && negative ? 0 : 1;
}

BOOL VornGraphics::RayHitsBox(const VornMatrix& matrix, const VornVector& min,
                              const VornVector& max, const VornVector& p, const VornVector& q) {
  const VornVector t(matrix.Get(4, 1), matrix.Get(4, 2), matrix.Get(4, 3));
  VornVector pp, qq;
  pp.TransformNormal(VornVector(p.x - t.x, p.y - t.y, p.z - t.z), matrix);
  qq.TransformNormal(VornVector(q.x - t.x, q.y - t.y, q.z - t.z), matrix);
  const D3DXVECTOR3 boxMin(min.x, min.y, min.z), boxMax(max.x, max.y, max.z);
  const D3DXVECTOR3 position(pp.x, pp.y, pp.z), direction(qq.x, qq.y, qq.z);
  return D3DXBoxBoundProbe(&boxMin, &boxMax, &position, &direction);
}

// Maps the projected range -1 to 1 onto the viewport and flips y, since screen y grows downwards.
// In a 640 x 480 viewport at the origin, a projected (0, 0) lands on (320, 240) and (1, 1) on
// (640, 0).
void VornGraphics::WorldToScreen(VornVector* out, const VornVector& in) {
  if (!out) return;
  VornMatrix viewProjection;
  vorn_graphics::GetViewProjection(&viewProjection);
  VornVector v;
  v.TransformProjected(in, viewProjection);
  const D3DVIEWPORT8& vp = vorn_graphics::S().viewport;
  out->x = static_cast<float>(vp.X) + (v.x + 1.0f) * static_cast<float>(vp.Width) * 0.5f;
  out->y = static_cast<float>(vp.Y) + (1.0f - v.y) * static_cast<float>(vp.Height) * 0.5f;
  out->z = v.z;
}

namespace {

// inverse(view x projection x S), S taking clip x, y to back-buffer pixels.
void ScreenToWorldMatrix(VornMatrix* out) {
  const D3DVIEWPORT8& vp = vorn_graphics::S().viewport;
  const float halfW = static_cast<float>(vp.Width) / 2.0f;
  const float halfH = static_cast<float>(vp.Height) / 2.0f;
  VornMatrix viewProjection, screen;
  vorn_graphics::GetViewProjection(&viewProjection);
  // Row 4 holds the translation, as vectors are rows multiplied from the left; the screen matrix
  // therefore has to come second in the product. For 640 x 480 it takes y = 1 to -240 + 240 = 0,
  // the top row.
  screen.Identity();
  screen.Set(1, 1, halfW);
  screen.Set(2, 2, -halfH);
  screen.Set(4, 1, halfW);
  screen.Set(4, 2, halfH);
  out->Multiply(viewProjection, screen);
  out->InverseSelf();
}

}  // namespace

void VornGraphics::ScreenToWorld(VornVector* out, const VornVector& in) {
  if (!out) return;
  VornMatrix m;
  ScreenToWorldMatrix(&m);
  // The result is built in a local and copied at the end, so out may refer to the same vector as
  // in.
  VornVector result;
  result.TransformCoord(in, m);
  *out = result;
}

void VornGraphics::UnprojectScreenPointW(VornVector* out, const VornVector& in) {
  if (!out) return;
  VornMatrix m;
  ScreenToWorldMatrix(&m);
  VornVector result;
  result.TransformProjected(in, m);
  *out = result;
}
