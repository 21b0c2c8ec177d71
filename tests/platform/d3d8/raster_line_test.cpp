// Lines, points, fill modes and shade modes.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "raster_fixture.h"

namespace raster_test {
namespace {

// Draws small shapes into in-memory surfaces that start as all zero and checks which pixels
// changed or what colour they got. Most tests take a state from ShapeState, draw through
// DrawShapes and compare Lit's set of pixels with a set worked out by hand. The flat shading test
// reads single pixels instead, and the Gouraud test compares the whole picture with the reference
// rasterizer. Each case draws on a surface of its own, since pixels left by an earlier draw would
// count as lit.
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

using PixelSet = std::set<std::pair<int, int>>;

// A pixel counts as lit when its value is not 0, so this relies on Surface's default fill of 0 and
// on shapes drawn in a non-zero colour. Pixels drawn twice appear once in the set, so overdraw
// goes unnoticed.
PixelSet Lit(Surface& s) {
  PixelSet out;
  for (int y = 0; y < s.target.height; ++y)
    for (int x = 0; x < s.target.width; ++x)
      if (s.At(x, y) != 0) out.insert({x, y});
  return out;
}

// With blending off, the drawn colour and its alpha replace what the surface holds, so a test can
// compare pixels with vertex colours directly.
d3d8raster::DrawState ShapeState(int w, int h) {
  auto st = EngineState(w, h);
  st.render[D3DRS_ALPHABLENDENABLE] = FALSE;
  return st;
}

// count is in primitives, not vertices: v must hold count + 1 vertices for a line strip, count + 2
// for a triangle strip or fan.
void DrawShapes(Surface& s, const d3d8raster::DrawState& st, D3DPRIMITIVETYPE type, UINT count,
                const std::vector<ShapeVertex>& v) {
  d3d8raster::Draw(st, s.target, type, count, v.data(), sizeof(ShapeVertex), kShapeFvf);
}

TEST(RasterLine, LinesStepAlongTheMajorAxisWithOrWithoutTheLastPixel) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    BOOL lastPixel;
    PixelSet expected;
  } cases[] = {
      {"horizontal", 2, 3, 6, 3, TRUE, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"horizontal without last", 2, 3, 6, 3, FALSE, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"leftwards", 6, 3, 2, 3, FALSE, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {"vertical", 4, 1, 4, 4, TRUE, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
      {"diagonal", 1, 1, 4, 4, TRUE, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      // x-major, slope 1/4: y at x = 0..3 is 0, 0.25, 0.5, 0.75 -> rows 0, 0, 0 (0.5 rounds to the
      // upper pixel, like a centre on a top edge), 1
      {"shallow", 0, 0, 4, 1, FALSE, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      // half-way starts: pixel ceil(c - 0.5)
      {"half offsets", 1.5f, 2.5f, 4.5f, 2.5f, FALSE, {{1, 2}, {2, 2}, {3, 2}}},
  };
  for (const Case& c : cases) {
    Surface s(8, 8, D3DFMT_A8R8G8B8);
    auto st = ShapeState(8, 8);
    // The pixel left out is the one at the second vertex, whatever the direction: the leftwards
    // line from x = 6 to 2 loses x = 2, not x = 6.
    st.render[D3DRS_LASTPIXEL] = c.lastPixel;
    DrawShapes(s, st, D3DPT_LINELIST, 1, {{c.x0, c.y0, 0, 1, kWhite}, {c.x1, c.y1, 0, 1, kWhite}});
    EXPECT_EQ(Lit(s), c.expected) << c.name;
  }
}

TEST(RasterLine, RectangleOutlineStripAndClipping) {
  // The engine's outline rectangle: a strip of 4 through the corners and back to the start.
  Surface s(24, 24, D3DFMT_A8R8G8B8);
  // Four segments need five vertices, so the first corner is repeated to close the outline.
  DrawShapes(s, ShapeState(24, 24), D3DPT_LINESTRIP, 4,
             {{10, 10, 0, 1, kWhite},
              {20, 10, 0, 1, kWhite},
              {20, 15, 0, 1, kWhite},
              {10, 15, 0, 1, kWhite},
              {10, 10, 0, 1, kWhite}});
  PixelSet expected;
  for (int x = 10; x <= 20; ++x) expected.insert({x, 10}), expected.insert({x, 15});
  for (int y = 10; y <= 15; ++y) expected.insert({10, y}), expected.insert({20, y});
  EXPECT_EQ(Lit(s), expected);

  // A line far across the target stays inside it and inside the viewport.
  Surface c(16, 16, D3DFMT_A8R8G8B8);
  auto st = ShapeState(16, 16);
  // The viewport spans columns 4 to 11, so only 8 pixels may be lit although the line is two
  // billion pixels long.
  st.viewport = D3DVIEWPORT8{4, 0, 8, 16, 0.0f, 1.0f};
  DrawShapes(c, st, D3DPT_LINELIST, 1, {{-1e9f, 5, 0, 1, kWhite}, {1e9f, 5, 0, 1, kWhite}});
  PixelSet row;
  for (int x = 4; x < 12; ++x) row.insert({x, 5});
  EXPECT_EQ(Lit(c), row);
}

// The square reaches size / 2 to each side of the point and takes the pixel centres in its
// half-open range: size 3 at 3 spans [1.5, 4.5), which holds 2, 3 and 4.
TEST(RasterLine, PointsAreSquaresUnderTheFillRule) {
  struct Case {
    float x, y, size;
    PixelSet expected;
  } cases[] = {
      {5, 5, 1, {{5, 5}}},
      {5.5f, 5.5f, 1, {{5, 5}}},  // the square [5, 6) covers centre 5
      {5.6f, 5.4f, 1, {{6, 5}}},
      {3, 3, 3, {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}},
      {-0.5f, 0, 1, {}},  // centre -1 would be the pixel: off the target
  };
  for (const Case& c : cases) {
    Surface s(8, 8, D3DFMT_A8R8G8B8);
    auto st = ShapeState(8, 8);
    const float size = c.size;
    // The render state is a DWORD that carries the bits of a float; a plain assignment would
    // convert 1.0f to the integer 1, whose bits are a tiny float.
    std::memcpy(&st.render[D3DRS_POINTSIZE], &size, 4);
    DrawShapes(s, st, D3DPT_POINTLIST, 1, {{c.x, c.y, 0, 1, kWhite}});
    EXPECT_EQ(Lit(s), c.expected) << c.x << "," << c.y << " size " << c.size;
  }
}

TEST(RasterLine, FillModesDrawVerticesEdgesOrInterior) {
  const std::vector<ShapeVertex> tri = {
      {1, 1, 0, 1, kWhite}, {9, 1, 0, 1, kWhite}, {1, 9, 0, 1, kWhite}};
  auto st = ShapeState(12, 12);

  st.render[D3DRS_FILLMODE] = D3DFILL_POINT;
  Surface p(12, 12, D3DFMT_A8R8G8B8);
  DrawShapes(p, st, D3DPT_TRIANGLELIST, 1, tri);
  EXPECT_EQ(Lit(p), (PixelSet{{1, 1}, {9, 1}, {1, 9}}));

  st.render[D3DRS_FILLMODE] = D3DFILL_WIREFRAME;
  Surface w(12, 12, D3DFMT_A8R8G8B8);
  DrawShapes(w, st, D3DPT_TRIANGLELIST, 1, tri);
  // The slanted edge runs from (9, 1) to (1, 9), so its pixels satisfy x + y = 10.
  PixelSet outline;
  for (int i = 1; i <= 9; ++i)
    outline.insert({i, 1}), outline.insert({1, i}), outline.insert({i, 10 - i});
  EXPECT_EQ(Lit(w), outline);

  st.render[D3DRS_FILLMODE] = D3DFILL_SOLID;
  Surface f(12, 12, D3DFMT_A8R8G8B8);
  DrawShapes(f, st, D3DPT_TRIANGLELIST, 1, tri);
  // Centres on the top and left edges are in, those on the slanted edge are out: row 1 holds x = 1
  // to 8, row 8 only x = 1. The solid triangle thus lacks pixels that the wireframe lights.
  EXPECT_EQ(Lit(f).size(), 36u);  // rows 1..8 with 8, 7, ..., 1 pixels
}

TEST(RasterLine, FlatShadingTakesEachPrimitivesFirstVertex) {
  const D3DCOLOR red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, grey = 0xFF808080;
  auto st = ShapeState(16, 16);
  st.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
  // A strip of two triangles: triangle 0 takes vertex 0, triangle 1 vertex 1.
  {
    Surface s(16, 16, D3DFMT_A8R8G8B8);
    DrawShapes(
        s, st, D3DPT_TRIANGLESTRIP, 2,
        {{0, 0, 0, 1, red}, {12, 0, 0, 1, green}, {0, 12, 0, 1, blue}, {12, 12, 0, 1, grey}});
    // The shared edge is x + y = 12, so (2, 2) lies in triangle 0 and (10, 10) in triangle 1.
    EXPECT_EQ(s.At(2, 2), red);
    EXPECT_EQ(s.At(10, 10), green);
  }
  // A fan: triangle i takes vertex i + 1.
  {
    Surface s(16, 16, D3DFMT_A8R8G8B8);
    DrawShapes(
        s, st, D3DPT_TRIANGLEFAN, 2,
        {{0, 0, 0, 1, red}, {12, 0, 0, 1, green}, {12, 12, 0, 1, blue}, {0, 12, 0, 1, grey}});
    EXPECT_EQ(s.At(9, 3), green);
    EXPECT_EQ(s.At(3, 9), blue);
  }
  // Lines take their first vertex.
  {
    Surface s(16, 16, D3DFMT_A8R8G8B8);
    DrawShapes(s, st, D3DPT_LINELIST, 1, {{0, 5, 0, 1, blue}, {10, 5, 0, 1, red}});
    // Sampled near the red end, where interpolation would give mostly red.
    EXPECT_EQ(s.At(9, 5), blue);
  }
}

TEST(RasterLine, GouraudShadingMatchesTheReference) {
  // Interpolated colours round to the nearest value; tolerance 1 per channel.
  const TexVertex v[3] = {{1.5f, 2.25f, 0, 1, 0xFFFF0000, 0, 0},
                          {30.75f, 6, 0, 1, 0x8000FF00, 0, 0},
                          {8, 29.5f, 0, 1, 0x200000FF, 0, 0}};
  auto st = ShapeState(32, 32);
  // Selecting the second argument replaces EngineState's modulate, so no texture value is
  // multiplied into the interpolated colour.
  st.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
  st.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
  Surface s(32, 32, D3DFMT_A8R8G8B8);
  d3d8raster::Draw(st, s.target, D3DPT_TRIANGLELIST, 1, v, sizeof(TexVertex), kTexFvf);
  reference::Picture ref(32, 32, 0);
  reference::State rst;
  rst.colorOp = rst.alphaOp = 3;
  reference::DrawTriangle(&ref, rst, reference::Texture{}, ToReference(v[0]), ToReference(v[1]),
                          ToReference(v[2]));
  int covered = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Coverage is checked here too: the vertex alphas are at least 0x20, so a pixel drawn in
      // just one of the pictures differs by far more than 1.
      ASSERT_LE(ChannelDistance(s.At(x, y), ref.At(x, y)), 1) << x << "," << y;
      covered += ref.At(x, y) != 0;
    }
  // The triangle's area is about 386 pixels; the bound keeps two empty pictures from passing as
  // equal.
  EXPECT_GT(covered, 300);
}

}  // namespace
}  // namespace raster_test
