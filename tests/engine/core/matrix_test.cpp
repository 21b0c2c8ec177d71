/*
 * Checks VornMatrix against matrices worked out by hand and against its own builders. Expected
 * values are written row by row through FromRows and compared by ExpectMatrixNear, with a
 * tolerance of 0 where the arithmetic must come out exact and a small one where rounding enters.
 * Operations that also exist in an in-place form run both ways on the same input. Points are row
 * vectors multiplied from the left, so translation sits in the fourth row, and the quaternion
 * forms are compared with transposed single-axis rotations.
 */
#include "engine/core/matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/core/vector.h"

namespace {

// The list must hold exactly sixteen values: the loop does not check the length, and f starts
// uninitialised.
VornMatrix FromRows(std::initializer_list<float> values) {
  float f[16];
  int i = 0;
  for (float v : values) f[i++] = v;
  VornMatrix m;
  m.SetFloats(f);
  return m;
}

// Indices run from 1 to 4, as Get expects. A failed element is reported with its position and the
// rest are still compared.
void ExpectMatrixNear(const VornMatrix& actual, const VornMatrix& expected, float tolerance) {
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      EXPECT_NEAR(actual.Get(r, c), expected.Get(r, c), tolerance) << "(" << r << ", " << c << ")";
    }
  }
}

VornMatrix Transposed(const VornMatrix& m) {
  VornMatrix t;
  t.Transpose(m);
  return t;
}

TEST(VornMatrix, ElementsAreOneBasedRowByRowAndAligned) {
  VornMatrix m = FromRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  EXPECT_EQ(m.Get(4, 1), 12.0f);  // the x translation
  EXPECT_EQ(m.Get(1, 4), 3.0f);
  EXPECT_EQ(m.Get(2, 3), 6.0f);
  m.Set(3, 2, -1.0f);
  // Row 3, column 2 lies at (3 - 1) * 4 + (2 - 1) = 9 in the flat array.
  EXPECT_EQ(m.GetPointer()[9], -1.0f);

  D3DMATRIX d;
  m.ToD3DMatrix(&d);
  EXPECT_EQ(d._41, 12.0f);
  EXPECT_EQ(d._32, -1.0f);
  VornMatrix back;
  back.FromD3DMatrix(d);
  ExpectMatrixNear(back, m, 0.0f);

  auto heap = std::make_unique<VornMatrix>(m);
  VornMatrix copy(*heap);
  // Local, heap and copy-constructed matrices must all start on a 16-byte boundary, wherever their
  // storage comes from.
  for (const VornMatrix* p : {&m, heap.get(), &copy}) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p->GetPointer()) % 16, 0u);
  }
  ExpectMatrixNear(copy, m, 0.0f);
}

TEST(VornMatrix, MultiplyAgainstHandComputedProduct) {
  const VornMatrix a = FromRows({1, 2, 0, 0, 0, 1, 3, 0, 4, 0, 1, 0, 1, 2, 3, 1});
  const VornMatrix b = FromRows({2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 3, 0, 5, 6, 7, 1});
  // First row: 1 * (2, 0, 0, 0) + 2 * (1, 1, 0, 0) = (4, 2, 0, 0). The reversed product would
  // start (2, 4, 0, 0), so the operand order is checked too.
  const VornMatrix expected = FromRows({4, 2, 0, 0, 1, 1, 9, 0, 8, 0, 3, 0, 9, 8, 16, 1});
  VornMatrix p;
  p.Multiply(a, b);
  ExpectMatrixNear(p, expected, 0.0f);

  VornMatrix self = a;
  self *= b;
  ExpectMatrixNear(self, expected, 0.0f);
  self = a;
  self.MultiplySelf(self);  // aliasing: a x a
  VornMatrix aa;
  aa.Multiply(a, a);
  ExpectMatrixNear(self, aa, 0.0f);
}

