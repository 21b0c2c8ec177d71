// Which pixels a filled primitive covers: pixel centres, the top-left rule, shared edges,
// primitive assembly, culling, the viewport, and hostile coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/d3d8/raster_internal.h"
#include "platform/d3d8/raster_rows.h"
#include "platform/d3d8/span.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

constexpr D3DCOLOR kOne = 0x01010101;  // with ONE/ONE blending each cover adds 1

// Coverage count of each pixel (blue channel of the counting target).
int Hits(Surface& s, int x, int y) { return static_cast<int>(s.At(x, y) & 0xff); }

void DrawTexFan(Surface& s, const d3d8raster::DrawState& st, const TexVertex* v, UINT triangles) {
  d3d8raster::Draw(st, s.target, D3DPT_TRIANGLEFAN, triangles, v, sizeof(TexVertex), kTexFvf);
}

// Corners snap to the subpixel grid as llround does, halves away from zero: exact halves of
// either sign, the values just inside and outside them, and the ends of the guard band. The
// same through the snapping of a triangle and of a quad, which take x and y together.
TEST(RasterCoverage, CornersSnapHalvesAwayFromZero) {
  using d3d8raster::detail::kSub, d3d8raster::detail::SnappedTriangle, d3d8raster::detail::Vertex;
  const double limit = d3d8raster::detail::kGuard * kSub;
  // Where corner `at` of a snapped triangle went (orienting may have moved it).
  const auto corner = [](const SnappedTriangle& t, const Vertex* at, int64_t* x, int64_t* y) {
    for (int i = 0; i < 3; ++i)
      if (t.v[i] == at) {
        *x = t.X[i];
        *y = t.Y[i];
      }
  };
  for (double base : {0.0, 1.0, 2.0, 7.0, 255.0, 4096.0, limit - 1.0}) {
    for (double sign : {1.0, -1.0}) {
      const double half = sign * (base + 0.5);
      for (double v : {sign * base, half, std::nextafter(half, 0.0), std::nextafter(half, 2 * half),
                       sign * (base + 0.25), sign * (base + 0.75)}) {
        EXPECT_EQ(d3d8raster::detail::RoundHalfAway(v), std::llround(v)) << v;
        // Corner a at (v, -v) grid steps, d at (-v, v); b and c keep both triangles whole.
        Vertex a{}, b{}, c{}, d{};
        a.x = v / kSub;
        a.y = -v / kSub;
        d.x = -a.x;
        d.y = -a.y;
        b.y = 1.0;
        c.x = 1.0;
        int64_t x = 0, y = 0;
        SnappedTriangle t;
        ASSERT_TRUE(d3d8raster::detail::SnapTriangle(a, b, c, &t)) << v;
        corner(t, &a, &x, &y);
        EXPECT_EQ(x, std::llround(v)) << v;
        EXPECT_EQ(y, std::llround(-v)) << v;
        const Vertex* first[3] = {&a, &b, &c};
        const Vertex* second[3] = {&d, &c, &b};
        SnappedTriangle s[2];
        ASSERT_TRUE(d3d8raster::detail::SnapQuad(first, second, s)) << v;
        corner(s[0], &a, &x, &y);
        EXPECT_EQ(x, std::llround(v)) << v << ", quad";
        EXPECT_EQ(y, std::llround(-v)) << v << ", quad";
        corner(s[1], &d, &x, &y);
        EXPECT_EQ(x, std::llround(-v)) << v << ", quad's second";
        EXPECT_EQ(y, std::llround(v)) << v << ", quad's second";
      }
    }
  }
}

