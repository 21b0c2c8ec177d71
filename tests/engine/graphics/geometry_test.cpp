// Polygon clipping, box transforms and overlap tests, ray probes, world/screen conversions.
#include <gtest/gtest.h>

#include "engine/core/matrix.h"
#include "engine/core/vector.h"
#include "engine/graphics/graphics.h"
#include "graphics_fixture.h"

namespace {

// The value u goes into the first coordinate of texture set 0 and the second coordinate of set 3,
// so a clipper that interpolates only the first set, or only one coordinate, is caught.
VornClipVertex V(float x, float y, uint32_t colour = 0xFF000000u, float u = 0.0f) {
  VornClipVertex v{};
  v.x = x;
  v.y = y;
  v.z = 0.5f;
  v.rhw = 1.0f;
  v.diffuse = colour;
  v.tex[0][0] = u;
  v.tex[3][1] = u;
  return v;
}

// Four corners are filled in and the other five stay zero. The array has nine elements so that a
// call passing a count of 9 still points at real storage, and it is static so the returned pointer
// stays valid.
VornClipVertex* quad4() {
  static VornClipVertex q[9] = {V(10, 10), V(20, 10), V(20, 20), V(10, 20)};
  return q;
}

TEST(GeometryTest, AQuadInsideComesBackAsTwoTriangles) {
  const VornClipVertex quad[4] = {V(10, 10), V(20, 10), V(20, 20), V(10, 20)};
  VornClipVertex out[24];
  RECT clip{0, 0, 100, 100};
  ASSERT_EQ(VornGraphics::ClipPolygon(quad, out, &clip, 4), 2);
  // The return value counts triangles, not vertices, and the output is a plain list fanned from
  // the first corner: corners 0, 1, 2 and then 0, 2, 3. Two triangles therefore fill six entries
  // of out.
  const float expected[6][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 10}, {20, 20}, {10, 20}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(out[i].x, expected[i][0]) << i;
    EXPECT_EQ(out[i].y, expected[i][1]) << i;
  }
}

TEST(GeometryTest, ClippingInterpolatesAndCutsCorners) {
  // An edge from x = -10 to 10 cut at 0: everything halfway, colour channels truncated.
  const VornClipVertex tri[3] = {V(-10, 0, 0xFF0000FFu, 0.0f), V(10, 0, 0x00FF0000u, 1.0f),
                                 V(10, 10, 0x00FF0000u, 1.0f)};
  VornClipVertex out[24];
  RECT clip{0, 0, 100, 100};
  // The slanted edge from (10, 10) back to (-10, 0) meets x = 0 at y = 5, so the clipped shape is
  // (0, 0), (10, 0), (10, 10), (0, 5): four corners, two triangles.
  ASSERT_EQ(VornGraphics::ClipPolygon(tri, out, &clip, 3), 2);
  bool found = false;
  for (int i = 0; i < 6; ++i) {
    // The cut corner is searched for by position, since its place in the list is not part of the
    // check, and a fan may repeat it.
    if (out[i].x != 0.0f || out[i].y != 0.0f) continue;
    found = true;
    // Alpha and blue run from 255 to 0 and red from 0 to 255, so each is 127.5 at the midpoint and
    // truncates to 0x7F. Rounding to nearest would give 0x80.
    EXPECT_EQ(out[i].diffuse, 0x7F7F007Fu);
    EXPECT_EQ(out[i].tex[0][0], 0.5f);
    EXPECT_EQ(out[i].tex[3][1], 0.5f);
  }
  EXPECT_TRUE(found);

  // A triangle over one corner of the rectangle: five corners, three triangles.
  const VornClipVertex corner[3] = {V(-5, 10), V(10, -5), V(20, 20)};
  // The edge x + y = 5 enters at (0, 5) and leaves at (5, 0); the other two edges cut the borders
  // at (12, 0) and (0, 12). With (20, 20) that makes five corners, and a fan of n corners has n -
  // 2 triangles.
  EXPECT_EQ(VornGraphics::ClipPolygon(corner, out, &clip, 3), 3);
  for (int i = 0; i < 9; ++i) {
    EXPECT_GE(out[i].x, 0.0f);
    EXPECT_GE(out[i].y, 0.0f);
  }
  // The same clip from an i32 rectangle.
  const int32_t rect[4] = {0, 0, 100, 100};
  EXPECT_EQ(VornGraphics::ClipPolygon(corner, out, rect, 3), 3);

  // Wholly outside, degenerate, or too many corners: nothing.
  const VornClipVertex away[4] = {V(200, 200), V(210, 200), V(210, 210), V(200, 210)};
  EXPECT_EQ(VornGraphics::ClipPolygon(away, out, &clip, 4), 0);
  EXPECT_EQ(VornGraphics::ClipPolygon(quad4(), out, &clip, 2), 0);
  EXPECT_EQ(VornGraphics::ClipPolygon(quad4(), out, &clip, 9), 0);
}

