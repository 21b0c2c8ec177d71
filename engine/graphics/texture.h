// Textures with a system-memory backup, drawn as quads.
// The module's list is started and emptied with the graphics device; objects come later.
#pragma once

#include "engine/core/object.h"

class VornTexture : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static void Initialize();
  static void Finalize();
};
