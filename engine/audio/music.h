// VornMusic: the music-sequence module on its own worker thread.
#pragma once

class VornMusic {
 public:
  // Module start and stop (option bit 0x08).
  static void Initialize();
  static void Finalize();
};
