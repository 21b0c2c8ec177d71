/*
 * Does the arithmetic of the three-float vector: lengths, products, reflection, matrix transforms,
 * axis rotations and the operators. The named operations write their result into the object
 * itself, and the Self forms hand their own value to the matching two-operand form. Those forms
 * finish reading their source before Set stores anything, so source and target may be the same
 * object. Matrices are read as 16 floats row by row, with the translation in e[12] to e[14].
 */
#include "engine/core/vector.h"

#include <cmath>

#include "engine/core/matrix.h"

void VornVector::Set(float vx, float vy, float vz) {
  x = vx;
  y = vy;
  z = vz;
}

void VornVector::Copy(const VornVector& v) { *this = v; }

float VornVector::LengthSq() const { return x * x + y * y + z * z; }

float VornVector::Length() const { return std::sqrt(LengthSq()); }

float VornVector::Dot(const VornVector& v) const { return x * v.x + y * v.y + z * v.z; }

// The length is taken first and the three quotients are computed before Set stores them, which
// lets NormalizeSelf pass the object as its own source. (3, 0, 4) has length 5 and gives (0.6, 0,
// 0.8).
void VornVector::Normalize(const VornVector& v) {
  const float length = v.Length();
  if (length == 0.0f) {
    Set(0.0f, 0.0f, 0.0f);
    return;
  }
  Set(v.x / length, v.y / length, v.z / length);
}

void VornVector::NormalizeSelf() { Normalize(*this); }

// The order of the operands sets the sign: (1, 0, 0) x (0, 1, 0) is (0, 0, 1), and swapped it is
// (0, 0, -1).
void VornVector::Cross(const VornVector& a, const VornVector& b) {
  Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

void VornVector::CrossSelf(const VornVector& b) { Cross(VornVector(*this), b); }

// Expects n to have length 1, since d is twice the part of v along n only then. v = (1, -1, 0)
// with n = (0, 1, 0) gives d = -2 and the result (1, 1, 0).
void VornVector::Reflect(const VornVector& v, const VornVector& n) {
  const float d = 2.0f * v.Dot(n);
  Set(v.x - d * n.x, v.y - d * n.y, v.z - d * n.z);
}

void VornVector::ReflectSelf(const VornVector& v) {
  const VornVector n = *this;
  Reflect(v, n);
}

// Leaves out e[12] to e[14], so a direction is turned and scaled but not moved.
void VornVector::TransformNormal(const VornVector& v, const VornMatrix& m) {
  const float* e = m.GetPointer();
  Set(v.x * e[0] + v.y * e[4] + v.z * e[8], v.x * e[1] + v.y * e[5] + v.z * e[9],
      v.x * e[2] + v.y * e[6] + v.z * e[10]);
}

void VornVector::TransformNormalSelf(const VornMatrix& m) { TransformNormal(VornVector(*this), m); }

void VornVector::TransformCoord(const VornVector& v, const VornMatrix& m) {
  const float* e = m.GetPointer();
  Set(v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12], v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13],
      v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14]);
}

void VornVector::TransformCoordSelf(const VornMatrix& m) { TransformCoord(VornVector(*this), m); }

void VornVector::TransformProjected(const VornVector& v, const VornMatrix& m) {
  const float* e = m.GetPointer();
  // w must be taken before TransformCoord overwrites this object, which may be v itself. The
  // divisions below need it to be non-zero.
  const float w = v.x * e[3] + v.y * e[7] + v.z * e[11] + e[15];
  TransformCoord(v, m);
  Set(x / w, y / w, z / w);
}

void VornVector::TransformProjectedSelf(const VornMatrix& m) {
  TransformProjected(VornVector(*this), m);
}

// The old y and z are kept because y is overwritten before z is computed. A quarter turn takes (0,
// 1, 0) to (0, 0, 1).
void VornVector::RotateX(VornAngle angle) {
  const float s = VornMath::Sin(angle);
  const float c = VornMath::Cos(angle);
  const float y0 = y;
  const float z0 = z;
  y = y0 * c - z0 * s;
  z = y0 * s + z0 * c;
}

// A quarter turn takes (0, 0, 1) to (1, 0, 0); the signs of s are swapped against RotateX to keep
// the same sense of turn.
void VornVector::RotateY(VornAngle angle) {
  const float s = VornMath::Sin(angle);
  const float c = VornMath::Cos(angle);
  const float x0 = x;
  const float z0 = z;
  x = x0 * c + z0 * s;
  z = z0 * c - x0 * s;
}

// A quarter turn takes (1, 0, 0) to (0, 1, 0).
void VornVector::RotateZ(VornAngle angle) {
  const float s = VornMath::Sin(angle);
  const float c = VornMath::Cos(angle);
  const float x0 = x;
  const float y0 = y;
  x = x0 * c - y0 * s;
  y = x0 * s + y0 * c;
}

void VornVector::RotateAxis(VornAngle angle, const VornVector& axis) {
  VornMatrix m;
  m.RotationAxis(angle, axis);
  TransformNormalSelf(m);
}

void VornVector::RotateYawPitchRoll(int32_t angle1, int32_t angle2, int32_t angle3) {
  VornMatrix m;
  m.RotationYawPitchRoll(angle1, angle2, angle3);
  TransformNormalSelf(m);
}

void VornVector::Scale(float sx, float sy, float sz) {
  x *= sx;
  y *= sy;
  z *= sz;
}

void VornVector::Offset(float ox, float oy, float oz) {
  x += ox;
  y += oy;
  z += oz;
}

// Offset takes its amounts by value, so v += v doubles the vector.
VornVector& VornVector::operator+=(const VornVector& v) {
  Offset(v.x, v.y, v.z);
  return *this;
}

VornVector& VornVector::operator-=(const VornVector& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

// Treats the vector as a point, translation included; a direction needs TransformNormalSelf
// instead.
VornVector& VornVector::operator*=(const VornMatrix& m) {
  TransformCoordSelf(m);
  return *this;
}

VornVector VornVector::operator+(const VornVector& v) const {
  return VornVector(x + v.x, y + v.y, z + v.z);
}

VornVector VornVector::operator-(const VornVector& v) const {
  return VornVector(x - v.x, y - v.y, z - v.z);
}

VornVector VornVector::operator*(const VornMatrix& m) const {
  VornVector result;
  result.TransformCoord(*this, m);
  return result;
}
