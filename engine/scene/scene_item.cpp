// Scene items: the nine channels read as position, rotation and scale.
#include "engine/scene/scene_item.h"

// Reads an item's nine channels as a pose, where a channel without keys gives 0 for position and
// rotation but 1 for scale.
VornSceneItem::VornSceneItem() {
  local.Identity();
  world.Identity();
  base.Identity();
  for (VornSceneChannel& c : channels) c.SetBehaviours(0, 0);
}

void VornSceneItem::GetPosition(float time, float* x, float* y, float* z) {
  *x = channels[0].Evaluate(time, 0.0f);
  *y = channels[1].Evaluate(time, 0.0f);
  *z = channels[2].Evaluate(time, 0.0f);
}

// Channel 3 turns about y and channel 4 about x, so the first two indices are crossed on purpose.
void VornSceneItem::GetRotation(float time, float* x, float* y, float* z) {
  *x = channels[4].Evaluate(time, 0.0f);
  *y = channels[3].Evaluate(time, 0.0f);
  *z = channels[5].Evaluate(time, 0.0f);
}

void VornSceneItem::GetScale(float time, float* x, float* y, float* z) {
  *x = channels[6].Evaluate(time, 1.0f);
  *y = channels[7].Evaluate(time, 1.0f);
  *z = channels[8].Evaluate(time, 1.0f);
}
