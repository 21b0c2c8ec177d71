// Three-component f32 vector of the sprite and 3D modules, in the row-vector convention of
// VornMatrix (a point is multiplied on the left of a matrix; row 4 of the matrix translates).
#pragma once

#include "engine/core/math.h"

class VornMatrix;

class VornVector {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  VornVector() = default;
  VornVector(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
  VornVector(const VornVector&) = default;
  VornVector& operator=(const VornVector&) = default;

  void Set(float vx, float vy, float vz);
  void Copy(const VornVector& v);

  float LengthSq() const;
  float Length() const;
  float Dot(const VornVector& v) const;

  // this = v / |v|; a zero-length vector gives the zero vector.
  void Normalize(const VornVector& v);
  void NormalizeSelf();

  // this = a x b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
  void Cross(const VornVector& a, const VornVector& b);
  // this = this x b.
  void CrossSelf(const VornVector& b);

  // this = v - 2 (v.n) n.
  void Reflect(const VornVector& v, const VornVector& n);
  // this is the normal: this = v - 2 (this.v) this.
  void ReflectSelf(const VornVector& v);

  // v times the upper 3 x 3 of m.
  void TransformNormal(const VornVector& v, const VornMatrix& m);
  void TransformNormalSelf(const VornMatrix& m);
  // (v, 1) times m, w ignored.
  void TransformCoord(const VornVector& v, const VornMatrix& m);
  void TransformCoordSelf(const VornMatrix& m);
  // (v, 1) times m, divided by the resulting w.
  void TransformProjected(const VornVector& v, const VornMatrix& m);
  void TransformProjectedSelf(const VornMatrix& m);

  // Alternative names of TransformCoordSelf and TransformNormalSelf.
  void TransformCoordBy(const VornMatrix& m) { TransformCoordSelf(m); }
  void TransformNormalBy(const VornMatrix& m) { TransformNormalSelf(m); }

  void RotateX(VornAngle angle);
  void RotateY(VornAngle angle);
  void RotateZ(VornAngle angle);
  // Normal transform by VornMatrix::RotationAxis / VornMatrix::RotationYawPitchRoll.
  void RotateAxis(VornAngle angle, const VornVector& axis);
  void RotateYawPitchRoll(int32_t angle1, int32_t angle2, int32_t angle3);

  void Scale(float sx, float sy, float sz);
  void Offset(float ox, float oy, float oz);

  VornVector& operator+=(const VornVector& v);
  VornVector& operator-=(const VornVector& v);
  VornVector& operator*=(const VornMatrix& m);

  // Results are returned by value: each use of an operator yields its own result.
  VornVector operator+(const VornVector& v) const;
  VornVector operator-(const VornVector& v) const;
  // TransformCoord of this by m.
  VornVector operator*(const VornMatrix& m) const;
};
