// Untransformed vertices: transforms, clipping, depth, culling, user clip planes, lighting
// without lights, and fog; pixels derived by hand on small targets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster_fixture.h"

namespace raster_test {
namespace {

struct WorldVertex {  // FVF 0x42
  float x, y, z;
  DWORD diffuse;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct FogVertex {  // pre-transformed with specular
  float x, y, z, rhw;
  DWORD diffuse, specular;
};
constexpr DWORD kFogFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}
D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m = Identity();
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}
// Left-handed perspective from the vertical field of view.
D3DMATRIX Perspective(double fovY, double aspect, double zn, double zf) {
  const double h = 1.0 / std::tan(fovY / 2), q = zf / (zf - zn);
  D3DMATRIX m{};
  m._11 = static_cast<float>(h / aspect);
  m._22 = static_cast<float>(h);
  m._33 = static_cast<float>(q);
  m._34 = 1.0f;
  m._43 = static_cast<float>(-q * zn);
  return m;
}
D3DMATRIX Ortho(double w, double h, double zn, double zf) {
  D3DMATRIX m{};
  m._11 = static_cast<float>(2 / w);
  m._22 = static_cast<float>(2 / h);
  m._33 = static_cast<float>(1 / (zf - zn));
  m._43 = static_cast<float>(zn / (zn - zf));
  m._44 = 1.0f;
  return m;
}

// Opaque drawing of untransformed vertices: no lighting, no blending, no culling.
d3d8raster::DrawState WorldState(int w, int h) {
  d3d8raster::DrawState s;
  d3d8raster::DefaultDrawState(&s, w, h, false);
  s.render[D3DRS_LIGHTING] = FALSE;
  s.render[D3DRS_CULLMODE] = D3DCULL_NONE;
  s.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
  s.stage[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
  s.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
  s.stage[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
  return s;
}

void DrawWorld(const d3d8raster::DrawState& s, Surface& target, D3DPRIMITIVETYPE type, UINT count,
               const std::vector<WorldVertex>& v) {
  d3d8raster::Draw(s, target.target, type, count, v.data(), sizeof(WorldVertex), kWorldFvf);
}

// The quad (x0, y0)-(x1, y1) at depth z as a fan, clockwise seen from -z.
std::vector<WorldVertex> QuadAt(float x0, float y0, float x1, float y1, float z, DWORD c) {
  return {{x0, y1, z, c}, {x1, y1, z, c}, {x1, y0, z, c}, {x0, y0, z, c}};
}

// A D16 depth buffer in its own memory, cleared to 1.
struct Depth16 {
  std::vector<WORD> memory;
  d3d8raster::Target target;
  Depth16(int w, int h) : memory(static_cast<size_t>(w) * h, 0xFFFF) {
    target = {reinterpret_cast<BYTE*>(memory.data()), 2 * w, w, h, D3DFMT_D16};
  }
  WORD At(int x, int y) const { return memory[static_cast<size_t>(y) * target.width + x]; }
};

// Columns of row y holding colour c.
std::vector<int> ColumnsOf(Surface& s, int y, D3DCOLOR c) {
  std::vector<int> out;
  for (int x = 0; x < s.target.width; ++x)
    if (s.At(x, y) == c) out.push_back(x);
  return out;
}

TEST(RasterTransform, CubeCornersLandOnProjectedPixels) {
  // 90 degrees, aspect 1, near 1: a corner (x, y, z) lands on (32 + 32 x / z, 32 - 32 y / z).
  // The cube sits at the origin of its own space; WORLD and VIEW together move it to z = 3.
  d3d8raster::DrawState s = WorldState(64, 64);
  s.vertex.world = Translation(0, 0, 1);
  s.vertex.view = Translation(0, 0, 2);
  s.vertex.projection = Perspective(M_PI / 2, 1.0, 1.0, 100.0);
  std::vector<WorldVertex> corners;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) corners.push_back({x, y, z, 0xFFFFFFFF});
  Surface target(64, 64, D3DFMT_X8R8G8B8);
  DrawWorld(s, target, D3DPT_POINTLIST, 8, corners);
  const int expected[][2] = {{16, 48}, {24, 40}, {16, 16}, {24, 24},
                             {48, 48}, {40, 40}, {48, 16}, {40, 24}};
  for (const auto& e : expected)
    EXPECT_EQ(target.At(e[0], e[1]), 0xFFFFFFFFu) << e[0] << "," << e[1];
  EXPECT_EQ(target.Count(0xFFFFFFFF), 8);
}

TEST(RasterTransform, NearPlaneKeepsOnlyTheFrontPart) {
  // Orthographic 2 x 2, near 0: the quad's depth runs with x from -1 to 1, so only x >= 0
  // (columns 16..31 of 32) is in front of the near plane.
  d3d8raster::DrawState s = WorldState(32, 32);
  s.vertex.projection = Ortho(2, 2, 0, 10);
  std::vector<WorldVertex> q = {{-1, 1, -1, 0xFFFF0000},
                                {1, 1, 1, 0xFFFF0000},
                                {1, -1, 1, 0xFFFF0000},
                                {-1, -1, -1, 0xFFFF0000}};
  Surface target(32, 32, D3DFMT_X8R8G8B8);
  DrawWorld(s, target, D3DPT_TRIANGLEFAN, 2, q);
  for (int y : {0, 15, 31}) {
    const std::vector<int> cols = ColumnsOf(target, y, 0xFFFF0000);
    ASSERT_EQ(cols.size(), 16u) << y;
    EXPECT_EQ(cols.front(), 16);
    EXPECT_EQ(cols.back(), 31);
  }

  // Under perspective, a triangle reaching behind the eye draws only what is in front: the
  // part at z >= 1 of the floor strip y = -1 lies below the horizon (rows >= 32).
  s = WorldState(64, 64);
  s.vertex.projection = Perspective(M_PI / 2, 1.0, 1.0, 100.0);
  Surface persp(64, 64, D3DFMT_X8R8G8B8);
  std::vector<WorldVertex> floor = {
      {-1, -1, -5, 0xFF00FF00}, {1, -1, 50, 0xFF00FF00}, {-1, -1, 50, 0xFF00FF00}};
  DrawWorld(s, persp, D3DPT_TRIANGLELIST, 1, floor);
  int drawn = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (persp.At(x, y) == 0xFF00FF00) {
        ++drawn;
        EXPECT_GE(y, 32) << x;
      }
  EXPECT_GT(drawn, 0);
  // The nearest kept row is the near plane's: y = -1 at z = 1 is row 32 + 32 = 64 (off the
  // target), so the floor reaches the bottom row.
  EXPECT_GT(ColumnsOf(persp, 63, 0xFF00FF00).size(), 0u);
}

TEST(RasterTransform, DepthOrdersOverlappingQuadsEitherWay) {
  // On 32 x 32 at 90 degrees a point lands on 16 + 16 x / z: the near quad (+-0.5 at z 2)
  // covers columns 12..19, the far one (+-4 at z 8) columns 8..23.
  Depth16 depthA(32, 32), depthB(32, 32);
  Surface a(32, 32, D3DFMT_X8R8G8B8), b(32, 32, D3DFMT_X8R8G8B8);
  const auto nearQuad = QuadAt(-0.5f, -0.5f, 0.5f, 0.5f, 2.0f, 0xFFFF0000);
  const auto farQuad = QuadAt(-4.0f, -4.0f, 4.0f, 4.0f, 8.0f, 0xFF0000FF);
  for (int order = 0; order < 2; ++order) {
    Surface& target = order == 0 ? a : b;
    Depth16& depth = order == 0 ? depthA : depthB;
    d3d8raster::DrawState s = WorldState(32, 32);
    s.render[D3DRS_ZENABLE] = D3DZB_TRUE;
    s.depth = depth.target;
    s.vertex.projection = Perspective(M_PI / 2, 1.0, 1.0, 100.0);
    DrawWorld(s, target, D3DPT_TRIANGLEFAN, 2, order == 0 ? nearQuad : farQuad);
    DrawWorld(s, target, D3DPT_TRIANGLEFAN, 2, order == 0 ? farQuad : nearQuad);
  }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  EXPECT_EQ(a.At(16, 16), 0xFFFF0000u);
  EXPECT_EQ(a.Count(0xFFFF0000), 8 * 8);
  EXPECT_EQ(a.At(10, 16), 0xFF0000FFu);
  EXPECT_EQ(a.Count(0xFF0000FF), 16 * 16 - 8 * 8);
  EXPECT_EQ(a.At(5, 16), 0xFF000000u);
}

TEST(RasterTransform, CullingFollowsTheScreenWinding) {
  // (-1, 1), (1, 1), (-1, -1) runs clockwise seen from the viewer; the reverse order does not.
  const std::vector<WorldVertex> cw = {
      {-1, 1, 1, 0xFFFFFFFF}, {1, 1, 1, 0xFFFFFFFF}, {-1, -1, 1, 0xFFFFFFFF}};
  const std::vector<WorldVertex> ccw = {cw[0], cw[2], cw[1]};
  struct Case {
    DWORD cull;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
  for (const Case& c : cases) {
    d3d8raster::DrawState s = WorldState(16, 16);
    s.vertex.projection = Ortho(2, 2, 0, 10);
    s.render[D3DRS_CULLMODE] = c.cull;
    Surface a(16, 16, D3DFMT_X8R8G8B8), b(16, 16, D3DFMT_X8R8G8B8);
    DrawWorld(s, a, D3DPT_TRIANGLELIST, 1, cw);
    DrawWorld(s, b, D3DPT_TRIANGLELIST, 1, ccw);
    EXPECT_EQ(a.Count(0xFFFFFFFF) > 0, c.cwDrawn) << c.cull;
    EXPECT_EQ(b.Count(0xFFFFFFFF) > 0, c.ccwDrawn) << c.cull;
  }
}

TEST(RasterTransform, UserClipPlaneCutsInWorldSpace) {
  // WORLD moves the quad right by 0.5 and VIEW back, so the picture equals the object; the
  // plane keeps world x >= 0.5, i.e. object x >= 0: columns 16..31. A plane read in object or
  // clip space would cut at column 24.
  d3d8raster::DrawState s = WorldState(32, 32);
  s.vertex.world = Translation(0.5f, 0, 0);
  s.vertex.view = Translation(-0.5f, 0, 0);
  s.vertex.projection = Ortho(2, 2, 0, 10);
  const float plane[4] = {1, 0, 0, -0.5f};
  for (int i = 0; i < 4; ++i) s.vertex.clipPlanes[3][i] = plane[i];
  const auto quad = QuadAt(-1, -1, 1, 1, 1, 0xFF00FF00);
  Surface off(32, 32, D3DFMT_X8R8G8B8);
  DrawWorld(s, off, D3DPT_TRIANGLEFAN, 2, quad);
  EXPECT_EQ(off.Count(0xFF00FF00), 32 * 32);  // the plane's bit is not enabled
  s.render[D3DRS_CLIPPLANEENABLE] = 1u << 3;
  Surface on(32, 32, D3DFMT_X8R8G8B8);
  DrawWorld(s, on, D3DPT_TRIANGLEFAN, 2, quad);
  const std::vector<int> cols = ColumnsOf(on, 10, 0xFF00FF00);
  ASSERT_EQ(cols.size(), 16u);
  EXPECT_EQ(cols.front(), 16);
  EXPECT_EQ(on.Count(0xFF00FF00), 16 * 32);
}

TEST(RasterTransform, LightingWithoutLightsGivesTheNoLightColour) {
  // Vertex diffuse 0x80FF8040 under the default material (emissive 0, ambient 0).
  struct Case {
    DWORD ambient, ambientSource, colorVertex;
    D3DCOLOR expected;
  } cases[] = {
      {0x00000000, D3DMCS_MATERIAL, TRUE, 0x80000000},  // black, alpha of the vertex
      {0x00404040, D3DMCS_MATERIAL, TRUE, 0x80000000},  // material ambient is 0
      {0x00404040, D3DMCS_COLOR1, TRUE, 0x80402010},    // AMBIENT x vertex colour
      {0x00404040, D3DMCS_COLOR1, FALSE, 0x00000000},   // material only: alpha of its diffuse, 0
  };
  for (const Case& c : cases) {
    d3d8raster::DrawState s = WorldState(8, 8);
    s.vertex.projection = Ortho(2, 2, 0, 10);
    s.render[D3DRS_LIGHTING] = TRUE;
    s.render[D3DRS_AMBIENT] = c.ambient;
    s.render[D3DRS_AMBIENTMATERIALSOURCE] = c.ambientSource;
    s.render[D3DRS_COLORVERTEX] = c.colorVertex;
    Surface target(8, 8, D3DFMT_A8R8G8B8, 0x12345678);
    DrawWorld(s, target, D3DPT_TRIANGLEFAN, 2, QuadAt(-1, -1, 1, 1, 1, 0x80FF8040));
    EXPECT_EQ(target.At(4, 4), c.expected) << std::hex << c.ambient << " " << c.ambientSource;
  }
}

TEST(RasterTransform, FogBlendsTowardsFogColourBySpecularAlpha) {
  d3d8raster::DrawState s = WorldState(8, 8);
  s.render[D3DRS_FOGENABLE] = TRUE;
  s.render[D3DRS_FOGCOLOR] = 0x00FF0000;
  // Points on pixel centres carry each vertex's factor unchanged: white towards red.
  const std::vector<FogVertex> points = {{1, 1, 0, 1, 0xFFFFFFFF, 0x00000000},
                                         {3, 1, 0, 1, 0xFFFFFFFF, 0x80000000},
                                         {5, 1, 0, 1, 0xFFFFFFFF, 0xFF000000}};
  Surface target(8, 8, D3DFMT_X8R8G8B8);
  d3d8raster::Draw(s, target.target, D3DPT_POINTLIST, 3, points.data(), sizeof(FogVertex), kFogFvf);
  EXPECT_EQ(target.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(target.At(3, 1), 0xFFFF8080u);
  EXPECT_EQ(target.At(5, 1), 0xFFFFFFFFu);

  // A flat-shaded triangle still interpolates the factor: 0 at the left edge, 255 at the right.
  s.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
  const std::vector<FogVertex> tri = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0x00000000},
                                      {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0xFF000000},
                                      {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0x00000000}};
  Surface flat(8, 8, D3DFMT_X8R8G8B8);
  d3d8raster::Draw(s, flat.target, D3DPT_TRIANGLELIST, 1, tri.data(), sizeof(FogVertex), kFogFvf);
  // Pixel (x, 0): factor (x + 0.5) / 8.
  EXPECT_EQ(flat.At(0, 0), 0xFFFF1010u);
  EXPECT_EQ(flat.At(3, 0), 0xFFFF7070u);

  // Untransformed vertices without specular have factor 0: all fog.
  s.render[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  s.vertex.projection = Ortho(2, 2, 0, 10);
  Surface world(8, 8, D3DFMT_X8R8G8B8);
  DrawWorld(s, world, D3DPT_TRIANGLEFAN, 2, QuadAt(-1, -1, 1, 1, 1, 0xFF00FF00));
  EXPECT_EQ(world.Count(0xFFFF0000), 64);
}

TEST(RasterTransform, FlatShadingAddsTheFirstVertexsSpecular) {
  d3d8raster::DrawState s = WorldState(8, 8);
  s.render[D3DRS_SPECULARENABLE] = TRUE;
  s.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
  // Each triangle's colours are its first vertex's, the specular added to the diffuse.
  for (const DWORD specular : {0x00203040u, 0x00604020u}) {
    const std::vector<FogVertex> tri = {{-0.5f, -0.5f, 0, 1, 0xFF102030, specular},
                                        {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0x00FFFFFF},
                                        {-0.5f, 7.5f, 0, 1, 0xFF000000, 0x00000000}};
    Surface target(8, 8, D3DFMT_X8R8G8B8);
    d3d8raster::Draw(s, target.target, D3DPT_TRIANGLELIST, 1, tri.data(), sizeof(FogVertex),
                     kFogFvf);
    const DWORD expected = 0xFF102030u + specular;
    EXPECT_EQ(target.At(1, 1), expected) << std::hex << specular;
    EXPECT_EQ(target.At(5, 1), expected) << std::hex << specular;
  }
}

TEST(RasterTransform, ViewportMapsDepthAndPosition) {
  // A viewport of 16 x 8 at (8, 4) with depth 0.25..0.75: the origin of clip space lands on its
  // centre (16, 8), and z 0.5 (ortho near 0 far 2, z = 1) writes depth 0.5 into D16.
  d3d8raster::DrawState s = WorldState(32, 16);
  s.viewport = D3DVIEWPORT8{8, 4, 16, 8, 0.25f, 0.75f};
  s.vertex.projection = Ortho(2, 2, 0, 2);
  Depth16 depth(32, 16);
  s.render[D3DRS_ZENABLE] = D3DZB_TRUE;
  s.depth = depth.target;
  Surface target(32, 16, D3DFMT_X8R8G8B8);
  DrawWorld(s, target, D3DPT_POINTLIST, 1, {{0, 0, 1, 0xFFFFFFFF}});
  EXPECT_EQ(target.At(16, 8), 0xFFFFFFFFu);
  EXPECT_EQ(target.Count(0xFFFFFFFF), 1);
  EXPECT_EQ(depth.At(16, 8), static_cast<WORD>(0.5 * 65535.0 + 0.5));
  // The points beyond the far plane and in front of the near plane are dropped.
  DrawWorld(s, target, D3DPT_POINTLIST, 2,
            {{0.5f, 0, 2.5f, 0xFF00FF00}, {0.5f, 0, -0.5f, 0xFF00FF00}});
  EXPECT_EQ(target.Count(0xFF00FF00), 0);
}

}  // namespace
}  // namespace raster_test
