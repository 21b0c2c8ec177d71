// A drawn rectangle as a tuple that tests compare and print whole.
#pragma once

#include <tuple>

#include "platform/win32.h"

using Rect = std::tuple<int, int, int, int>;
inline Rect R(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
