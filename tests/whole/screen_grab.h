// What an X display shows (the root window's pixels, read from the server), and another client
// passing through it.
#pragma once

#include <string>

#include "whole_support.h"

namespace whole {

// The whole screen of `display` as 0x00RRGGBB pixels; an empty picture when it cannot be read.
Picture GrabScreen(const std::string& display);

// A window of another client on `display` takes the keyboard focus as programs do where no
// window manager runs (the focus reverting to no window), holds it for `holdMs` and goes away.
// True when it had the focus.
bool PassingWindowTakesFocus(const std::string& display, int holdMs);

}  // namespace whole
