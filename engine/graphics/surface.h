// Surfaces: images, plain, depth buffers, render targets.
// The module's list is started and emptied with the graphics device; objects come later.
#pragma once

#include "engine/core/object.h"

class VornSurface : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static void Initialize();
  static void Finalize();
};