// A quad's snapped corners taken apart into its two triangles with AVX2: the same corners,
// vertices and orientation as without, for strips and fans, triangles of either winding (each
// on its own), flat ones and corners at the guard band's ends.
TEST(RasterCoverage, QuadCornersSplitTheSameWithAvx2) {
  using d3d8raster::detail::QuadCorners, d3d8raster::detail::SnappedTriangle,
      d3d8raster::detail::Vertex;
  if (!d3d8raster::detail::CpuHasAvx2()) GTEST_SKIP() << "no AVX2";
  const int32_t far = static_cast<int32_t>(d3d8raster::detail::kGuard) * 256;
  struct Case {
    const char* what;
    int32_t xy[8];
  };
  const Case cases[] = {
      {"square", {0, 0, 256, 0, 256, 256, 0, 256}},
      {"square turned over", {0, 0, 0, 256, 256, 256, 256, 0}},
      {"turned sprite", {130, -7, 391, 60, 324, 321, 63, 254}},
      {"bow tie", {0, 0, 512, 0, 0, 512, 512, 512}},
      {"first three in a line", {0, 0, 100, 100, 200, 200, 0, 300}},
      {"last three in a line", {0, 300, 0, 0, 100, 100, 200, 200}},
      {"two corners the same", {5, 5, 5, 5, 300, 40, 20, 300}},
      {"guard band's ends", {-far, -far, far, -far, far, far, -far, far - 1}},
      {"guard band, turned over", {-far, far, far, far, far, -far, -far + 3, -far}},
  };
  constexpr int kStrip[2][3] = {{0, 1, 2}, {2, 1, 3}};
  constexpr int kFan[2][3] = {{1, 2, 0}, {2, 3, 0}};
  Vertex v[4] = {};
  for (const Case& c : cases)
    for (const auto* at : {kStrip, kFan}) {
      QuadCorners corners;
      corners.valid = true;
      std::copy(std::begin(c.xy), std::end(c.xy), corners.xy);
      const Vertex* t1[3] = {&v[at[0][0]], &v[at[0][1]], &v[at[0][2]]};
      const Vertex* t2[3] = {&v[at[1][0]], &v[at[1][1]], &v[at[1][2]]};
      SnappedTriangle plain[2], wide[2];
      const bool snapped = d3d8raster::detail::SnapQuadCorners(t1, t2, corners, at, plain);
      ASSERT_EQ(d3d8raster::detail::SnapQuadCornersAvx2(t1, t2, corners, at, wide), snapped)
          << c.what << (at == kStrip ? ", strip" : ", fan");
      if (!snapped) continue;
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
          SCOPED_TRACE(::testing::Message() << c.what << (at == kStrip ? ", strip" : ", fan")
                                            << ", triangle " << k << " corner " << i);
          EXPECT_EQ(wide[k].v[i], plain[k].v[i]);
          EXPECT_EQ(wide[k].X[i], plain[k].X[i]);
          EXPECT_EQ(wide[k].Y[i], plain[k].Y[i]);
        }
    }
}

TEST(RasterCoverage, EngineRectangleWithHalfPixelOffsetCoversExactlyItsPixels) {
  // Destination (100, 100, 164, 164) with the screen offset -0.5.
  Surface s(200, 200, D3DFMT_A8R8G8B8);
  TexVertex q[4];
  Quad(q, 99.5f, 99.5f, 163.5f, 163.5f, kOne);
  DrawTexFan(s, CountingState(200, 200), q, 2);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 100 && x < 164 && y >= 100 && y < 164;
      ASSERT_EQ(Hits(s, x, y), inside ? 1 : 0) << x << "," << y;
    }
}

TEST(RasterCoverage, IntegerRectangleAndTheDiagonalSplit) {
  // A 5 x 5 rectangle from (0, 0) covers 25 pixels; split along its diagonal, the triangle for
  // which the diagonal is a left edge takes 15 of them and the other 10.
  Surface s(8, 8, D3DFMT_A8R8G8B8);
  const auto st = CountingState(8, 8);
  TexVertex q[4];
  Quad(q, 0, 0, 5, 5, kOne);
  DrawTexFan(s, st, q, 2);
  EXPECT_EQ(s.Count(kOne), 25);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Hits(s, x, y), 1);

  Surface upper(8, 8, D3DFMT_A8R8G8B8), lower(8, 8, D3DFMT_A8R8G8B8);
  const TexVertex t1[3] = {
      {0, 0, 0, 1, kOne, 0, 0}, {5, 0, 0, 1, kOne, 0, 0}, {5, 5, 0, 1, kOne, 0, 0}};
  const TexVertex t2[3] = {
      {0, 5, 0, 1, kOne, 0, 0}, {0, 0, 0, 1, kOne, 0, 0}, {5, 5, 0, 1, kOne, 0, 0}};
  d3d8raster::Draw(st, upper.target, D3DPT_TRIANGLELIST, 1, t1, sizeof(TexVertex), kTexFvf);
  d3d8raster::Draw(st, lower.target, D3DPT_TRIANGLELIST, 1, t2, sizeof(TexVertex), kTexFvf);
  EXPECT_EQ(upper.Count(kOne), 15);
  EXPECT_EQ(lower.Count(kOne), 10);
}

