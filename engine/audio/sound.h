// VornSound: the sound module on its own worker thread.
#pragma once

class VornSound {
 public:
  // Module start and stop (option bit 0x04).
  static void Initialize();
  static void Finalize();
};
