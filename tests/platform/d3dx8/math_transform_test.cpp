// D3DX rotations, projections, reflection, quaternion interpolation and plane normalisation.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx8math.h"

namespace {

D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z) {
  const D3DXVECTOR3 v(x, y, z);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(D3DXMathTransform, RotationsTurnLeftHanded) {
  const float quarter = static_cast<float>(M_PI / 2);
  D3DXMATRIX m;
  ExpectNear(Apply(*D3DXMatrixRotationY(&m, quarter), 1, 0, 0), 0, 0, -1);
  ExpectNear(Apply(*D3DXMatrixRotationX(&m, quarter), 0, 1, 0), 0, 0, 1);
  // The quaternion of a quarter turn about y gives the same matrix as RotationY.
  const float s = std::sin(quarter / 2), c = std::cos(quarter / 2);
  const D3DXQUATERNION q(0, s, 0, c);
  ExpectNear(Apply(*D3DXMatrixRotationQuaternion(&m, &q), 1, 0, 0), 0, 0, -1);
}

TEST(D3DXMathTransform, ProjectionsAndReflection) {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, static_cast<float>(M_PI / 2), 2.0f, 1.0f, 11.0f);
  EXPECT_NEAR(m._11, 0.5f, 1e-6f);
  EXPECT_NEAR(m._22, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m._33, 1.1f);
  EXPECT_FLOAT_EQ(m._43, -1.1f);
  EXPECT_EQ(m._34, 1.0f);
  EXPECT_EQ(m._44, 0.0f);
  ExpectNear(Apply(m, 0, 0, 1), 0, 0, 0);   // near plane at depth 0
  ExpectNear(Apply(m, 0, 0, 11), 0, 0, 1);  // far plane at depth 1
  D3DXMatrixOrthoLH(&m, 4, 2, 1, 5);
  ExpectNear(Apply(m, 2, 1, 5), 1, 1, 1);
  ExpectNear(Apply(m, -2, -1, 1), -1, -1, 0);
  // Reflection in the plane y = 1 (given unnormalised as 0 x + 2 y + 0 z - 2 = 0).
  const D3DXPLANE plane(0, 2, 0, -2);
  ExpectNear(Apply(*D3DXMatrixReflect(&m, &plane), 3, 0, 4), 3, 2, 4);
}

TEST(D3DXMathTransform, SlerpTakesTheShorterArcAndPlanesNormalise) {
  const float h = std::sqrt(0.5f);
  const D3DXQUATERNION identity(0, 0, 0, 1), quarter(0, h, 0, h), negated(0, -h, 0, -h);
  D3DXQUATERNION a, b;
  D3DXQuaternionSlerp(&a, &identity, &quarter, 0.5f);
  D3DXQuaternionSlerp(&b, &identity, &negated, 0.5f);  // the same rotation: the same halfway
  const float s = std::sin(static_cast<float>(M_PI / 8)),
              c = std::cos(static_cast<float>(M_PI / 8));
  EXPECT_NEAR(a.y, s, 1e-6f);
  EXPECT_NEAR(a.w, c, 1e-6f);
  EXPECT_NEAR(b.y, s, 1e-6f);
  EXPECT_NEAR(b.w, c, 1e-6f);

  D3DXPLANE p(0, 3, 4, 10);
  D3DXPlaneNormalize(&p, &p);
  EXPECT_FLOAT_EQ(p.b, 0.6f);
  EXPECT_FLOAT_EQ(p.c, 0.8f);
  EXPECT_FLOAT_EQ(p.d, 2.0f);
  D3DXPLANE zero(0, 0, 0, 1);
  D3DXPlaneNormalize(&zero, &zero);
  EXPECT_EQ(zero.d, 0.0f);
}

}  // namespace