// Convex polygon test with a margin: +1 inside by more than eps, -1 outside by more, 0 between.
int Side(const std::vector<std::pair<double, double>>& poly, double px, double py) {
  const double eps = 1e-3;
  bool strictlyInside = true;
  for (size_t i = 0; i < poly.size(); ++i) {
    const auto [ax, ay] = poly[i];
    const auto [bx, by] = poly[(i + 1) % poly.size()];
    const double len = std::hypot(bx - ax, by - ay);
    const double e = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / len;
    if (e < -eps) return -1;
    if (e < eps) strictlyInside = false;
  }
  return strictlyInside ? 1 : 0;
}

TEST(RasterCoverage, FanAroundAPointCoversEveryPixelOnce) {
  // Twelve triangles around an off-grid centre: pixels inside the rim are covered exactly once,
  // also those on the shared spokes.
  Surface s(48, 48, D3DFMT_A8R8G8B8);
  std::vector<TexVertex> v;
  std::vector<std::pair<double, double>> rim;
  const float cx = 20.3f, cy = 17.6f;
  v.push_back({cx, cy, 0, 1, kOne, 0, 0});
  for (int i = 0; i <= 12; ++i) {
    const double a = 2.0 * 3.14159265358979 * (i % 12) / 12.0;
    const float x = cx + 15.0f * static_cast<float>(std::cos(a));
    const float y = cy + 15.0f * static_cast<float>(std::sin(a));
    v.push_back({x, y, 0, 1, kOne, 0, 0});
    if (i < 12) rim.emplace_back(x, y);
  }
  DrawTexFan(s, CountingState(48, 48), v.data(), 12);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const int side = Side(rim, x, y);
      if (side > 0) {
        ASSERT_EQ(Hits(s, x, y), 1) << x << "," << y;
      } else if (side < 0) {
        ASSERT_EQ(Hits(s, x, y), 0) << x << "," << y;
      }
      ASSERT_LE(Hits(s, x, y), 1);
    }

  // Centred on a pixel centre, with spokes running through pixel centres.
  Surface g(48, 48, D3DFMT_A8R8G8B8);
  const TexVertex grid[6] = {{24, 24, 0, 1, kOne, 0, 0}, {24, 4, 0, 1, kOne, 0, 0},
                             {44, 24, 0, 1, kOne, 0, 0}, {24, 44, 0, 1, kOne, 0, 0},
                             {4, 24, 0, 1, kOne, 0, 0},  {24, 4, 0, 1, kOne, 0, 0}};
  DrawTexFan(g, CountingState(48, 48), grid, 4);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_LE(Hits(g, x, y), 1) << x << "," << y;
  EXPECT_EQ(Hits(g, 24, 24), 1);
  EXPECT_EQ(Hits(g, 24, 10), 1);  // on a vertical spoke
  EXPECT_EQ(Hits(g, 10, 24), 1);  // on a horizontal spoke
}

