/*
 * Checks the D3DX matrix, vector, plane and box-probe functions against values worked out by hand
 * or built from sines and cosines. Matrices are written as sixteen floats in row order and points
 * are row vectors, so a translation sits in _41 to _43 and the left factor of a product is applied
 * first. Several tests pass one object as both input and output, because the functions must read
 * their operands before they overwrite them. Failing or degenerate input is covered as well: a
 * singular matrix, a zero vector, a line parallel to a plane.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx8.h"

namespace {

// Needs exactly sixteen values, row after row: the copy does not check the count, and f starts
// uninitialised.
D3DXMATRIX Rows(std::initializer_list<float> values) {
  float f[16];
  int i = 0;
  for (float v : values) f[i++] = v;
  return D3DXMATRIX(f);
}

// A tolerance of 0 demands equal elements, which suits products of small whole numbers. A failure
// prints the row and column.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(a(r, c), b(r, c), tolerance) << r << ", " << c;
    }
  }
}

void ExpectVectorNear(const D3DXVECTOR3& v, float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

D3DXMATRIX Identity() { return Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }

TEST(D3DXMath, MultiplyAndTransposeAllowAliasing) {
  D3DXMATRIX a = Rows({1, 2, 0, 0, 0, 1, 3, 0, 4, 0, 1, 0, 1, 2, 3, 1});
  const D3DXMATRIX b = Rows({2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 3, 0, 5, 6, 7, 1});
  D3DXMATRIX p;
  EXPECT_EQ(D3DXMatrixMultiply(&p, &a, &b), &p);
  // First row by hand: 1 * (2, 0, 0, 0) + 2 * (1, 1, 0, 0) = (4, 2, 0, 0).
  ExpectMatrixNear(p, Rows({4, 2, 0, 0, 1, 1, 9, 0, 8, 0, 3, 0, 9, 8, 16, 1}), 0.0f);
  D3DXMatrixMultiply(&a, &a, &b);  // out aliases the left operand
  ExpectMatrixNear(a, p, 0.0f);

  // In place again: the 9 at _41 must change places with the 0 at _14. Writing one before reading
  // the other would leave both equal.
  D3DXMatrixTranspose(&a, &a);
  EXPECT_EQ(a._14, 9.0f);
  EXPECT_EQ(a._41, 0.0f);
  EXPECT_EQ(a._23, 0.0f);
  EXPECT_EQ(a._32, 9.0f);
}

TEST(D3DXMath, InverseOfGeneralAndSingularMatrices) {
  const D3DXMATRIX m = Rows({2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 0, 5, -2, 7, 1});
  D3DXMATRIX inv;
  float det = 0.0f;
  ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
  EXPECT_FLOAT_EQ(det, 18.0f);  // 2 (12 - 1) - 1 (4 - 0)
  D3DXMATRIX product;
  // The product is checked in both orders, with a tolerance because the division by 18 rounds.
  D3DXMatrixMultiply(&product, &m, &inv);
  ExpectMatrixNear(product, Identity(), 1e-5f);
  D3DXMatrixMultiply(&product, &inv, &m);
  ExpectMatrixNear(product, Identity(), 1e-5f);
  // The cofactors behind these: (3 * 4 - 1 * 1) / 18 and -(1 * 4 - 1 * 0) / 18.
  EXPECT_NEAR(inv._11, 11.0f / 18.0f, 1e-6f);
  EXPECT_NEAR(inv._12, -4.0f / 18.0f, 1e-6f);

  // The second row is twice the first, so the determinant is 0. The call must return null, accept
  // a null determinant pointer and leave the output as it was.
  const D3DXMATRIX singular = Rows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
  D3DXMATRIX untouched = Identity();
  EXPECT_EQ(D3DXMatrixInverse(&untouched, nullptr, &singular), nullptr);
  ExpectMatrixNear(untouched, Identity(), 0.0f);
}

TEST(D3DXMath, YawPitchRollIsRollThenPitchThenYaw) {
  const float yaw = 0.3f, pitch = -0.7f, roll = 1.1f;
  const D3DXMATRIX rz = Rows({std::cos(roll), std::sin(roll), 0, 0, -std::sin(roll), std::cos(roll),
                              0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const D3DXMATRIX rx = Rows({1, 0, 0, 0, 0, std::cos(pitch), std::sin(pitch), 0, 0,
                              -std::sin(pitch), std::cos(pitch), 0, 0, 0, 0, 1});
  const D3DXMATRIX ry = Rows({std::cos(yaw), 0, -std::sin(yaw), 0, 0, 1, 0, 0, std::sin(yaw), 0,
                              std::cos(yaw), 0, 0, 0, 0, 1});
  D3DXMATRIX expected;
  D3DXMatrixMultiply(&expected, &rz, &rx);
  // Uses the output as left operand, which the aliasing test above covers.
  D3DXMatrixMultiply(&expected, &expected, &ry);
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  ExpectMatrixNear(m, expected, 1e-6f);
}

TEST(D3DXMath, VectorTransformAndNormalise) {
  D3DXMATRIX m = Identity();
  m._41 = 1;
  m._42 = 2;
  m._43 = 3;
  m._44 = 2;  // w = 2: the result is divided by it
  D3DXVECTOR3 v(4, 6, 8);
  EXPECT_EQ(D3DXVec3TransformCoord(&v, &v, &m), &v);
  // By hand: (4 + 1) / 2, (6 + 2) / 2, (8 + 3) / 2.
  ExpectVectorNear(v, 2.5f, 4, 5.5f);

  D3DXVECTOR3 n(3, 0, 4);
  D3DXVec3Normalize(&n, &n);
  ExpectVectorNear(n, 0.6f, 0, 0.8f);
  D3DXVECTOR3 zero(0, 0, 0);
  // A zero vector must give zeros, not NaN from 0 / 0. The output still holds the previous result,
  // so the zeros must have been written.
  D3DXVec3Normalize(&n, &zero);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
}

TEST(D3DXMath, PlanesFromPointsAndLineIntersections) {
  // Counter-clockwise seen from +z in a right-handed view: (p2 - p1) x (p3 - p1) points +z.
  const D3DXVECTOR3 p1(0, 0, 5), p2(1, 0, 5), p3(0, 1, 5);
  D3DXPLANE plane;
  EXPECT_EQ(D3DXPlaneFromPoints(&plane, &p1, &p2, &p3), &plane);
  EXPECT_FLOAT_EQ(plane.a, 0);
  EXPECT_FLOAT_EQ(plane.b, 0);
  EXPECT_FLOAT_EQ(plane.c, 1);
  EXPECT_FLOAT_EQ(plane.d, -5);

  struct Case {
    const char* what;
    D3DXVECTOR3 v1, v2;
    bool hits;
    // Expected point, compared only when hits is true.
    float x, y, z;
  };
  // clang-format off
  const Case cases[] = {
      {"crossing segment", {1, 2, 0}, {1, 2, 10}, true, 1, 2, 5},
      {"slanted", {0, 0, 0}, {2, 4, 10}, true, 1, 2, 5},
      {"beyond the segment (a line)", {3, 3, 0}, {3, 3, 1}, true, 3, 3, 5},
      {"parallel", {0, 0, 0}, {1, 1, 0}, false, 0, 0, 0},
      {"inside the plane", {0, 0, 5}, {1, 0, 5}, false, 0, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The -9 shows that a miss leaves the output alone.
    D3DXVECTOR3 out(-9, -9, -9);
    // Both points define an endless line: from z = 0 to z = 1 the plane at z = 5 is met at five
    // times the segment's length, and that still counts.
    D3DXVECTOR3* r = D3DXPlaneIntersectLine(&out, &plane, &c.v1, &c.v2);
    if (c.hits) {
      ASSERT_EQ(r, &out);
      ExpectVectorNear(out, c.x, c.y, c.z);
    } else {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(out.x, -9.0f);
    }
  }

  // A tilted plane: x + y = 2 through three points; normal (1, 1, 0) / sqrt 2.
  const D3DXVECTOR3 q1(2, 0, 0), q2(0, 2, 0), q3(2, 0, 1);
  D3DXPlaneFromPoints(&plane, &q1, &q2, &q3);
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(plane.a, h, 1e-6f);
  EXPECT_NEAR(plane.b, h, 1e-6f);
  EXPECT_NEAR(plane.c, 0, 1e-6f);
  // d is minus the normal's dot product with a point of the plane: for (2, 0, 0) that is -2h.
  EXPECT_NEAR(plane.d, -2 * h, 1e-6f);
}

TEST(D3DXMath, BoxBoundProbe) {
  const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1);
  struct Case {
    const char* what;
    D3DXVECTOR3 pos, dir;
    BOOL hit;
  };
  // clang-format off
  const Case cases[] = {
      {"straight in", {0, 0, -5}, {0, 0, 1}, TRUE},
      {"pointing away", {0, 0, -5}, {0, 0, -1}, FALSE},
      {"starting inside", {0.5f, 0, 0}, {0, 1, 0}, TRUE},
      {"missing to the side", {3, 0, -5}, {0, 0, 1}, FALSE},
      {"diagonal through a corner region", {-5, -5, -5}, {1, 1, 1}, TRUE},
      {"diagonal passing by", {-5, -3, 0}, {1, -1, 0}, FALSE},
      {"parallel outside a slab", {0, 2, -5}, {0, 0, 1}, FALSE},
      {"grazing a face", {1, 0, -5}, {0, 0, 1}, TRUE},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The probe follows a ray, so a box behind the start is missed. In "diagonal passing by", x is
    // within the box for t from 4 to 6 but y only for t from -4 to -2, and the two never overlap.
    EXPECT_EQ(D3DXBoxBoundProbe(&lo, &hi, &c.pos, &c.dir), c.hit) << c.what;
  }
}

}  // namespace
