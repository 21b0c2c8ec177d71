// 4 x 4 f32 matrix of the sprite and 3D modules, in Direct3D's row-vector convention: a point is
// a row vector multiplied on the left, row 4 holds the translation. Elements are stored row by
// row, 16-byte aligned, and addressed 1-based as (row, column). Rotations take engine angles and
// use the sine tables of VornMath.
#pragma once

#include "engine/core/math.h"
#include "platform/d3dmatrix.h"

class VornVector;

class VornMatrix {
 public:
  // Leaves the elements undefined, as the device's own matrices are: set them before use.
  VornMatrix() {}
  VornMatrix(const VornMatrix& m);
  VornMatrix& operator=(const VornMatrix& m);

  float* GetPointer() { return m_; }
  const float* GetPointer() const { return m_; }

  void ToD3DMatrix(D3DMATRIX* out) const;
  void FromD3DMatrix(const D3DMATRIX& in);

  // Element (row, column), both counted from 1: float (row - 1) * 4 + (column - 1).
  float Get(int row, int column) const { return m_[(row - 1) * 4 + (column - 1)]; }
  void Set(int row, int column, float value) { m_[(row - 1) * 4 + (column - 1)] = value; }

  void Identity();

  // this = transpose of m / of this.
  void Transpose(const VornMatrix& m);
  void TransposeSelf();
  // this = inverse of m / of this; a singular matrix leaves this unchanged.
  void Inverse(const VornMatrix& m);
  void InverseSelf();
  // Alternative names: the argument-less forms work in place.
  void Transpose() { TransposeSelf(); }
  void Inverse() { InverseSelf(); }
  void TransposeOf(const VornMatrix& m) { Transpose(m); }
  void InverseOf(const VornMatrix& m) { Inverse(m); }

  // this = a x b.
  void Multiply(const VornMatrix& a, const VornMatrix& b);
  // this = this x m.
  void MultiplySelf(const VornMatrix& m);
  VornMatrix& operator*=(const VornMatrix& m);

  void Add(const VornMatrix& a, const VornMatrix& b);
  void Subtract(const VornMatrix& a, const VornMatrix& b);
  VornMatrix& operator+=(const VornMatrix& m);
  VornMatrix& operator-=(const VornMatrix& m);

  void SetFloats(const float* values);

  // Normalises each of the three columns of m's upper 3 x 3 into this's upper 3 x 3; the other
  // elements of this stay as they are. A zero column stays zero.
  void RemoveScale(const VornMatrix& m);
  void RemoveScaleSelf();

  void Scaling(float sx, float sy, float sz);
  void Translation(float x, float y, float z);
  void RotationX(VornAngle angle);
  void RotationY(VornAngle angle);
  void RotationZ(VornAngle angle);
  // Rotation about the (normalised) axis; note m12 = xy t - z s, the opposite sense of RotationZ.
  void RotationAxis(VornAngle angle, const VornVector& axis);
  // Rotation that turns direction a towards direction b.
  void RotationBetween(const VornVector& a, const VornVector& b);
  // Angles in engine units; each is halved with truncation before its sine and cosine are read.
  void RotationYawPitchRoll(int32_t angle1, int32_t angle2, int32_t angle3);
  void FromQuaternion(float x, float y, float z, float w);
  // q = x, y, z, w.
  void FromQuaternion(const float* q) { FromQuaternion(q[0], q[1], q[2], q[3]); }

  // fovY in radians; factor scales m11 (the aspect correction).
  void PerspectiveFov(float fovY, float zNear, float zFar, float factor);
  void Ortho(float width, float height, float zNear, float zFar);

 private:
  alignas(16) float m_[16];
};