TEST(RasterCoverage, QuadsSideBySideAndAJitteredMeshLeaveNoGapsOrOverlaps) {
  Surface s(40, 20, D3DFMT_A8R8G8B8);
  const auto st = CountingState(40, 20);
  TexVertex a[4], b[4];
  Quad(a, 2.25f, 3.0f, 17.0f, 15.5f, kOne);  // shared edge on pixel centres (x = 17)
  Quad(b, 17.0f, 3.0f, 30.75f, 15.5f, kOne);
  DrawTexFan(s, st, a, 2);
  DrawTexFan(s, st, b, 2);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 3 && x <= 30 && y >= 3 && y <= 15;
      ASSERT_EQ(Hits(s, x, y), inside ? 1 : 0) << x << "," << y;
    }

  // A mesh of jittered cells over the whole target, two triangles each, with vertices on a
  // 1/16 grid so that many centres fall exactly on edges.
  const int n = 8, size = 64;
  Surface m(size, size, D3DFMT_A8R8G8B8);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> jitter(-24, 24);
  float px[n + 1][n + 1], py[n + 1][n + 1];
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const bool border = i == 0 || j == 0 || i == n || j == n;
      px[j][i] = i * 8.0f + (border ? 0.0f : jitter(rng) / 16.0f);
      py[j][i] = j * 8.0f + (border ? 0.0f : jitter(rng) / 16.0f);
    }
  std::vector<TexVertex> tris;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const TexVertex p00{px[j][i], py[j][i], 0, 1, kOne, 0, 0};
      const TexVertex p10{px[j][i + 1], py[j][i + 1], 0, 1, kOne, 0, 0};
      const TexVertex p01{px[j + 1][i], py[j + 1][i], 0, 1, kOne, 0, 0};
      const TexVertex p11{px[j + 1][i + 1], py[j + 1][i + 1], 0, 1, kOne, 0, 0};
      tris.insert(tris.end(), {p00, p10, p11, p00, p11, p01});
    }
  auto mst = CountingState(size, size);
  d3d8raster::Draw(mst, m.target, D3DPT_TRIANGLELIST, static_cast<UINT>(tris.size() / 3),
                   tris.data(), sizeof(TexVertex), kTexFvf);
  // The mesh spans [0, 64] both ways: its left and top borders take the centres on them.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) ASSERT_EQ(Hits(m, x, y), 1) << x << "," << y;
}

// The narrow forms of PairLanes against the 64-bit lanes `made`: where the lanes are narrow for a
// walk of n rows, every value in its 32-bit lane; narrow up to the most rows n that keep every
// lane's reach |q| + n (|dq| + 1) below 2^30, and not one row more.
void ExpectNarrowLanes(d3d8raster::detail::TriangleRows rows[2],
                       const d3d8raster::detail::SnappedTriangle t[2], int row,
                       const d3d8raster::detail::TriangleRows::PairLanes& made) {
  using d3d8raster::detail::TriangleRows;
  constexpr int64_t kLimit = int64_t{1} << 30;
  int64_t most = INT_MAX;  // rows every lane allows
  for (int which = 0; which < 2; ++which)
    for (int lane = 0; lane < 4; ++lane) {
      const int64_t q = std::abs(made.q[which][lane]), dq = std::abs(made.dq[which][lane]);
      if (made.d[which][lane] > kLimit || dq > kLimit || q >= kLimit - 1) {
        most = 0;
        continue;
      }
      most = std::min(most, (kLimit - 1 - q) / (dq + 1));
    }
  for (const int64_t count : {int64_t{1}, most, most + 1}) {
    if (count < 1 || count >= INT_MAX) continue;
    SCOPED_TRACE(testing::Message() << count << " rows of at most " << most);
    TriangleRows::PairLanes lanes;
    ASSERT_TRUE(TriangleRows::PairLanesTwoAvx2(rows, t, row, static_cast<int>(count), &lanes));
    ASSERT_EQ(lanes.narrow, count <= most);
    if (!lanes.narrow) continue;
    // Start edges of triangle 0, 1, end edges of each, first edges in lanes 0 to 3.
    for (int which = 0; which < 2; ++which)
      for (int lane = 0; lane < 4; ++lane) {
        const int k = lane / 2, j = lane % 2, at = 4 * j + 2 * which + k;
        EXPECT_EQ(lanes.q32[at], made.q[which][lane]);
        EXPECT_EQ(lanes.r32[at], made.r[which][lane]);
        EXPECT_EQ(lanes.d32[at], made.d[which][lane]);
        EXPECT_EQ(lanes.dq32[at], made.dq[which][lane]);
        EXPECT_EQ(lanes.dr32[at], made.dr[which][lane]);
      }
  }
}

