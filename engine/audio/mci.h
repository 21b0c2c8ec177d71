// VornMCI: CD audio, wave and sequencer devices, and the mixer.
#pragma once

class VornMCI {
 public:
  // Module start and stop (option bit 0x80).
  static void Initialize();
  static void Finalize();
  // A playback has just finished (window notification): restarts it when it loops.
  static void OnNotify();
};
