// VornIME: input-method control and the typed text.
#pragma once

#include <cstdint>

class VornIME {
 public:
  // Prepares input for the main window; returns 1.
  static uint32_t Initialize();
  static void Finalize();
  // A typed byte (WM_CHAR).
  static void OnChar(int32_t character);
};