// The rows, columns and edges of two triangles set up together with AVX2 (the edges as the lanes
// of both, or as each one's own where one lies along the rows) are those each gives on its own:
// corners on whole pixels and between them, edges along the rows (top and bottom) and along the
// columns, long shallow edges across the guard band, triangles cut by the clip rectangle or outside
// it, and random ones.
TEST(RasterCoverage, TwoTrianglesSetUpTogetherAgreeWithEachAlone) {
  using d3d8raster::detail::SnappedTriangle, d3d8raster::detail::TriangleRows;
  using d3d8raster::detail::Vertex;
  if (!d3d8raster::detail::UseAvx2()) GTEST_SKIP() << "no AVX2";
  d3d8raster::detail::Pipeline p{};
  p.clipX0 = 3;
  p.clipY0 = 2;
  p.clipX1 = 61;
  p.clipY1 = 47;
  const double g = d3d8raster::detail::kGuard;
  // Corners (x, y) in pixels.
  std::vector<std::array<double, 6>> cases = {
      {10, 10, 20, 10, 10, 20},           // whole pixels, an edge along a row and a column
      {10.5, 20, 20.5, 20, 15.5, 10},     // a bottom edge along a row, centres on the sides
      {3.2, 5.7, 40.9, 8.1, 12.4, 30.6},  // between pixels
      {-g, -g + 1, g, g - 3, 0.3, 20},    // long shallow edges across the band
      {-g, 10.25, g, 10.75, 30, 11},      // nearly along the rows, far ends outside
      {70, 5, 90, 8, 80, 30},             // right of the clip rectangle
      {10, -30, 20, -20, 15, -5},         // above it
      {0, 0, 64, 0, 0, 48},               // over its corners
  };
  const size_t named = cases.size();
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> coord(-40 * 256, 100 * 256);
  for (int i = 0; i < 300; ++i) {
    std::array<double, 6> c;
    for (double& v : c) v = coord(rng) / 256.0;
    cases.push_back(c);
  }
  // Each case with a partner; the named ones second too, so that an edge along the rows shows in
  // either triangle while the other has none.
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t a = 0; a < cases.size(); ++a) {
    pairs.emplace_back(a, (a * 7 + 3) % cases.size());
    if (a < named) pairs.emplace_back((a * 7 + 3) % cases.size(), a);
  }
  for (const auto& [a, b] : pairs) {
    Vertex v[6] = {};
    for (int i = 0; i < 3; ++i) {
      v[i].x = cases[a][2 * i];
      v[i].y = cases[a][2 * i + 1];
      v[3 + i].x = cases[b][2 * i];
      v[3 + i].y = cases[b][2 * i + 1];
    }
    SnappedTriangle t[2];
    if (!d3d8raster::detail::SnapTriangle(v[0], v[1], v[2], &t[0]) ||
        !d3d8raster::detail::SnapTriangle(v[3], v[4], v[5], &t[1]))
      continue;
    TriangleRows one[2], both[2];
    bool has[2], hasBoth[2];
    for (int k = 0; k < 2; ++k) has[k] = one[k].Rows(p, t[k]);
    int either[4];
    TriangleRows::RowsTwoAvx2(p, t, both, hasBoth, either);
    // Those of either triangle with rows.
    int lowest[2] = {INT_MAX, INT_MAX}, highest[2] = {INT_MIN, INT_MIN};
    for (int k = 0; k < 2; ++k) {
      if (!has[k]) continue;
      lowest[0] = std::min(lowest[0], one[k].yStart);
      highest[0] = std::max(highest[0], one[k].yEnd);
      lowest[1] = std::min(lowest[1], one[k].xStart);
      highest[1] = std::max(highest[1], one[k].xEnd);
    }
    if (has[0] || has[1]) {
      SCOPED_TRACE(testing::Message() << "case " << a << " with " << b << ", either");
      EXPECT_EQ(either[0], lowest[0]);
      EXPECT_EQ(either[1], highest[0]);
      EXPECT_EQ(either[2], lowest[1]);
      EXPECT_EQ(either[3], highest[1]);
    }
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(testing::Message() << "case " << a << " with " << b << ", triangle " << k);
      ASSERT_EQ(hasBoth[k], has[k]);
      if (!has[k]) continue;
      EXPECT_EQ(both[k].yStart, one[k].yStart);
      EXPECT_EQ(both[k].yEnd, one[k].yEnd);
      EXPECT_EQ(both[k].xStart, one[k].xStart);
      EXPECT_EQ(both[k].xEnd, one[k].xEnd);
      EXPECT_EQ(both[k].ClipLo(), one[k].ClipLo());
      EXPECT_EQ(both[k].ClipHi(), one[k].ClipHi());
    }
    for (int row : {-3, 0, 2, 17, 46, 4000}) {
      for (int k = 0; k < 2; ++k) one[k].Edges(t[k], row);
      // Both triangles' edges gathered into lanes: each triangle's start edges, then its end
      // edges, in their order, one alone taken twice; an edge along the rows leaves them to the
      // rows. Set up first with each other's edges: those left in place show.
      TriangleRows laned[2] = {both[0], both[1]};
      for (int k = 0; k < 2; ++k) laned[k].Edges(t[1 - k], row);
      TriangleRows::PairLanes lanes;
      // So many rows that no lane is narrow: the values as 64-bit lanes.
      const bool made = TriangleRows::PairLanesTwoAvx2(laned, t, row, 1 << 30, &lanes);
      bool along = false;
      for (int k = 0; k < 2; ++k)
        for (int e = 0; e < 3; ++e) along = along || one[k].EdgeAt(e, row).side == 0;
      SCOPED_TRACE(testing::Message() << "case " << a << " with " << b << ", row " << row);
      ASSERT_EQ(made, !along);
      if (made) {
        ASSERT_FALSE(lanes.narrow);
      }
      for (int k = 0; k < 2; ++k) {
        if (!made) {
          for (int e = 0; e < 3; ++e) {
            const TriangleRows::Edge x = laned[k].EdgeAt(e, row), y = one[k].EdgeAt(e, row);
            EXPECT_EQ(x.q, y.q);
            EXPECT_EQ(x.r, y.r);
            EXPECT_EQ(x.d, y.d);
            EXPECT_EQ(x.dq, y.dq);
            EXPECT_EQ(x.dr, y.dr);
            EXPECT_EQ(x.side, y.side);
          }
          continue;
        }
        for (int which = 0; which < 2; ++which) {
          std::vector<TriangleRows::Edge> bound;
          for (int e = 0; e < 3; ++e) {
            const TriangleRows::Edge x = one[k].EdgeAt(e, row);
            if ((x.side > 0) == (which == 0)) bound.push_back(x);
          }
          ASSERT_TRUE(bound.size() == 1 || bound.size() == 2);
          if (bound.size() == 1) bound.push_back(bound[0]);
          for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE(testing::Message()
                         << "triangle " << k << ", side " << which << ", lane " << j);
            const int lane = 2 * k + j;
            EXPECT_EQ(lanes.q[which][lane], bound[j].q);
            EXPECT_EQ(lanes.r[which][lane], bound[j].r);
            EXPECT_EQ(lanes.d[which][lane], bound[j].d);
            EXPECT_EQ(lanes.dq[which][lane], bound[j].dq);
            EXPECT_EQ(lanes.dr[which][lane], bound[j].dr);
          }
        }
      }
      if (made) ExpectNarrowLanes(laned, t, row, lanes);
    }
  }
}

