/*
 * Builds, combines and converts 4 x 4 float matrices held as 16 floats, row after row. Transpose,
 * inverse and product are left to D3DX: the operands are copied into D3DXMATRIX locals, the result
 * goes into another local and is copied back last, so an operand may be the destination itself.
 * The scaling, translation and rotation builders share one helper that sets the upper 3 x 3 and
 * fills the rest from the identity, while the two projections clear the matrix first. RemoveScale
 * rewrites nine elements only, so its destination must already be set.
 */
#include "engine/core/matrix.h"

#include <cmath>
#include <cstring>

#include "engine/core/vector.h"
#include "platform/d3dx8math.h"

namespace {

// D3DXMATRIX is a plain 16-float layout like ours; copies go through it so that the D3DX
// functions never see our (aligned, possibly differently placed) storage.
D3DXMATRIX ToD3DX(const VornMatrix& m) {
  D3DXMATRIX out;
  std::memcpy(&out, m.GetPointer(), sizeof(float) * 16);
  return out;
}

void FromD3DX(VornMatrix* m, const D3DXMATRIX& in) {
  std::memcpy(m->GetPointer(), &in, sizeof(float) * 16);
}

// The upper 3 x 3 of an identity with the given elements; row and column 4 of the identity.
void SetRotation3x3(float* e, float m11, float m12, float m13, float m21, float m22, float m23,
                    float m31, float m32, float m33) {
  e[0] = m11;
  e[1] = m12;
  e[2] = m13;
  e[3] = 0.0f;
  e[4] = m21;
  e[5] = m22;
  e[6] = m23;
  e[7] = 0.0f;
  e[8] = m31;
  e[9] = m32;
  e[10] = m33;
  e[11] = 0.0f;
  e[12] = 0.0f;
  e[13] = 0.0f;
  e[14] = 0.0f;
  e[15] = 1.0f;
}

}  // namespace

VornMatrix::VornMatrix(const VornMatrix& m) { std::memcpy(m_, m.m_, sizeof(m_)); }

VornMatrix& VornMatrix::operator=(const VornMatrix& m) {
  // Copying a matrix onto itself would hand memcpy overlapping ranges, which it does not allow.
  if (this != &m) {
    std::memcpy(m_, m.m_, sizeof(m_));
  }
  return *this;
}

void VornMatrix::ToD3DMatrix(D3DMATRIX* out) const { std::memcpy(out, m_, sizeof(m_)); }

void VornMatrix::FromD3DMatrix(const D3DMATRIX& in) { std::memcpy(m_, &in, sizeof(m_)); }

