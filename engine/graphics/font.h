// Fonts that draw Shift-JIS text.
// The module's list is started and emptied with the graphics device; objects come later.
#pragma once

#include "engine/core/object.h"

class VornFont : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static void Initialize();
  static void Finalize();
};