TEST(RasterCoverage, RandomTrianglesMatchTheReference) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> coord(-8 * 16, 40 * 16);  // 1/16 grid, partly off-target
  for (int round = 0; round < 200; ++round) {
    Surface s(32, 32, D3DFMT_A8R8G8B8);
    reference::Picture ref(32, 32, 0);
    reference::State rst;
    rst.colorOp = 3;  // SELECTARG2: the diffuse colour
    rst.alphaOp = 3;
    rst.blend = true;
    rst.srcBlend = rst.destBlend = 2;
    TexVertex t[3];
    for (auto& v : t) v = {coord(rng) / 16.0f, coord(rng) / 16.0f, 0, 1, kOne, 0, 0};
    d3d8raster::Draw(CountingState(32, 32), s.target, D3DPT_TRIANGLELIST, 1, t, sizeof(TexVertex),
                     kTexFvf);
    reference::DrawTriangle(&ref, rst, reference::Texture{}, ToReference(t[0]), ToReference(t[1]),
                            ToReference(t[2]));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(Hits(s, x, y), static_cast<int>(ref.At(x, y) & 0xff))
            << "round " << round << " at " << x << "," << y;
  }
}

TEST(RasterCoverage, ListStripAndFanOfOneQuadAgreeAndCullingFollowsWinding) {
  // The quad (2, 2)-(12, 12), clockwise on screen, as each primitive type.
  const TexVertex tl{2, 2, 0, 1, kOne, 0, 0}, tr{12, 2, 0, 1, kOne, 0, 0};
  const TexVertex br{12, 12, 0, 1, kOne, 0, 0}, bl{2, 12, 0, 1, kOne, 0, 0};
  const TexVertex list[6] = {tl, tr, br, tl, br, bl};
  const TexVertex strip[4] = {tl, tr, bl, br};
  const TexVertex fan[4] = {tl, tr, br, bl};
  struct Case {
    D3DPRIMITIVETYPE type;
    const TexVertex* v;
    DWORD cull;
    int expected;
  } cases[] = {
      {D3DPT_TRIANGLELIST, list, D3DCULL_NONE, 100},
      {D3DPT_TRIANGLESTRIP, strip, D3DCULL_NONE, 100},
      {D3DPT_TRIANGLEFAN, fan, D3DCULL_NONE, 100},
      {D3DPT_TRIANGLELIST, list, D3DCULL_CCW, 100},
      {D3DPT_TRIANGLESTRIP, strip, D3DCULL_CCW, 100},
      {D3DPT_TRIANGLEFAN, fan, D3DCULL_CCW, 100},
      {D3DPT_TRIANGLELIST, list, D3DCULL_CW, 0},
      {D3DPT_TRIANGLESTRIP, strip, D3DCULL_CW, 0},
      {D3DPT_TRIANGLEFAN, fan, D3DCULL_CW, 0},
  };
  for (const Case& c : cases) {
    Surface s(16, 16, D3DFMT_A8R8G8B8);
    auto st = CountingState(16, 16);
    st.render[D3DRS_CULLMODE] = c.cull;
    d3d8raster::Draw(st, s.target, c.type, 2, c.v, sizeof(TexVertex), kTexFvf);
    EXPECT_EQ(s.Count(kOne), c.expected) << "type " << c.type << " cull " << c.cull;
    EXPECT_EQ(s.Count(0), 256 - c.expected);
  }
}

