#include "engine/scene/pose.h"

#include "engine/core/math.h"

namespace vorn_scene {

void TurnAxes(VornVector* a, VornVector* b, int32_t angle) {
  const VornAngle t = static_cast<VornAngle>(angle);
  const float s = VornMath::Sin(t), c = VornMath::Cos(t);
  const VornVector oa = *a, ob = *b;
  a->Set(c * oa.x + s * ob.x, c * oa.y + s * ob.y, c * oa.z + s * ob.z);
  b->Set(-s * oa.x + c * ob.x, -s * oa.y + c * ob.y, -s * oa.z + c * ob.z);
}

}  // namespace vorn_scene