TEST(VornMatrix, InverseAndTransposeAgainstHandComputedValues) {
  // Scale (2, 4, 0.5) then translate (3, -2, 1): the inverse undoes both.
  const VornMatrix m = FromRows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 3, -2, 1, 1});
  // The scales become reciprocals, and the translation is negated and then scaled by them: -3 / 2
  // = -1.5, 2 / 4 = 0.5, -1 / 0.5 = -2.
  const VornMatrix inverse =
      FromRows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -1.5f, 0.5f, -2, 1});
  VornMatrix inv;
  inv.Inverse(m);
  ExpectMatrixNear(inv, inverse, 1e-6f);
  VornMatrix alias = m;
  alias.Inverse();
  ExpectMatrixNear(alias, inverse, 1e-6f);
  alias = m;
  alias.InverseSelf();
  ExpectMatrixNear(alias, inverse, 1e-6f);
  alias.InverseOf(inv);
  ExpectMatrixNear(alias, m, 1e-6f);

  // A singular matrix leaves the target as it was.
  VornMatrix target = m;
  // The second row is twice the first, so the determinant is 0.
  target.Inverse(FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}));
  ExpectMatrixNear(target, m, 0.0f);

  const VornMatrix t = FromRows({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15});
  VornMatrix u = FromRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  VornMatrix v = u;
  u.Transpose();
  ExpectMatrixNear(u, t, 0.0f);
  v.TransposeSelf();
  ExpectMatrixNear(v, t, 0.0f);
  // v already equals t here, so a call that did nothing would fail the comparison.
  v.TransposeOf(t);
  ExpectMatrixNear(v, Transposed(t), 0.0f);
}

TEST(VornMatrix, AddSubtractAndBuilders) {
  const VornMatrix a = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  VornMatrix b;
  b.Identity();
  VornMatrix sum;
  sum.Add(a, b);
  EXPECT_EQ(sum.Get(1, 1), 2.0f);
  EXPECT_EQ(sum.Get(1, 2), 2.0f);
  sum -= b;
  ExpectMatrixNear(sum, a, 0.0f);
  sum += a;
  EXPECT_EQ(sum.Get(4, 4), 32.0f);
  VornMatrix diff;
  diff.Subtract(a, a);
  EXPECT_EQ(diff.Get(3, 2), 0.0f);

  VornMatrix s;
  s.Scaling(2, 3, 4);
  ExpectMatrixNear(s, FromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}), 0.0f);
  VornMatrix t;
  t.Translation(5, 6, 7);
  ExpectMatrixNear(t, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}), 0.0f);

  VornMatrix o;
  // As row vectors, z = 1 maps to -1 + 2 = 1 and z = 3 to -3 + 2 = -1, while x = 0 maps to 1 and y
  // = 0 to -1.
  o.Ortho(640, 480, 1, 3);
  ExpectMatrixNear(
      o, FromRows({2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, -1, 0, 1, -1, 2, 1}), 1e-7f);
  VornMatrix p;
  // Depth runs from 1 to 11: 11 / (11 - 1) = 1.1 and -1 * 1.1 = -1.1, so z = 1 gives 0 and z = 11
  // gives 11, which is 1 after dividing by w = z. The last argument multiplies the x scale only.
  p.PerspectiveFov(1.5707964f, 1.0f, 11.0f, 0.75f);  // cot(45 degrees) = 1
  ExpectMatrixNear(p, FromRows({0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}), 1e-6f);
}

