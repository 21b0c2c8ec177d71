// VornThread: the optional thread mode (worker threads that run one at a time).
#pragma once

#include <cstdint>

class VornThread {
 public:
  // Thread mode's start and stop, in place of the module start-up (option bit 0x100).
  static uint32_t Initialize();
  static void Finalize();
  // Holds every engine thread / lets them go on (deactivation, display-mode change).
  static void SuspendAll();
  static void ResumeAll();
};
