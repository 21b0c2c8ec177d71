// The model's pose: axes, position and scale, and the angles read back from the axes.
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/scene/model.h"
#include "engine/scene/pose.h"

namespace {

// Radians to an engine angle: times 65536 / 2 pi (the single-precision constant), the product
// kept in double so that a quarter turn down stays -16383.9993 and truncates toward zero to
// -16383; then cut to 16 bits.
int32_t ToAngle(double radians) {
  const double value = radians * static_cast<double>(10430.378f);
  if (!std::isfinite(value)) return 0;
  return VornMath::AngleToAngle(static_cast<int32_t>(value));
}

VornVector Negated(const VornVector& v) { return VornVector(-v.x, -v.y, -v.z); }

// -normalise(a x b); a zero cross product stays zero.
VornVector NegatedUnitCross(const VornVector& a, const VornVector& b) {
  VornVector c;
  c.Cross(a, b);
  vorn_scene::NormalizeAxis(&c);
  return Negated(c);
}

}  // namespace

void VornModel::GetPosition(VornVector* out) { *out = position; }
void VornModel::GetFront(VornVector* out) { *out = front; }
void VornModel::GetRight(VornVector* out) { *out = right; }
void VornModel::GetUp(VornVector* out) { *out = up; }

void VornModel::ResetPose() {
  front.Set(0.0f, 0.0f, 1.0f);
  up.Set(0.0f, 1.0f, 0.0f);
  right.Set(1.0f, 0.0f, 0.0f);
  position.Set(0.0f, 0.0f, 0.0f);
  scale.Set(1.0f, 1.0f, 1.0f);
}

void VornModel::Yaw(int32_t angle) { RotateY(angle); }
void VornModel::Pitch(int32_t angle) { RotateX(angle); }
void VornModel::Roll(int32_t angle) { RotateZ(angle); }
void VornModel::RotateX(int32_t angle) { vorn_scene::TurnAboutRight(&up, &front, angle); }
void VornModel::RotateY(int32_t angle) { vorn_scene::TurnAboutUp(&right, &front, angle); }
void VornModel::RotateZ(int32_t angle) { vorn_scene::TurnAboutFront(&right, &up, angle); }

void VornModel::SetPosition(float x, float y, float z) { position.Set(x, y, z); }
void VornModel::SetScale(float x, float y, float z) { scale.Set(x, y, z); }

void VornModel::LookAt(const VornVector* from, const VornVector* target, const VornVector* upIn) {
  const VornVector at = *from;
  VornVector f(target->x - at.x, target->y - at.y, target->z - at.z);
  const VornVector u = upIn ? *upIn : VornVector(0.0f, 1.0f, 0.0f);
  VornVector r, nu, nf;
  // A target on the position (or an up along the view) has no direction: keep the axes.
  if (vorn_scene::FacingAxes(f, u, -1.0f, &r, &nu, &nf)) {
    front = nf;
    up = nu;
    right = r;
  }
  position = at;
}

void VornModel::SetAxes(const VornVector* f, const VornVector* u, const VornVector* r) {
  front = *f;
  up = *u;
  right = *r;
}

void VornModel::SetFront(const VornVector* d) {
  const VornVector f = *d;
  const VornVector r = NegatedUnitCross(f, up);
  up.Cross(f, r);
  right = r;
  front = f;
}

void VornModel::SetRight(const VornVector* d) {
  const VornVector r = *d;
  const VornVector f = NegatedUnitCross(up, r);
  up.Cross(f, r);
  front = f;
  right = r;
}

void VornModel::SetUp(const VornVector* d) {
  VornVector u = *d;
  vorn_scene::NormalizeAxis(&u);
  const VornVector f = NegatedUnitCross(u, right);
  right.Cross(u, f);
  up = u;
  front = f;
}

void VornModel::SetRotationMatrix(const VornMatrix* m) {
  right.Set(m->Get(1, 1), m->Get(1, 2), m->Get(1, 3));
  up.Set(m->Get(2, 1), m->Get(2, 2), m->Get(2, 3));
  front.Set(m->Get(3, 1), m->Get(3, 2), m->Get(3, 3));
  position.Set(m->Get(4, 1), m->Get(4, 2), m->Get(4, 3));
}

void VornModel::SetRotationQuaternion(float x, float y, float z, float w) {
  VornMatrix m;
  m.Identity();
  m.FromQuaternion(x, y, z, w);
  right.Set(m.Get(1, 1), m.Get(1, 2), m.Get(1, 3));
  up.Set(m.Get(2, 1), m.Get(2, 2), m.Get(2, 3));
  front.Set(m.Get(3, 1), m.Get(3, 2), m.Get(3, 3));
}

int32_t VornModel::GetPitch() {
  return ToAngle(std::asin(static_cast<double>(std::clamp(front.y, -1.0f, 1.0f))));
}

int32_t VornModel::GetYaw() {
  if (front.y == 1.0f || front.y == -1.0f)
    return ToAngle(std::atan2(static_cast<double>(up.x), static_cast<double>(up.z)));
  return ToAngle(std::atan2(static_cast<double>(front.x), static_cast<double>(front.z)));
}

int32_t VornModel::GetRoll() {
  // Looking straight up or down leaves no roll to measure.
  const float across = 1.0f - front.y * front.y;
  if (!(across > 0.0f)) return 0;
  const double a =
      std::asin(std::clamp(static_cast<double>(right.y) / std::sqrt(across), -1.0, 1.0));
  return ToAngle(up.y < 0.0f ? static_cast<double>(3.1415927f) - a : a);
}
