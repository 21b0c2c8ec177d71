// Device loss through the window system: a full-screen device is lost when its window loses the
// focus or is minimised, and can be reset once the window is back in front.
#include "adapter.h"
#include "device.h"
#include "platform/win32/window_internal.h"

namespace d3d8dev {

namespace {

void OnWindowEvent(HWND hwnd, platform::WindowEvent event, void*) {
  if (event == platform::WindowEvent::Destroyed) return;
  Guard lock(D3D8Lock());
  for (Device* device : Adapter().devices) device->WindowStateChanged(hwnd);
}

}  // namespace

void EnsureWindowHook() {
  static const int id = platform::AddWindowEventHook(&OnWindowEvent, nullptr);
  (void)id;
}

}  // namespace d3d8dev