// The planes are kept as bare a, b, c, d floats because the overlap and segment tests take float
// arrays, while TransformBox writes D3DXPLANE; MakeBox copies one into the other.
struct Box {
  float corners[8][3];
  float planes[6][4];
};

Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1) {
  const float mn[3] = {x0, y0, z0}, mx[3] = {x1, y1, z1};
  VornMatrix identity;
  identity.Identity();
  Box b;
  D3DXPLANE planes[6];
  VornGraphics::TransformBox(mn, mx, b.corners, planes, identity);
  for (int i = 0; i < 6; ++i) {
    b.planes[i][0] = planes[i].a;
    b.planes[i][1] = planes[i].b;
    b.planes[i][2] = planes[i].c;
    b.planes[i][3] = planes[i].d;
  }
  return b;
}

TEST(GeometryTest, TransformBoxOrdersCornersAndFacesInward) {
  const float mn[3] = {1, 2, 3}, mx[3] = {4, 5, 6};
  VornMatrix move;
  move.Translation(10, 0, 0);
  float corners[8][3];
  D3DXPLANE planes[6];
  // The checked corners fit an index whose bit 0 selects the larger x, bit 1 the larger y and bit
  // 2 the larger z. Corner 7 is then (4, 5, 6), moved by 10 to x = 14.
  VornGraphics::TransformBox(mn, mx, corners, planes, move);
  EXPECT_EQ(corners[0][0], 11.0f);
  EXPECT_EQ(corners[1][0], 14.0f);
  EXPECT_EQ(corners[2][1], 5.0f);
  EXPECT_EQ(corners[4][2], 6.0f);
  EXPECT_EQ(corners[7][0], 14.0f);
  // Near plane z = 3 facing +z, far plane z = 6 facing -z.
  EXPECT_FLOAT_EQ(planes[0].c, 1.0f);
  // A point inside gives a positive a*x + b*y + c*z + d. For the box centre (12.5, 3.5, 4.5) the
  // near plane gives 4.5 - 3 = 1.5, the far plane -4.5 + 6 = 1.5 and the left plane 12.5 - 11 =
  // 1.5.
  EXPECT_FLOAT_EQ(planes[0].d, -3.0f);
  EXPECT_FLOAT_EQ(planes[1].c, -1.0f);
  EXPECT_FLOAT_EQ(planes[1].d, 6.0f);
  EXPECT_FLOAT_EQ(planes[2].a, 1.0f);  // left, x = 11
  EXPECT_FLOAT_EQ(planes[2].d, -11.0f);
}

// The result is not a yes or no: 1 means apart, while 0 and 2 both mean overlap. In the cases with
// 0 a corner of the first box lies in or on the second; in those with 2 the boxes overlap although
// all corners of the first lie outside. Swapping the arguments can therefore change the answer.
TEST(GeometryTest, HexahedronOverlap) {
  const Box unit = MakeBox(-1, -1, -1, 1, 1, 1);
  struct Case {
    const char* name;
    Box a;
    int32_t expected;
  } cases[] = {
      {"identical", MakeBox(-1, -1, -1, 1, 1, 1), 0},
      {"a corner inside", MakeBox(0.5f, 0.5f, 0.5f, 3, 3, 3), 0},
      {"beside", MakeBox(2, -1, -1, 3, 1, 1), 1},
      {"piercing", MakeBox(-10, -0.5f, -0.5f, 10, 0.5f, 0.5f), 2},
      {"around", MakeBox(-10, -10, -10, 10, 10, 10), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        VornGraphics::CheckHexahedronOverlap(c.a.corners, c.a.planes, unit.corners, unit.planes),
        c.expected)
        << c.name;
    EXPECT_EQ(VornGraphics::CheckBoxInFrustum(c.a.corners, c.a.planes, unit.corners, unit.planes),
              static_cast<uint32_t>(c.expected));
  }
}

