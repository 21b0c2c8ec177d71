// Test controls of GDI: the font folder, read-back of what GDI drew into windows, live objects.
#include <mutex>

#include "platform/testing/gdi.h"
#include "platform/win32/gdi_objects.h"

using platform::gdi::Canvas;
using platform::gdi::FindCanvas;
using platform::gdi::LiveObjectCount;
using platform::gdi::Lock;

namespace platform::testing {

void UseFontDirectory(const char* dir) {
  std::lock_guard<std::mutex> lock(Lock());
  platform::gdi::UseFontDirectory(dir ? dir : "");
}

bool WindowGdiPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
  std::lock_guard<std::mutex> lock(Lock());
  const Canvas* canvas = FindCanvas(hwnd);
  if (!canvas) return false;
  if (pixels) *pixels = canvas->pixels;
  if (width) *width = canvas->width;
  if (height) *height = canvas->height;
  return true;
}

size_t GdiObjectCount() {
  std::lock_guard<std::mutex> lock(Lock());
  return LiveObjectCount();
}

}  // namespace platform::testing
