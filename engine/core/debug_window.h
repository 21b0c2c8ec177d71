// VornDebugWindow: a developer's aid. A plain list window that collects printf-style lines at
// run time, and a printf-style wrapper around the debugger output. The application's shutdown
// closes the window; the game itself never opens it.
#pragma once

#include <cstdint>

class VornDebugWindow {
 public:
  // Opens the list window "DebugWindow" (320 x 320 at the top left): 1 when it exists.
  static uint32_t Create();
  // Closes the window when one exists and forgets it.
  static void Destroy();
  // Adds one line (formatted into 256 bytes, longer results are cut) and scrolls down a line so
  // the newest lines stay in view. Does nothing while no window exists.
  static void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Removes every line.
  static void Clear();
  // Formats into 4,096 bytes and sends the text to the debugger output.
  static void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
