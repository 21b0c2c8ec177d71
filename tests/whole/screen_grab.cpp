/*
 * Talks to an X server over connections of its own. GrabScreen and PassingWindowTakesFocus each
 * open one and close it before returning, while a GeometryWatch keeps its connection from
 * constructor to destructor, so notices queue there between calls of Changes. A display that
 * cannot be opened gives an empty picture, false or an empty list.
 */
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
      // Rows are stored top to bottom without padding: at width 640, pixel (3, 2) lands at index
      // 1283. The mask clears the bits above the 24 of the colour.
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
  // The window must be viewable by now, or the server answers BadMatch; hence the XSync after
  // mapping.
  XSetInputFocus(x, window, RevertToNone, CurrentTime);
  XSync(x, False);
  ::Window focus = None;
  int revertTo = 0;
  // Asked before the hold, so the result says that the focus was gained, not that it lasted.
  XGetInputFocus(x, &focus, &revertTo);
  usleep(static_cast<useconds_t>(holdMs) * 1000);
  XDestroyWindow(x, window);
  XCloseDisplay(x);
  return focus == window;
}

GeometryWatch::GeometryWatch(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return;
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  // Puts the event mask in force before the constructor returns, so that windows made afterwards
  // are seen.
  XSync(x, False);
  display_ = x;
}

GeometryWatch::~GeometryWatch() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::vector<std::string> GeometryWatch::Changes() {
  std::vector<std::string> changes;
  auto* x = static_cast<Display*>(display_);
  if (!x) return changes;
  // Every request another client had carried out before this one has sent its notices by now.
  XSync(x, False);
  while (XPending(x)) {
    XEvent e;
    XNextEvent(x, &e);
    if (e.type != CreateNotify && e.type != ConfigureNotify) continue;
    // A window's geometry as it was made is where its changes start from.
    const bool made = e.type == CreateNotify;
    const ::Window window = made ? e.xcreatewindow.window : e.xconfigure.window;
    const int values[4] = {made ? e.xcreatewindow.x : e.xconfigure.x,
                           made ? e.xcreatewindow.y : e.xconfigure.y,
                           made ? e.xcreatewindow.width : e.xconfigure.width,
                           made ? e.xcreatewindow.height : e.xconfigure.height};
    const std::string geometry = std::to_string(values[0]) + "," + std::to_string(values[1]) + " " +
                                 std::to_string(values[2]) + "x" + std::to_string(values[3]);
    auto it = last_.begin();
    while (it != last_.end() && it->first != window) ++it;
    // A window first met through a ConfigureNotify has no starting geometry on record, so that
    // notice counts as a change. One created at 0,0 640x480 is only recorded; a move to 10,20 then
    // returns "10,20 640x480".
    if (it == last_.end()) {
      last_.emplace_back(window, geometry);
      if (made) continue;
    } else if (it->second == geometry) {
      continue;
    } else {
      it->second = geometry;
    }
    changes.push_back(geometry);
  }
  return changes;
}

}  // namespace whole
