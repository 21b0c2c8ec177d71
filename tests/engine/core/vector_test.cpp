/*
 * Checks vector arithmetic against results worked out by hand: rotations, lengths, products,
 * matrix transforms and operators. In-place forms are run beside forms that take a separate input,
 * and the two must agree. Angles are integers in which 16384 is a quarter turn. Matrix cells are
 * set by row and column counted from 1, with the translation in row 4.
 */
#include "engine/core/vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/matrix.h"

namespace {

void ExpectVectorNear(const VornVector& v, float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(VornVector, RotationsAtAQuarterTurn) {
  struct Case {
    const char* what;
    // The member pointer lets one loop run the three in-place rotations. A positive quarter turn
    // takes x to y about z, y to z about x, and z to x about y.
    void (VornVector::*rotate)(VornAngle);
    VornVector in;
    float x, y, z;
  };
  // clang-format off
  const Case cases[] = {
      {"z", &VornVector::RotateZ, {1, 0, 0}, 0, 1, 0},
      {"x", &VornVector::RotateX, {0, 1, 0}, 0, 0, 1},
      {"y", &VornVector::RotateY, {1, 0, 0}, 0, 0, -1},
      {"y of z", &VornVector::RotateY, {0, 0, 1}, 1, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VornVector v = c.in;
    (v.*c.rotate)(16384);
    ExpectVectorNear(v, c.x, c.y, c.z);
  }

  // The matrix-based forms: the axis form turns the other way round from RotateZ.
  VornVector v(1, 0, 0);
  v.RotateAxis(16384, VornVector(0, 0, 1));
  ExpectVectorNear(v, 0, -1, 0);
  v.Set(0, 1, 0);
  v.RotateYawPitchRoll(32768, 0, 0);  // half a turn about x
  // The half turn through a matrix gets a tolerance of 1e-4 in place of the default 1e-6.
  ExpectVectorNear(v, 0, -1, 0, 1e-4f);
}

TEST(VornVector, LengthsProductsAndNormalisation) {
  const VornVector a(3, 4, 12);
  // 9 + 16 + 144 = 169, whose root is 13, and the dot product is 3 - 4 + 24 = 23. Floats hold
  // these values exactly, so equality is tested without a tolerance.
  EXPECT_EQ(a.LengthSq(), 169.0f);
  EXPECT_EQ(a.Length(), 13.0f);
  EXPECT_EQ(a.Dot(VornVector(1, -1, 2)), 23.0f);

  VornVector n;
  n.Normalize(a);
  ExpectVectorNear(n, 3.0f / 13, 4.0f / 13, 12.0f / 13);
  // A zero vector normalises to zero, never NaN.
  n.Normalize(VornVector(0, 0, 0));
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
  VornVector zero;
  zero.NormalizeSelf();
  EXPECT_FALSE(std::isnan(zero.x));

  VornVector c;
  c.Cross(VornVector(1, 0, 0), VornVector(0, 1, 0));
  ExpectVectorNear(c, 0, 0, 1);
  // 3 * 7 - 4 * 6 = -3, 4 * 5 - 2 * 7 = 6 and 2 * 6 - 3 * 5 = -3; swapped operands would flip the
  // signs.
  c.Cross(VornVector(2, 3, 4), VornVector(5, 6, 7));
  ExpectVectorNear(c, -3, 6, -3);
  VornVector self(2, 3, 4);
  self.CrossSelf(VornVector(5, 6, 7));
  ExpectVectorNear(self, -3, 6, -3);

  VornVector r;
  r.Reflect(VornVector(1, -1, 0), VornVector(0, 1, 0));
  ExpectVectorNear(r, 1, 1, 0);
  VornVector normal(0, 1, 0);
  // The object is the normal and the argument the incoming vector; the result replaces the normal.
  // The dot product is -1, so (1, -1, 0) + 2 * (0, 1, 0) = (1, 1, 0).
  normal.ReflectSelf(VornVector(1, -1, 0));
  ExpectVectorNear(normal, 1, 1, 0);
}

TEST(VornVector, TransformsByAMatrix) {
  VornMatrix m;
  m.RotationZ(16384);
  m.Set(4, 1, 10);
  m.Set(4, 2, 20);
  m.Set(4, 3, 30);
  const VornVector p(1, 0, 0);

  VornVector v;
  // The rotation takes (1, 0, 0) to (0, 1, 0), and row 4 then adds (10, 20, 30), giving (10, 21,
  // 30).
  v.TransformCoord(p, m);
  ExpectVectorNear(v, 10, 21, 30);
  v.TransformNormal(p, m);  // no translation
  ExpectVectorNear(v, 0, 1, 0);
  ExpectVectorNear(p * m, 10, 21, 30);
  v = p;
  v *= m;
  ExpectVectorNear(v, 10, 21, 30);
  v = p;
  v.TransformCoordBy(m);
  ExpectVectorNear(v, 10, 21, 30);
  v = p;
  v.TransformNormalBy(m);
  ExpectVectorNear(v, 0, 1, 0);

  // The projected form divides by w = (v, 1) . column 4.
  VornMatrix proj;
  proj.Identity();
  proj.Set(3, 4, 1.0f);  // w = z + 1
  proj.Set(4, 4, 1.0f);
  // Here w = 1 + 1 = 2, so (4, 6, 1) becomes (2, 3, 0.5). With z = 3 below, w = 4 gives (1, 1.5,
  // 0.75).
  v.TransformProjected(VornVector(4, 6, 1), proj);
  ExpectVectorNear(v, 2, 3, 0.5f);
  v.Set(4, 6, 3);
  v.TransformProjectedSelf(proj);
  ExpectVectorNear(v, 1, 1.5f, 0.75f);
}

TEST(VornVector, OperatorsReturnTheirOwnResults) {
  const VornVector a(1, 2, 3);
  const VornVector b(10, 20, 30);
  const VornVector c(100, 200, 300);
  // Two sums in one expression stay distinct.
  const float both = (a + b).x * 1000 + (a + c).x;
  // The sums have x = 11 and x = 101. If both operators returned the same storage, the two terms
  // would use one x and the total would differ from 11101.
  EXPECT_EQ(both, 11 * 1000 + 101);
  const VornVector d = (c - a) - (b - a);
  ExpectVectorNear(d, 90, 180, 270);

  VornVector e = a;
  e += b;
  ExpectVectorNear(e, 11, 22, 33);
  e -= a;
  ExpectVectorNear(e, 10, 20, 30);
  e.Scale(2, 3, 4);
  ExpectVectorNear(e, 20, 60, 120);
  e.Offset(1, 1, 1);
  ExpectVectorNear(e, 21, 61, 121);
  VornVector f;
  f.Copy(e);
  ExpectVectorNear(f, 21, 61, 121);
}

}  // namespace
