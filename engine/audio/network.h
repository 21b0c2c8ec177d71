// VornNetwork: peer sessions on their own worker thread.
#pragma once

class VornNetwork {
 public:
  // Module start and stop (option bit 0x20).
  static void Initialize();
  static void Finalize();
};
