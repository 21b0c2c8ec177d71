// The D3DX 8 math subset, in single precision. Results are computed into locals first so that
// an output may alias an input.
#include <cmath>

#include "platform/d3dx8math.h"

// Takes 16 floats row by row: f[6] lands in m[1][2].
D3DXMATRIX::D3DXMATRIX(const float* f) {
  for (int i = 0; i < 16; ++i) {
    m[i / 4][i % 4] = f[i];
  }
}

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      t.m[r][c] = m->m[c][r];
    }
  }
  *out = t;
  return out;
}

// Each element is a row of m1 times a column of m2. For row vectors the product therefore applies
// m1 first and m2 second, so swapping the arguments changes the result.
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  D3DXMATRIX t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      t.m[r][c] = m1->m[r][0] * m2->m[0][c] + m1->m[r][1] * m2->m[1][c] +
                  m1->m[r][2] * m2->m[2][c] + m1->m[r][3] * m2->m[3][c];
    }
  }
  *out = t;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m) {
  // Cofactor expansion through the 2 x 2 minors of the upper and lower row pairs.
  const float* a = &m->_11;
  // The s values are minors of rows 0 and 1, the c values of rows 2 and 3. Both number the column
  // pairs alike: 0 is (0,1), 1 is (0,2), 2 is (0,3), 3 is (1,2), 4 is (1,3) and 5 is (2,3).
  const float s0 = a[0] * a[5] - a[4] * a[1];
  const float s1 = a[0] * a[6] - a[4] * a[2];
  const float s2 = a[0] * a[7] - a[4] * a[3];
  const float s3 = a[1] * a[6] - a[5] * a[2];
  const float s4 = a[1] * a[7] - a[5] * a[3];
  const float s5 = a[2] * a[7] - a[6] * a[3];
  const float c5 = a[10] * a[15] - a[14] * a[11];
  const float c4 = a[9] * a[15] - a[13] * a[11];
  const float c3 = a[9] * a[14] - a[13] * a[10];
  const float c2 = a[8] * a[15] - a[12] * a[11];
  const float c1 = a[8] * a[14] - a[12] * a[10];
  const float c0 = a[8] * a[13] - a[12] * a[9];
  // Each upper minor meets the lower minor of the two columns it leaves out, so the indices add up
  // to 5: s0 on columns 0 and 1 goes with c5 on 2 and 3.
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Stored before the singularity test, so the caller gets the determinant even when the result is
  // null. In that case out is left untouched.
  if (determinant != nullptr) {
    *determinant = det;
  }
  if (det == 0.0f || !std::isfinite(det)) {
    return nullptr;
  }
  const float inv = 1.0f / det;
  D3DXMATRIX t;
  float* b = &t._11;
  // These are the cofactors already transposed, divided by the determinant. For a diagonal of 2,
  // 4, 5, 1: s0 is 8, c5 is 5, det is 40, and b[0] is 4 * 5 / 40 = 0.5.
  b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
  b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
  b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
  b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
  b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
  b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
  b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
  b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
  b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
  b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
  b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
  b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
  b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
  b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
  b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
  b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
  *out = t;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch,
                                                  FLOAT roll) {
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float sp = std::sin(pitch), cp = std::cos(pitch);
  const float sr = std::sin(roll), cr = std::cos(roll);
  // Rz(roll) x Rx(pitch) x Ry(yaw) for row vectors.
  D3DXMATRIX t;
  // Roll is applied first, then pitch, then yaw. A yaw of 90 degrees alone makes row 3 equal (1,
  // 0, 0), so the vector (0, 0, 1) turns to (1, 0, 0).
  t._11 = cr * cy + sr * sp * sy;
  t._12 = sr * cp;
  t._13 = sr * sp * cy - cr * sy;
  t._14 = 0.0f;
  t._21 = cr * sp * sy - sr * cy;
  t._22 = cr * cp;
  t._23 = sr * sy + cr * sp * cy;
  t._24 = 0.0f;
  t._31 = cp * sy;
  t._32 = -sp;
  t._33 = cp * cy;
  t._34 = 0.0f;
  t._41 = 0.0f;
  t._42 = 0.0f;
  t._43 = 0.0f;
  t._44 = 1.0f;
  *out = t;
  return out;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                           const D3DXMATRIX* m) {
  // The point counts as (x, y, z, 1), so row 4 of the matrix adds the translation. The results are
  // divided by w, which must not be zero for a finite point; with a last column of 0, 0, 0, 1 it
  // is 1 and the division changes nothing.
  const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  out->x = x / w;
  out->y = y / w;
  out->z = z / w;
  return out;
}