void VornMatrix::Identity() {
  SetRotation3x3(m_, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void VornMatrix::Transpose(const VornMatrix& m) {
  const D3DXMATRIX in = ToD3DX(m);
  D3DXMATRIX out;
  D3DXMatrixTranspose(&out, &in);
  FromD3DX(this, out);
}

void VornMatrix::TransposeSelf() { Transpose(VornMatrix(*this)); }

void VornMatrix::Inverse(const VornMatrix& m) {
  const D3DXMATRIX in = ToD3DX(m);
  D3DXMATRIX out;
  // D3DXMatrixInverse returns null for a matrix without an inverse; out then holds nothing usable,
  // so it is not copied back.
  if (D3DXMatrixInverse(&out, nullptr, &in) != nullptr) {
    FromD3DX(this, out);
  }
}

void VornMatrix::InverseSelf() { Inverse(VornMatrix(*this)); }

// With row vectors, a acts on a point first and b second.
void VornMatrix::Multiply(const VornMatrix& a, const VornMatrix& b) {
  const D3DXMATRIX da = ToD3DX(a);
  const D3DXMATRIX db = ToD3DX(b);
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, &da, &db);
  FromD3DX(this, out);
}

// Appends m after the transformation already held. m may be this matrix too, because Multiply
// copies both operands before it writes.
void VornMatrix::MultiplySelf(const VornMatrix& m) { Multiply(VornMatrix(*this), m); }

VornMatrix& VornMatrix::operator*=(const VornMatrix& m) {
  MultiplySelf(m);
  return *this;
}

// Each element depends only on the same element of a and b, so this may be either operand;
// operator+= and operator-= rely on that.
void VornMatrix::Add(const VornMatrix& a, const VornMatrix& b) {
  for (int i = 0; i < 16; ++i) {
    m_[i] = a.m_[i] + b.m_[i];
  }
}

void VornMatrix::Subtract(const VornMatrix& a, const VornMatrix& b) {
  for (int i = 0; i < 16; ++i) {
    m_[i] = a.m_[i] - b.m_[i];
  }
}

VornMatrix& VornMatrix::operator+=(const VornMatrix& m) {
  Add(*this, m);
  return *this;
}

VornMatrix& VornMatrix::operator-=(const VornMatrix& m) {
  Subtract(*this, m);
  return *this;
}

// Reads 16 floats row by row, so values[12] to values[14] become the translation.
void VornMatrix::SetFloats(const float* values) { std::memcpy(m_, values, sizeof(m_)); }

void VornMatrix::RemoveScale(const VornMatrix& m) {
  const VornMatrix src(m);
  for (int column = 0; column < 3; ++column) {
    // The elements of a column lie four floats apart: column 0 is floats 0, 4 and 8.
    VornVector axis(src.m_[column], src.m_[4 + column], src.m_[8 + column]);
    axis.NormalizeSelf();
    m_[column] = axis.x;
    m_[4 + column] = axis.y;
    m_[8 + column] = axis.z;
  }
}

void VornMatrix::RemoveScaleSelf() { RemoveScale(*this); }

void VornMatrix::Scaling(float sx, float sy, float sz) {
  SetRotation3x3(m_, sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, sz);
}

void VornMatrix::Translation(float x, float y, float z) {
  // Identity rewrites row 4 as well, so it has to come before the offsets are stored.
  Identity();
  m_[12] = x;
  m_[13] = y;
  m_[14] = z;
}

void VornMatrix::RotationX(VornAngle angle) {
  const float s = VornMath::Sin(angle);
  const float c = VornMath::Cos(angle);
  // Row 2 is the image of the y axis: (0, c, s), so a positive angle turns y towards z.
  SetRotation3x3(m_, 1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
}

void VornMatrix::RotationY(VornAngle angle) {
  const float s = VornMath::Sin(angle);
  const float c = VornMath::Cos(angle);
  // Row 3 is the image of the z axis: (s, 0, c), so a positive angle turns z towards x.
  SetRotation3x3(m_, c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
}

void VornMatrix::RotationZ(VornAngle angle) {
  const float s = VornMath::Sin(angle);
  const float c = VornMath::Cos(angle);
  SetRotation3x3(m_, c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

void VornMatrix::RotationAxis(VornAngle angle, const VornVector& axis) {
  VornVector n;
  n.Normalize(axis);
  const float x = n.x;
  const float y = n.y;
  const float z = n.z;
  const float c = VornMath::Cos(angle);
  const float s = VornMath::Sin(angle);
  const float t = 1.0f - c;
  // For the axis (0, 0, 1), row 1 becomes (c, -s, 0): the same angle given to RotationZ turns the
  // opposite way.
  SetRotation3x3(m_, x * x * t + c, x * y * t - z * s, x * z * t + y * s,  //
                 x * y * t + z * s, y * y * t + c, y * z * t - x * s,      //
                 x * z * t - y * s, y * z * t + x * s, z * z * t + c);
}

void VornMatrix::RotationBetween(const VornVector& a, const VornVector& b) {
  VornVector axis;
  axis.Cross(a, b);
  const float x = axis.x;
  const float y = axis.y;
  const float z = axis.z;
  // Dividing by both lengths makes this the cosine for vectors of other than unit length; neither
  // may be zero.
  const float c = a.Dot(b) / (a.Length() * b.Length());
  // Rounding can carry |c| a hair past 1; the sine is then 0, not NaN.
  const float sq = 1.0f - c * c;
  const float s = sq > 0.0f ? std::sqrt(sq) : 0.0f;
  const float t = 1.0f - c;
  // The sine terms have the opposite signs to those in RotationAxis. With axis (0, 0, 1), c = 0
  // and s = 1, row 1 is (0, 1, 0), so x is carried to y.
  SetRotation3x3(m_, x * x * t + c, x * y * t + z * s, x * z * t - y * s,  //
                 x * y * t - z * s, y * y * t + c, y * z * t + x * s,      //
                 x * z * t + y * s, y * z * t - x * s, z * z * t + c);
}

void VornMatrix::RotationYawPitchRoll(int32_t angle1, int32_t angle2, int32_t angle3) {
  const VornAngle h1 = static_cast<VornAngle>(angle1 / 2);
  const VornAngle h2 = static_cast<VornAngle>(angle2 / 2);
  const VornAngle h3 = static_cast<VornAngle>(angle3 / 2);
  const float s1 = VornMath::Sin(h1);
  const float c1 = VornMath::Cos(h1);
  const float s2 = VornMath::Sin(h2);
  const float c2 = VornMath::Cos(h2);
  const float s3 = VornMath::Sin(h3);
  const float c3 = VornMath::Cos(h3);
  // The quaternion needs half angles. With the other two angles at zero, angle1 leaves only qx =
  // s1 and qw = c1, a turn about x; likewise angle2 turns about y and angle3 about z.
  const float qx = c3 * c2 * s1 - s3 * s2 * c1;
  const float qy = c3 * s2 * c1 + s3 * c2 * s1;
  const float qz = s3 * c2 * c1 - c3 * s2 * s1;
  const float qw = c3 * c2 * c1 + s3 * s2 * s1;
  FromQuaternion(qx, qy, qz, qw);
}

// The quaternion must have unit length, since nothing here divides by its norm. The signs match
// RotationAxis: z = s and w = c of a half angle give m12 = -2sc, minus the sine of the full angle.
void VornMatrix::FromQuaternion(float x, float y, float z, float w) {
  SetRotation3x3(m_, 1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w),
                 2.0f * (x * z + y * w),  //
                 2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z),
                 2.0f * (y * z - x * w),  //
                 2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y));
}

void VornMatrix::PerspectiveFov(float fovY, float zNear, float zFar, float factor) {
  const float cot = 1.0f / std::tan(fovY / 2.0f);
  std::memset(m_, 0, sizeof(m_));
  m_[0] = cot * factor;
  m_[5] = cot;
  // Depth zNear ends at 0 and zFar at 1 after the division by w. With zNear = 1 and zFar = 101
  // this is 1.01 and m_[14] is -1.01, so z = 101 gives 102.01 - 1.01 = 101, over w = 101. The two
  // distances must differ.
  m_[10] = zFar / (zFar - zNear);
  // Copies the view-space z into w, which is what makes distant points shrink.
  m_[11] = 1.0f;
  m_[14] = -zNear * m_[10];
}

void VornMatrix::Ortho(float width, float height, float zNear, float zFar) {
  std::memset(m_, 0, sizeof(m_));
  m_[0] = 2.0f / width;
  m_[5] = 2.0f / height;
  m_[10] = -2.0f / (zFar - zNear);
  m_[12] = 1.0f;
  m_[13] = -1.0f;
  m_[14] = (zNear + zFar) / (zFar - zNear);
  m_[15] = 1.0f;
}
