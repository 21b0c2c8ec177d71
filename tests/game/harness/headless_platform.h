// The headless platform the in-process fixtures run on: SDL's dummy drivers, a null audio
// sink, a fresh window system, device and input hardware (no display devices) on a 1024 x 768
// desktop, the virtual clock, a single-instance lock in a folder of its own (so that test
// programs running side by side never take each other's lock), and the engine's state reset.
#pragma once

#include <string>

class HeadlessPlatform {
 public:
  // Sets it all up and remembers the current folder (fatal failures on error).
  void Start();
  // Returns the platform to its defaults and to the folder current at Start.
  void End();

 private:
  std::string lockDir_;
  std::string savedDir_;
};
