// What an X display shows: the root window's pixels, read from the server.
#pragma once

#include <string>

#include "whole_support.h"

namespace whole {

// The whole screen of `display` as 0x00RRGGBB pixels; an empty picture when it cannot be read.
Picture GrabScreen(const std::string& display);

}  // namespace whole
