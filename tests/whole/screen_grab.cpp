#include "screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace whole {

Picture GrabScreen(const std::string& display) {
  Picture picture;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return picture;
  const ::Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, root, &attributes)) {
    XImage* image =
        XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image) {
      picture.width = attributes.width;
      picture.height = attributes.height;
      picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
      for (int y = 0; y < picture.height; ++y)
        for (int x0 = 0; x0 < picture.width; ++x0)
          picture.pixels[static_cast<size_t>(y) * picture.width + x0] =
              static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
      XDestroyImage(image);
    }
  }
  XCloseDisplay(x);
  return picture;
}

bool PassingWindowTakesFocus(const std::string& display, int holdMs) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  const ::Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 64, 64, 0, 0, 0);
  XMapWindow(x, window);
  XSync(x, False);
  XSetInputFocus(x, window, RevertToNone, CurrentTime);
  XSync(x, False);
  ::Window focus = None;
  int revertTo = 0;
  XGetInputFocus(x, &focus, &revertTo);
  usleep(static_cast<useconds_t>(holdMs) * 1000);
  XDestroyWindow(x, window);
  XCloseDisplay(x);
  return focus == window;
}

}  // namespace whole
