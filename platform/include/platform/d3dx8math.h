// The D3DX 8 math subset: matrices, 3-component vectors, planes and the functions the engine
// calls on them. Single precision throughout. Every function accepts an output that aliases one
// of its inputs and returns its output (null where it documents a failure).
#pragma once

#include "platform/d3dmatrix.h"
#include "platform/win32_types.h"

struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  explicit D3DXVECTOR3(const float* f) : D3DVECTOR{f[0], f[1], f[2]} {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }
};

struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  explicit D3DXMATRIX(const float* f);

  float& operator()(UINT row, UINT column) { return m[row][column]; }
  float operator()(UINT row, UINT column) const { return m[row][column]; }
  operator float*() { return &_11; }
  operator const float*() const { return &_11; }
};

// The plane a x + b y + c z + d = 0.
struct D3DXPLANE {
  float a;
  float b;
  float c;
  float d;

  D3DXPLANE() = default;
  D3DXPLANE(float pa, float pb, float pc, float pd) : a(pa), b(pb), c(pc), d(pd) {}
  operator float*() { return &a; }
  operator const float*() const { return &a; }
};

struct D3DXQUATERNION {
  float x;
  float y;
  float z;
  float w;

  D3DXQUATERNION() = default;
  D3DXQUATERNION(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
  operator float*() { return &x; }
  operator const float*() const { return &x; }
};

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Null (out untouched) when m is singular; determinant stores m's determinant when not null.
D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m);
// out = m1 x m2.
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// Roll about z, then pitch about x, then yaw about y (radians).
D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch,
                                                  FLOAT roll);
// Left-handed rotations by an angle in radians (row vectors).
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle);
// The rotation of a unit quaternion.
D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Left-handed perspective from a vertical field of view (radians) and width / height:
// rows (w, 0, 0, 0), (0, h, 0, 0), (0, 0, Q, 1), (0, 0, -Q zn, 0), h = cot(fov / 2), w = h /
// aspect, Q = zf / (zf - zn).
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect, FLOAT zn,
                                              FLOAT zf);
// Left-handed orthographic: x and y by 2 / w and 2 / h, z from zn..zf to 0..1.
D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
// Reflection in the plane (normalised first).
D3DXMATRIX* WINAPI D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);
// Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc.
D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                           const D3DXQUATERNION* q2, FLOAT t);
// The plane scaled so that its normal (a, b, c) has length 1; a zero normal gives zeros.
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* plane);

// (v, 1) x m divided by the resulting w.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                           const D3DXMATRIX* m);
// A zero-length vector normalises to the zero vector.
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);

// The plane through three points, its normal (p2 - p1) x (p3 - p1) normalised.
D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                                      const D3DXVECTOR3* p3);
// Where the line through v1 and v2 (not only the segment) meets the plane; null (out untouched)
// when the line is parallel to it.
D3DXVECTOR3* WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* plane,
                                           const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);

// TRUE when the ray from rayPosition along rayDirection meets the axis-aligned box.
BOOL WINAPI D3DXBoxBoundProbe(const D3DXVECTOR3* boxMin, const D3DXVECTOR3* boxMax,
                              const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection);