// A quarter turn takes each input axis onto the next one: x to y, y to z, z to x. A transposed
// matrix would give the negated axis instead.
TEST(VornMatrix, RotationsUseTheRowVectorConvention) {
  struct Case {
    const char* what;
    void (VornMatrix::*build)(VornAngle);
    VornVector in, out;
  };
  // clang-format off
  const Case cases[] = {
      {"z", &VornMatrix::RotationZ, {1, 0, 0}, {0, 1, 0}},
      {"x", &VornMatrix::RotationX, {0, 1, 0}, {0, 0, 1}},
      {"y", &VornMatrix::RotationY, {0, 0, 1}, {1, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VornMatrix m;
    (m.*c.build)(16384);
    VornVector v;
    v.TransformCoord(c.in, m);
    EXPECT_NEAR(v.x, c.out.x, 1e-6f);
    EXPECT_NEAR(v.y, c.out.y, 1e-6f);
    EXPECT_NEAR(v.z, c.out.z, 1e-6f);
  }

  // The axis form turns the other way round: m12 = -sin where RotationZ has +sin.
  VornMatrix z;
  z.RotationZ(3000);
  VornMatrix axis;
  axis.RotationAxis(3000, VornVector(0, 0, 5));  // the axis is normalised first
  EXPECT_FLOAT_EQ(z.Get(1, 2), VornMath::Sin(3000));
  EXPECT_FLOAT_EQ(axis.Get(1, 2), -VornMath::Sin(3000));
  ExpectMatrixNear(axis, Transposed(z), 1e-6f);
}

TEST(VornMatrix, YawPitchRollAndQuaternionsAreTransposedRotations) {
  // One angle at a time: angle 1 turns about x, 2 about y, 3 about z, each as the transpose of
  // the single-axis builder (the quaternion form's own orientation).
  const VornAngle a = 10000;
  VornMatrix ypr;
  VornMatrix single;
  ypr.RotationYawPitchRoll(a, 0, 0);
  single.RotationX(a);
  ExpectMatrixNear(ypr, Transposed(single), 1e-4f);
  ypr.RotationYawPitchRoll(0, a, 0);
  single.RotationY(a);
  ExpectMatrixNear(ypr, Transposed(single), 1e-4f);
  ypr.RotationYawPitchRoll(0, 0, a);
  single.RotationZ(a);
  ExpectMatrixNear(ypr, Transposed(single), 1e-4f);

  // Halving truncates: an odd angle reads the table at (angle / 2).
  VornMatrix odd;
  // 3 / 2 and 2 / 2 are both 1, so the two matrices must match exactly.
  odd.RotationYawPitchRoll(0, 0, 3);
  VornMatrix even;
  even.RotationYawPitchRoll(0, 0, 2);
  ExpectMatrixNear(odd, even, 0.0f);

  // The scalar part comes last, so (0, 0, 0, 1) is no rotation.
  const float q[4] = {0, 0, 0, 1};
  VornMatrix id;
  id.FromQuaternion(q);
  VornMatrix identity;
  identity.Identity();
  ExpectMatrixNear(id, identity, 0.0f);
  // Half a turn about x: (0, 1, 0) goes to (0, -1, 0) and (0, 0, 1) to (0, 0, -1).
  VornMatrix half;
  half.FromQuaternion(1, 0, 0, 0);
  ExpectMatrixNear(half, FromRows({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), 0.0f);
}

TEST(VornMatrix, RotationBetweenTurnsOneDirectionOntoAnother) {
  VornMatrix m;
  // The first direction is turned onto the second; the transpose would send (1, 0, 0) to (0, -1,
  // 0).
  m.RotationBetween(VornVector(1, 0, 0), VornVector(0, 1, 0));
  VornVector v;
  v.TransformNormal(VornVector(1, 0, 0), m);
  EXPECT_NEAR(v.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.y, 1.0f, 1e-6f);
  EXPECT_NEAR(v.z, 0.0f, 1e-6f);

  // Equal directions: the cosine can round past 1; the result is the identity, not NaN.
  m.RotationBetween(VornVector(0.3f, 0.7f, 0.1f), VornVector(0.3f, 0.7f, 0.1f));
  VornMatrix identity;
  identity.Identity();
  ExpectMatrixNear(m, identity, 1e-6f);
}

TEST(VornMatrix, RemoveScaleNormalisesTheColumnsOnly) {
  VornMatrix rotation;
  rotation.RotationZ(5000);
  VornMatrix scale;
  scale.Scaling(3, 0.5f, 7);
  VornMatrix scaled;
  // Scaling on the right multiplies the columns by 3, 0.5 and 7, so dividing each column by its
  // length gives the rotation back. Normalising rows would not.
  scaled.Multiply(rotation, scale);
  scaled.Set(4, 1, 9.0f);

  // The fourth row and column hold marker values, which show that only the upper 3 x 3 part is
  // written and that the 9 in scaled is not copied over.
  VornMatrix target = FromRows({0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 13, 14, 15, 16, 17});
  target.RemoveScale(scaled);
  for (int c = 1; c <= 3; ++c) {
    for (int r = 1; r <= 3; ++r) {
      EXPECT_NEAR(target.Get(r, c), rotation.Get(r, c), 1e-6f) << r << ", " << c;
    }
  }
  EXPECT_EQ(target.Get(1, 4), 11.0f);
  EXPECT_EQ(target.Get(4, 1), 14.0f);
  // In place, the matrix keeps its own translation of 9.
  scaled.RemoveScaleSelf();
  EXPECT_EQ(scaled.Get(4, 1), 9.0f);
  EXPECT_NEAR(scaled.Get(1, 1), rotation.Get(1, 1), 1e-6f);
}

}  // namespace
