// Cameras and frustum tests of the 3D layer.
// The module's list is started and emptied with the graphics device; objects come later.
#pragma once

#include "engine/core/object.h"

class VornMatrix;

class VornCamera : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static void Initialize();
  static void Finalize();
  // After a device reset: the current view and projection go to the device again.
  static void OnResetDeviceAll();
  // The current view x projection matrix of the 3D layer.
  static void GetViewProjection(VornMatrix* out);
};
