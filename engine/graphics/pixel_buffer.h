// VornPixelBuffer: a locked picture as the pixel-rectangle copies take it.
#pragma once

#include <cstdint>

#include "engine/core/system.h"

struct VornPixelBuffer {
  void* bits = nullptr;  // first pixel
  int32_t pitch = 0;     // bytes from one row to the next
  int32_t width = 0;
  int32_t height = 0;
};
