// What an X display shows (the root window's pixels, read from the server), another client
// passing through it, and the geometry changes of its windows.
#pragma once

#include <string>
#include <vector>

#include "whole_support.h"

namespace whole {

// The whole screen of `display` as 0x00RRGGBB pixels; an empty picture when it cannot be read.
Picture GrabScreen(const std::string& display);

// A window of another client on `display` takes the keyboard focus as programs do where no
// window manager runs (the focus reverting to no window), holds it for `holdMs` and goes away.
// True when it had the focus.
bool PassingWindowTakesFocus(const std::string& display, int holdMs);

// The places and sizes the server gives to the top-level windows of `display`, as another client
// sees them: each change, in order, as "x,y wxh" (a notice that repeats the last geometry of its
// window, as a raise does, is left out). Opened before the windows it is to see.
class GeometryWatch {
 public:
  explicit GeometryWatch(const std::string& display);
  ~GeometryWatch();
  GeometryWatch(const GeometryWatch&) = delete;
  GeometryWatch& operator=(const GeometryWatch&) = delete;
  bool Open() const { return display_ != nullptr; }
  // The changes the server has made since the last call (or since the watch was opened).
  std::vector<std::string> Changes();

 private:
  void* display_ = nullptr;
  std::vector<std::pair<unsigned long, std::string>> last_;
};

}  // namespace whole
