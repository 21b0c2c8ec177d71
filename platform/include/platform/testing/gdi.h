// Test controls of GDI text: which fonts exist, what GDI drew into a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32_types.h"

namespace platform::testing {

// Fonts created from now on are looked up only in this folder instead of the system's font set
// (null: the system's set again). An empty folder makes every CreateFontA fail as on a machine
// without fonts.
void UseFontDirectory(const char* dir);

// Whether the first start of the display reads the system's font configuration, and opens the
// face of the system's text, on a thread of its own (on by default). The test programs switch it
// off at their start: the configuration library reads environment variables on that thread, and
// a test that sets one meanwhile (setenv may move the whole environment) would race with it.
// The fonts are then read on the first font's request instead.
void SetFontsPreparedInBackground(bool on);

// The client-area pixels GDI drew into a window (through GetDC / TextOutA) as 0x00RRGGBB,
// rows top-down, width x height; a window's pixels start black. False when GDI never drew into
// that window (or it was destroyed).
bool WindowGdiPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);

// Live fonts and device contexts, the stock font not counted.
size_t GdiObjectCount();

}  // namespace platform::testing