TEST(GeometryTest, SegmentsAgainstAFace) {
  const Box unit = MakeBox(-1, -1, -1, 1, 1, 1);
  float face[4][3];
  // The corners must go round the face. Order 0, 2, 3, 1 walks (-1, -1), (-1, 1), (1, 1), (1, -1),
  // whereas 0, 1, 2, 3 would cross over itself.
  const int near[4] = {0, 2, 3, 1};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) face[c][k] = unit.corners[near[c]][k];
  const float through[2][3] = {{0.5f, 0.5f, -5}, {0.5f, 0.5f, 5}};
  const float beside[2][3] = {{3, 0, -5}, {3, 0, 5}};
  // The face lies at z = -1 and this segment stops at z = -2, so its endless line would hit but
  // the segment does not. The one before it does cross the plane, but at x = 3, outside the
  // square.
  const float short_[2][3] = {{0, 0, -5}, {0, 0, -2}};
  EXPECT_EQ(VornGraphics::SegmentCrossesFace(through, face, unit.planes[0]), 1u);
  EXPECT_EQ(VornGraphics::SegmentCrossesFace(beside, face, unit.planes[0]), 0u);
  EXPECT_EQ(VornGraphics::SegmentCrossesFace(short_, face, unit.planes[0]), 0u);
}

TEST(GeometryTest, RayProbeInTheBoxesSpace) {
  VornMatrix m;
  m.Translation(10, 0, 0);
  const VornVector mn(-1, -1, -1), mx(1, 1, 1);
  EXPECT_TRUE(VornGraphics::RayHitsBox(m, mn, mx, VornVector(5, 0, 0), VornVector(11, 0, 0)));
  // Moved into the box's space the two vectors are (-5, 0, 0) and (0, 1, 0). The result fits the
  // second being used as a direction there, which runs straight up and misses. Taken as an end
  // point it would hit, since the segment passes x = -1 at y = 0.8.
  EXPECT_FALSE(VornGraphics::RayHitsBox(m, mn, mx, VornVector(5, 0, 0), VornVector(10, 1, 0)));
  EXPECT_TRUE(VornGraphics::ProbeBox(m, mn, mx, VornVector(5, 0, 0), VornVector(11, 0, 0)));
}

using ScreenTest = GraphicsTest;

TEST_F(ScreenTest, WorldAndScreenThroughTheViewport) {
  Start();
  // No camera yet: the view-projection is the identity.
  VornVector s;
  VornGraphics::WorldToScreen(&s, VornVector(0, 0, 0.25f));
  EXPECT_FLOAT_EQ(s.x, 320.0f);
  EXPECT_FLOAT_EQ(s.y, 240.0f);
  EXPECT_FLOAT_EQ(s.z, 0.25f);
  // The y axis flips: +1 is the top of the screen. On 640x480, x is (1 + 1) * 320 = 640 and y is
  // (1 - 1) * 240 = 0.
  VornGraphics::WorldToScreen(&s, VornVector(1, 1, 0));
  EXPECT_FLOAT_EQ(s.x, 640.0f);
  EXPECT_FLOAT_EQ(s.y, 0.0f);

  VornVector w;
  VornGraphics::ScreenToWorld(&w, VornVector(320, 240, 0.25f));
  EXPECT_NEAR(w.x, 0.0f, 1e-6f);
  EXPECT_NEAR(w.y, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(w.z, 0.25f);
  VornGraphics::UnprojectScreenPoint(&w, VornVector(0, 480, 0));
  EXPECT_FLOAT_EQ(w.x, -1.0f);
  EXPECT_FLOAT_EQ(w.y, -1.0f);

  // The viewport's origin moves the screen point; the way back uses only its size.
  RECT vp{100, 50, 420, 290};
  VornGraphics::SetViewport(&vp);
  VornGraphics::WorldToScreen(&s, VornVector(0, 0, 0));
  // The viewport is 320x240 at (100, 50), so its centre is 100 + 160 = 260 and 50 + 120 = 170.
  EXPECT_FLOAT_EQ(s.x, 260.0f);
  EXPECT_FLOAT_EQ(s.y, 170.0f);
  // The input is relative to the viewport's corner. Passing back the 260 that WorldToScreen gave
  // would yield 260 / 160 - 1 = 0.625 instead of 0, so the two calls undo each other only when the
  // viewport starts at (0, 0).
  VornGraphics::ScreenToWorld(&w, VornVector(160, 120, 0));
  EXPECT_NEAR(w.x, 0.0f, 1e-6f);
  EXPECT_NEAR(w.y, 0.0f, 1e-6f);
}

}  // namespace
