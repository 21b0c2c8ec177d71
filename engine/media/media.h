// VornMedia: movies played into a texture.
#pragma once

class VornMedia {
 public:
  // Module start and stop (option bit 0x40).
  static void Initialize();
  static void Finalize();
};
