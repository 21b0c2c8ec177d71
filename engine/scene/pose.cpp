/*
 * Rotates pairs of basis axes and builds a right, up, front basis from a direction. FacingAxes
 * normalises through NormalizeAxis after each step and stores its results only after the last
 * check, so a failure leaves the caller's axes alone.
 */
#include "engine/scene/pose.h"

#include <cmath>

#include "engine/core/math.h"

namespace vorn_scene {

void TurnAxes(VornVector* a, VornVector* b, int32_t angle) {
  const VornAngle t = static_cast<VornAngle>(angle);
  const float s = VornMath::Sin(t), c = VornMath::Cos(t);
  // Copied first, because b's new value still needs the old a.
  const VornVector oa = *a, ob = *b;
  a->Set(c * oa.x + s * ob.x, c * oa.y + s * ob.y, c * oa.z + s * ob.z);
  b->Set(-s * oa.x + c * ob.x, -s * oa.y + c * ob.y, -s * oa.z + c * ob.z);
}

bool NormalizeAxis(VornVector* v) {
  const float length = v->Length();
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  v->Set(v->x / length, v->y / length, v->z / length);
  return true;
}

bool FacingAxes(const VornVector& f, VornVector up, float sign, VornVector* right,
                VornVector* upOut, VornVector* front) {
  VornVector d = f;
  if (!NormalizeAxis(&d)) return false;
  // Looking straight up, d = (0, 1, 0) gives up = (0, 0, -1); a vertical up would make the cross
  // product zero.
  if (d.x == 0.0f && d.z == 0.0f && (d.y == 1.0f || d.y == -1.0f)) up.Set(0.0f, 0.0f, -d.y);
  VornVector r;
  r.Cross(d, up);
  if (!NormalizeAxis(&r)) return false;
  r.Set(sign * r.x, sign * r.y, sign * r.z);
  VornVector u;
  u.Cross(d, r);
  if (!NormalizeAxis(&u)) return false;
  *right = r;
  *upOut = u;
  *front = d;
  return true;
}

}  // namespace vorn_scene
