// D3DX rotations, projections, reflection, quaternion interpolation and plane normalisation.
#include <cmath>

#include "platform/d3dx8math.h"

namespace {

// Fills D3DX matrices in the row-vector convention, so row 4 holds any translation, and also
// blends quaternions and normalises planes. Each matrix function starts from the identity and
// overwrites just the cells that differ. D3DXMatrixReflect first runs its plane through
// D3DXPlaneNormalize. The functions return out so that calls can be nested.
D3DXMATRIX IdentityMatrix() {
  D3DXMATRIX m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
  return m;
}

}  // namespace

D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  *out = IdentityMatrix();
  // Row 2 is the image of +Y: at 90 degrees it becomes (0, 0, 1), so +Y turns towards +Z.
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  *out = IdentityMatrix();
  // Row 3 is the image of +Z: at 90 degrees it becomes (1, 0, 0), so +Z turns towards +X.
  out->_11 = c;
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = IdentityMatrix();
  // The terms assume a unit quaternion; nothing here normalises it. With z = w = 0.7071, _11
  // becomes 0 and _12 becomes 1, a quarter turn from +X to +Y.
  out->_11 = 1.0f - 2.0f * (y * y + z * z);
  out->_12 = 2.0f * (x * y + z * w);
  out->_13 = 2.0f * (x * z - y * w);
  out->_21 = 2.0f * (x * y - z * w);
  out->_22 = 1.0f - 2.0f * (x * x + z * z);
  out->_23 = 2.0f * (y * z + x * w);
  out->_31 = 2.0f * (x * z + y * w);
  out->_32 = 2.0f * (y * z - x * w);
  out->_33 = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect, FLOAT zn,
                                              FLOAT zf) {
  const float h = std::cos(fovY / 2.0f) / std::sin(fovY / 2.0f);
  // Together with _43 this maps zn to depth 0 and zf to 1. With zn = 1 and zf = 101, q is 1.01: z
  // = 1 gives 0, and z = 101 gives 101, which the divide by w = 101 turns into 1.
  const float q = zf / (zf - zn);
  *out = IdentityMatrix();
  out->_11 = h / aspect;
  out->_22 = h;
  out->_33 = q;
  // Copies view z into w for the perspective divide; _44 must then lose its identity 1, or w would
  // be z + 1.
  out->_34 = 1.0f;
  out->_43 = -q * zn;
  out->_44 = 0.0f;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *out = IdentityMatrix();
  out->_11 = 2.0f / w;
  out->_22 = 2.0f / h;
  out->_33 = 1.0f / (zf - zn);
  out->_43 = zn / (zn - zf);
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
  D3DXPLANE p;
  // The cells below hold only for a unit normal. A zero normal comes back as all zeros and yields
  // the identity.
  D3DXPlaneNormalize(&p, plane);
  const float a = p.a, b = p.b, c = p.c, d = p.d;
  *out = IdentityMatrix();
  out->_11 = 1.0f - 2.0f * a * a;
  out->_12 = -2.0f * a * b;
  out->_13 = -2.0f * a * c;
  out->_21 = -2.0f * a * b;
  out->_22 = 1.0f - 2.0f * b * b;
  out->_23 = -2.0f * b * c;
  out->_31 = -2.0f * a * c;
  out->_32 = -2.0f * b * c;
  out->_33 = 1.0f - 2.0f * c * c;
  // Row 4 moves the mirror off the origin. For the plane y = 5, (0, 1, 0, -5), _42 is 10, so y = 3
  // lands on -3 + 10 = 7.
  out->_41 = -2.0f * a * d;
  out->_42 = -2.0f * b * d;
  out->_43 = -2.0f * c * d;
  return out;
}

D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                           const D3DXQUATERNION* q2, FLOAT t) {
  float cosine = q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
  // q and -q are the same rotation: go the shorter way.
  const float sign = cosine < 0.0f ? -1.0f : 1.0f;
  cosine *= sign;
  float k1 = 1.0f - t, k2 = t;
  // Nearly equal rotations keep the linear weights, because sin(angle) nears 0 as a divisor and
  // rounding can lift the cosine above 1, where acos gives NaN.
  if (cosine < 0.9999f) {
    const float angle = std::acos(cosine);
    const float s = std::sin(angle);
    k1 = std::sin((1.0f - t) * angle) / s;
    k2 = std::sin(t * angle) / s;
  }
  k2 *= sign;
  // Built in a local first, so out may be the same object as q1 or q2.
  const D3DXQUATERNION r(k1 * q1->x + k2 * q2->x, k1 * q1->y + k2 * q2->y, k1 * q1->z + k2 * q2->z,
                         k1 * q1->w + k2 * q2->w);
  *out = r;
  return out;
}

// Scales d along with the normal, so the plane itself stays where it is: (0, 2, 0, -10) becomes
// (0, 1, 0, -5). A zero normal gives four zeros instead of a division by zero.
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* plane) {
  const float length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
  const float k = length > 0.0f ? 1.0f / length : 0.0f;
  const D3DXPLANE r(plane->a * k, plane->b * k, plane->c * k, plane->d * k);
  *out = r;
  return out;
}
