// Showing what GDI drew into a window on the display, the way presented frames are shown.
#include "platform/win32/gdi_objects.h"
#include "platform/win32/window_internal.h"

namespace platform::gdi {

void ShowCanvas(HWND hwnd, const Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0) return;
  platform::ShowWindowPicture(hwnd, canvas.pixels.data(), canvas.width, canvas.height,
                              canvas.width);
}

}  // namespace platform::gdi
