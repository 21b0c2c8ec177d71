// The immediate 2D shapes: what each draws (primitive type, count, vertices), the bounds of
// their vertex storage, and a few shapes checked on the rendered picture.
#include <cmath>

#include "engine/core/math.h"
#include "engine/graphics/texture_fixture.h"

namespace {

// Most tests here inspect the recorded draw calls instead of pixels, which gives exact vertices
// and counts. Only the last test reads the rendered picture.
class ShapeTest : public TextureTest {
 protected:
  // The modules have to be running before a shape can be drawn, and recording starts after them so
  // that the list begins with the test's own draws.
  void SetUp() override {
    TextureTest::SetUp();
    StartModules();
    platform::testing::RecordDraws(true);
  }

  // Copies the list before clearing it, so each call returns just the draws made since the
  // previous call. Tests that draw in several steps rely on this to index from 0 again.
  std::vector<platform::testing::RecordedDraw> Draws() {
    auto d = platform::testing::RecordedDraws();
    platform::testing::ClearRecordedDraws();
    return d;
  }

  // Distance of a vertex from a centre. It checks a radius without the test having to know the
  // angle of each vertex.
  static float Distance(const VornShapeVertex& v, float x, float y) {
    return std::hypot(v.x - x, v.y - y);
  }
};

// Outlines stop at 64 lines and filled fans at 48 triangles, whatever count is asked for, and zero
// or negative counts draw nothing. A star of 7 corners is also empty: its corners alternate
// between two radii, so an odd number cannot close evenly.
TEST_F(ShapeTest, CountsAreCappedToTheirStorageAndEmptyCountsDrawNothing) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    D3DPRIMITIVETYPE type;
    UINT primitives;  // 0: nothing drawn
  };
  // clang-format off
  const Case cases[] = {
      {"circle 100", [] { VornEffect::DrawCircle(50, 50, 10, 0, 100, ~0u); }, D3DPT_LINESTRIP, 64},
      {"circle 12", [] { VornEffect::DrawCircle(50, 50, 10, 0, 12, ~0u); }, D3DPT_LINESTRIP, 12},
      {"circle 0", [] { VornEffect::DrawCircle(50, 50, 10, 0, 0, ~0u); }, D3DPT_LINESTRIP, 0},
      {"circle -5", [] { VornEffect::DrawCircle(50, 50, 10, 0, -5, ~0u); }, D3DPT_LINESTRIP, 0},
      {"fill circle 48", [] { VornEffect::FillCircle(50, 50, 10, 0, 48, ~0u); },
       D3DPT_TRIANGLEFAN, 48},
      {"fill circle 500", [] { VornEffect::FillCircle(50, 50, 10, 0, 500, ~0u); },
       D3DPT_TRIANGLEFAN, 48},
      {"fill circle -1", [] { VornEffect::FillCircle(50, 50, 10, 0, -1, ~0u); },
       D3DPT_TRIANGLEFAN, 0},
      {"star 7", [] { VornEffect::DrawStar(50, 50, 10, 0, 0.5f, 7, ~0u); }, D3DPT_LINESTRIP, 0},
      {"star 10", [] { VornEffect::DrawStar(50, 50, 10, 0, 0.5f, 10, ~0u); }, D3DPT_LINESTRIP,
       10},
      {"star 200", [] { VornEffect::DrawStar(50, 50, 10, 0, 0.5f, 200, ~0u); }, D3DPT_LINESTRIP,
       64},
      {"fill star 100", [] { VornEffect::FillStar(50, 50, 10, 0, 0.5f, 100, ~0u); },
       D3DPT_TRIANGLEFAN, 48},
      {"fill star 0", [] { VornEffect::FillStar(50, 50, 10, 0, 0.5f, 0, ~0u); },
       D3DPT_TRIANGLEFAN, 0},
      {"star5", [] { VornEffect::FillStar5(50, 50, 10, 0, ~0u); }, D3DPT_TRIANGLEFAN, 10},
      {"triangle", [] { VornEffect::DrawTriangle(50, 50, 10, 0, ~0u); }, D3DPT_LINESTRIP, 3},
      {"fill triangle", [] { VornEffect::FillTriangle(50, 50, 10, 0, ~0u); }, D3DPT_TRIANGLEFAN,
       1},
      {"line", [] { VornEffect::DrawLine(1, 2, 3, 4, ~0u); }, D3DPT_LINESTRIP, 1},
      {"point", [] { VornEffect::DrawPoint(1, 2, ~0u); }, D3DPT_POINTLIST, 1},
      {"ring", [] { VornEffect::DrawRing(50, 50, 10, 1.5f, ~0u); }, D3DPT_TRIANGLESTRIP, 48},
      {"ring 3d", [] { VornEffect::DrawRing3D(50, 50, 10, 0.5f, 0.3f, 0.2f, 0.1f, ~0u); },
       D3DPT_TRIANGLESTRIP, 48},
      {"ring 3d radius 0", [] { VornEffect::DrawRing3D(50, 50, 0, 0.5f, 0, 0, 0, ~0u); },
       D3DPT_TRIANGLESTRIP, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The polygon counter runs on across the cases, so each one is measured as a difference. It
    // must grow by the primitive count actually drawn: a circle of 100 adds 64, not 100.
    const int32_t before = Polygons();
    c.draw();
    const auto draws = Draws();
    if (c.primitives == 0) {
      EXPECT_TRUE(draws.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(draws.size(), 1u) << c.name;
    EXPECT_EQ(draws[0].type, c.type) << c.name;
    EXPECT_EQ(draws[0].primitiveCount, c.primitives) << c.name;
    EXPECT_EQ(draws[0].fvf, 0x44u) << c.name;
    EXPECT_EQ(Polygons() - before, static_cast<int32_t>(c.primitives)) << c.name;
  }
}

TEST_F(ShapeTest, CirclesStarsAndRingsPutTheirPointsAtTheirRadii) {
  VornEffect::DrawCircle(100, 80, 20, 0, 8, 0xFF00FF00u);
  VornEffect::DrawStar(100, 80, 20, 0, 0.5f, 8, 0xFF00FF00u);
  VornEffect::DrawRing(100, 80, 10, 1.5f, 0x80FF0000u);
  VornEffect::DrawRing(100, 80, 10, 0.5f, 0x80FF0000u);
  VornEffect::FillStar5(100, 80, 20, 0, 0xFF00FF00u);
  const auto draws = Draws();
  // Five shapes give five draws in call order: 0 is the circle, 1 the star, 2 and 3 the rings, 4
  // the five-pointed star.
  ASSERT_EQ(draws.size(), 5u);
  const auto circle = ShapeVertices(draws[0]);
  // Eight lines need nine vertices, as the last one returns to the start.
  ASSERT_EQ(circle.size(), 9u);
  // Angle 0 points along +x, so the first vertex is at 100 + 20 = 120. Vertex 2 of 8 has turned 90
  // degrees and lies at y 80 + 20 = 100.
  EXPECT_NEAR(circle[0].x, 120.0f, 1e-4f);
  EXPECT_NEAR(circle[2].y, 100.0f, 1e-4f);  // a quarter turn is +y
  for (const auto& v : circle) EXPECT_NEAR(Distance(v, 100, 80), 20.0f, 1e-3f);
  const auto star = ShapeVertices(draws[1]);
  for (size_t k = 0; k < star.size(); ++k)
    EXPECT_NEAR(Distance(star[k], 100, 80), k % 2 ? 10.0f : 20.0f, 1e-3f) << k;
  // A ring is a strip of vertex pairs: the even vertex has the full colour at the given radius,
  // the odd one has alpha 0 at radius times the factor. Factor 1.5 fades outwards to 15, factor
  // 0.5 inwards to 5. 50 vertices make 48 triangles.
  for (int i : {2, 3}) {
    const auto ring = ShapeVertices(draws[static_cast<size_t>(i)]);
    ASSERT_EQ(ring.size(), 50u);
    EXPECT_EQ(ring[0].colour, 0x80FF0000u);
    EXPECT_EQ(ring[1].colour, 0x00FF0000u);
    EXPECT_NEAR(Distance(ring[0], 100, 80), 10.0f, 1e-3f);
    EXPECT_NEAR(Distance(ring[1], 100, 80), i == 2 ? 15.0f : 5.0f, 1e-3f);
  }
  const auto star5 = ShapeVertices(draws[4]);
  // A fan of 10 triangles takes 12 vertices: the hub, ten corners, and a repeat of the first
  // corner to close the outline. Corners start on the inner radius, 0.39 of the outer one, so
  // index 1 is at 7.8 and index 2 at 20.
  ASSERT_EQ(star5.size(), 12u);
  EXPECT_NEAR(Distance(star5[1], 100, 80), 20.0f * 0.39f, 1e-3f);
  EXPECT_NEAR(Distance(star5[2], 100, 80), 20.0f, 1e-3f);
  EXPECT_EQ(star5[11].x, star5[1].x);
}

TEST_F(ShapeTest, TheEllipseWalkStartsAtItsWidestRow) {
  VornEffect::DrawEllipse(200, 100, 10, 1, 4, 0xFFFFFFFFu);
  const auto draws = Draws();
  ASSERT_FALSE(draws.empty());
  const auto first = ShapeVertices(draws[0]);
  // The two factors divide the radius by their square roots, so this ellipse reaches 10 / sqrt(1)
  // = 10 sideways. Its first row is the centre row, from 190 to 210.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].x, 190.0f);
  EXPECT_EQ(first[0].y, 100.0f);
  EXPECT_EQ(first[1].x, 210.0f);
  // The walk may spread its points over several draws, so the highest one is searched for in all
  // of them, starting from the centre row.
  float top = 100.0f;
  for (const auto& d : draws) {
    EXPECT_EQ(d.type, D3DPT_POINTLIST);
    for (const auto& v : ShapeVertices(d)) top = std::min(top, v.y);
  }
  EXPECT_NEAR(top, 95.0f, 1.0f);  // y radius 10 / sqrt(4)
  // Degenerate ellipses draw nothing (and never loop).
  VornEffect::DrawEllipse(200, 100, 0, 1, 4, ~0u);
  VornEffect::DrawEllipse(200, 100, 10, 0, 4, ~0u);
  VornEffect::DrawEllipse(200, 100, 10, 1, 0, ~0u);
  // Here the x radius is 10 / sqrt(200), about 0.7, which is less than a pixel, so nothing is
  // filled.
  VornEffect::FillEllipse(200, 100, 10, 200, 4, ~0u);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(ShapeTest, PolylinesTakeEveryStrideElementUpToTheirStorage) {
  // Stride 2 picks elements 0, 2 and 4; the odd ones are decoys that would show up as x 99 or y 0.
  // Three points with two vertices each give 6 vertices and 4 triangles.
  const float x[6] = {10, 99, 20, 99, 30, 99}, y[6] = {50, 0, 50, 0, 50, 0};
  const float w[6] = {4.9f, 0, 4, 0, 4, 0};
  const uint32_t angle[6] = {0, 0, 0, 0, 16384, 0};
  const uint32_t colour[6] = {1, 2, 3, 4, 5, 6};
  VornEffect::DrawPolyline(6, 2, x, y, w, angle, colour);
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(draws[0].primitiveCount, 4u);
  const auto v = ShapeVertices(draws[0]);
  ASSERT_EQ(v.size(), 6u);
  // The offset is (0, trunc(width)) turned by the point's angle in 16.16 fixed point.
  int32_t ox = 0, oy = 4;
  VornMath::RotateFixed(&ox, &oy, 0);
  EXPECT_EQ(v[0].y, 50.0f - static_cast<float>(oy));  // trunc(4.9) = 4
  EXPECT_EQ(v[1].y, 50.0f + static_cast<float>(oy));
  EXPECT_EQ(v[0].x, 10.0f);
  EXPECT_EQ(v[2].colour, 3u);
  ox = 0;
  oy = 4;
  // A full turn is 65536, so 16384 is a quarter. The expected offset comes from the same
  // RotateFixed call, which lets the comparison be exact despite fixed-point rounding.
  VornMath::RotateFixed(&ox, &oy, 16384);
  EXPECT_LT(ox, 0);  // a quarter turn puts the band across x
  EXPECT_EQ(v[4].x, 30.0f - static_cast<float>(ox));
  EXPECT_EQ(v[5].x, 30.0f + static_cast<float>(ox));

  std::vector<float> many(100, 5.0f);
  std::vector<uint32_t> zeros(100, 0);
  VornEffect::DrawPolyline(100, 1, many.data(), many.data(), many.data(), zeros.data(),
                           zeros.data());
  draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  // 32 points give 64 strip vertices, and a strip has two triangles fewer than vertices: 62.
  EXPECT_EQ(draws[0].primitiveCount, 62u);  // 32 points
  // One point has no segment to draw, and a stride of 0 would never move on from the first
  // element.
  for (int32_t n : {0, -3, 1}) VornEffect::DrawPolyline(n, 1, x, y, w, angle, colour);
  VornEffect::DrawPolyline(6, 0, x, y, w, angle, colour);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(ShapeTest, ThreeDimensionalShapesProjectAndShade) {
  VornEffect::DrawTriangle3D(100, 100, 30, 0, 0, 0, 0xFF808080u, 1);
  VornEffect::DrawTriangle3D(100, 100, 30, 0, 1.2f, 0, 0xFF808080u, 1);
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  const auto flat = ShapeVertices(draws[0]);
  // Without rotation the first corner lies straight to the right of the centre, at 100 + 30.
  EXPECT_NEAR(flat[0].x, 130.0f, 1e-3f);
  EXPECT_EQ(flat[0].colour, 0xFF808080u);  // facing the viewer: full brightness
  const auto tilted = ShapeVertices(draws[1]);
  // Tilting darkens the colour channels but leaves alpha alone. Corners 0 and 2 share one shade,
  // since the light depends on the face and not on the corner.
  EXPECT_LT(tilted[0].colour & 0xFF, 0x80u);
  EXPECT_EQ(tilted[0].colour >> 24, 0xFFu);
  EXPECT_EQ(tilted[0].colour, tilted[2].colour);
  for (const auto& v : tilted) EXPECT_EQ(v.z, 0.0f);
}

TEST_F(ShapeTest, FilledShapesCoverTheirPixels) {
  VornEffect::BeginBlend(kVornBlendNone);
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  RECT r{10, 10, 20, 20};
  VornEffect::FillRect(&r, 0xFFFF0000u);
  // The first two colours belong to the top corners and the last two to the bottom ones.
  const uint32_t corners[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
  RECT g{100, 100, 200, 200};
  VornEffect::FillRectGradient(&g, corners);
  VornEffect::FillEllipse(320, 240, 20, 1, 1, 0xFF00FF00u);
  VornEffect::FillCircle(500, 100, 20, 0, 32, 0xFFFFFF00u);
  VornGraphics::EndScene();
  // BackPixel returns the colour without alpha. The rectangle covers 10 to 19 on each axis, so 9
  // and 20 stay black.
  EXPECT_EQ(BackPixel(10, 10), 0xFF0000u);
  EXPECT_EQ(BackPixel(19, 19), 0xFF0000u);
  EXPECT_EQ(BackPixel(20, 15), 0u);
  EXPECT_EQ(BackPixel(9, 15), 0u);
  EXPECT_GT(BackPixel(150, 101) >> 16, 0xF0u);   // red at the top
  EXPECT_GT(BackPixel(150, 198) & 0xFF, 0xF0u);  // blue at the bottom
  EXPECT_EQ(BackPixel(320, 240), 0x00FF00u);
  // The points at 15 to the left and 12 above the centre lie inside the radius of 20; the one 25
  // to the right is outside.
  EXPECT_EQ(BackPixel(305, 240), 0x00FF00u);
  EXPECT_EQ(BackPixel(320, 228), 0x00FF00u);
  EXPECT_EQ(BackPixel(345, 240), 0u);
  EXPECT_EQ(BackPixel(500, 100), 0xFFFF00u);
  EXPECT_EQ(BackPixel(500, 125), 0u);
}

}  // namespace
