// Batched 2D primitives.
// The module's list is started and emptied with the graphics device; objects come later.
#pragma once

#include "engine/core/object.h"

class VornPrimitive : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static void Initialize();
  static void Finalize();
  // Device loss: every object lets go of its default-pool resources (before the reset).
  static void OnLostDeviceAll();
  // After a successful device reset: every object recreates what the loss released.
  static void OnResetDeviceAll();
};