D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  // A zero vector has no direction and gives zeros instead of a division by zero. Otherwise (3, 0,
  // 4) has length 5 and becomes (0.6, 0, 0.8).
  if (length == 0.0f) {
    out->x = out->y = out->z = 0.0f;
    return out;
  }
  const float x = v->x / length, y = v->y / length, z = v->z / length;
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}

D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                                      const D3DXVECTOR3* p3) {
  const D3DXVECTOR3 e1(p2->x - p1->x, p2->y - p1->y, p2->z - p1->z);
  const D3DXVECTOR3 e2(p3->x - p1->x, p3->y - p1->y, p3->z - p1->z);
  // The normal is e1 x e2, so the order of the points decides which way it faces: (0,0,2),
  // (1,0,2), (0,1,2) give (0, 0, 1), and swapping the last two flips it. Points on one line give a
  // zero normal and thus an all-zero plane.
  D3DXVECTOR3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
  D3DXVec3Normalize(&n, &n);
  // Chosen so that p1 satisfies a*x + b*y + c*z + d = 0; in the example above d is -2.
  const float d = -(n.x * p1->x + n.y * p1->y + n.z * p1->z);
  out->a = n.x;
  out->b = n.y;
  out->c = n.z;
  out->d = d;
  return out;
}

D3DXVECTOR3* WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* plane,
                                           const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  const float dx = v2->x - v1->x, dy = v2->y - v1->y, dz = v2->z - v1->z;
  const float denom = plane->a * dx + plane->b * dy + plane->c * dz;
  // The line runs parallel to the plane, or the two points coincide. Null is returned and out is
  // not written, even if the line lies in the plane.
  if (denom == 0.0f) {
    return nullptr;
  }
  // For the plane z = 2, stored as (0, 0, 1, -2), and a line from z = 0 to z = 4, t is 2 / 4 =
  // 0.5. It is not limited to 0..1, so the hit may lie beyond either point.
  const float t = -(plane->a * v1->x + plane->b * v1->y + plane->c * v1->z + plane->d) / denom;
  const float x = v1->x + t * dx, y = v1->y + t * dy, z = v1->z + t * dz;
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}

BOOL WINAPI D3DXBoxBoundProbe(const D3DXVECTOR3* boxMin, const D3DXVECTOR3* boxMax,
                              const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection) {
  // Slab test: the ray's parameter interval inside each pair of faces, intersected, must hold
  // some t >= 0.
  const float lo[3] = {boxMin->x, boxMin->y, boxMin->z};
  const float hi[3] = {boxMax->x, boxMax->y, boxMax->z};
  const float pos[3] = {rayPosition->x, rayPosition->y, rayPosition->z};
  const float dir[3] = {rayDirection->x, rayDirection->y, rayDirection->z};
  // Starting at 0 rules out boxes behind the ray: from x = 3 along +x, a box from 0 to 1 gives the
  // interval -3 to -2, and tFar falls below tNear. A start inside the box counts as a hit.
  float tNear = 0.0f;
  float tFar = INFINITY;
  for (int i = 0; i < 3; ++i) {
    // A ray that does not move along this axis stays between the faces for good or never enters.
    // Dividing instead could give 0 / 0 for a start exactly on a face.
    if (dir[i] == 0.0f) {
      if (pos[i] < lo[i] || pos[i] > hi[i]) {
        return FALSE;
      }
      continue;
    }
    float t0 = (lo[i] - pos[i]) / dir[i];
    float t1 = (hi[i] - pos[i]) / dir[i];
    // A negative direction meets the high face first, so the two are put in order before they
    // narrow the interval.
    if (t0 > t1) {
      const float swap = t0;
      t0 = t1;
      t1 = swap;
    }
    if (t0 > tNear) tNear = t0;
    if (t1 < tFar) tFar = t1;
    // The comparison is strict, so a ray that only touches an edge or corner still counts as a
    // hit.
    if (tNear > tFar) {
      return FALSE;
    }
  }
  return TRUE;
}