TEST(RasterCoverage, ViewportClipsAndHostileCoordinatesAreSafe) {
  Surface s(64, 64, D3DFMT_A8R8G8B8);
  auto st = CountingState(64, 64);
  st.viewport = D3DVIEWPORT8{10, 12, 20, 30, 0.0f, 1.0f};
  TexVertex q[4];
  Quad(q, -1e6f, -1e6f, 1e6f, 1e6f, kOne);  // far beyond any target: clipped before setup
  DrawTexFan(s, st, q, 2);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(Hits(s, x, y), (x >= 10 && x < 30 && y >= 12 && y < 42) ? 1 : 0) << x << "," << y;

  // A viewport reaching past the target is cut to the target.
  Surface w(16, 16, D3DFMT_A8R8G8B8);
  auto wst = CountingState(16, 16);
  wst.viewport = D3DVIEWPORT8{8, 8, 0xFFFFFFF0u, 100, 0.0f, 1.0f};
  Quad(q, -1e5f, -1e5f, 1e5f, 1e5f, kOne);
  DrawTexFan(w, wst, q, 2);
  EXPECT_EQ(w.Count(kOne), 64);
  // Coordinates near the float range give no usable picture, but nothing outside the clip.
  Quad(q, -1e30f, -1e30f, 1e30f, 1e30f, kOne);
  DrawTexFan(w, wst, q, 2);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (x < 8 || y < 8) {
        ASSERT_EQ(Hits(w, x, y), 0) << x << "," << y;
      }

  // Non-finite and degenerate input draws nothing.
  Surface z(16, 16, D3DFMT_A8R8G8B8);
  const TexVertex bad[6] = {{NAN, 0, 0, 1, kOne, 0, 0}, {10, 0, 0, 1, kOne, 0, 0},
                            {10, 10, 0, 1, kOne, 0, 0}, {1, 1, 0, 1, kOne, 0, 0},
                            {5, 5, 0, 1, kOne, 0, 0},   {9, 9, 0, 1, kOne, 0, 0}};
  d3d8raster::Draw(CountingState(16, 16), z.target, D3DPT_TRIANGLELIST, 2, bad, sizeof(TexVertex),
                   kTexFvf);
  EXPECT_EQ(z.Count(0), 256);
  // The slack bytes after each row are never written.
  for (int y = 0; y < 64; ++y)
    for (int i = 64 * 4; i < s.target.pitch; ++i) ASSERT_EQ(s.memory[y * s.target.pitch + i], 0xCD);
}

}  // namespace
}  // namespace raster_test
