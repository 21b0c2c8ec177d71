// VornPixelBuffer: a locked picture as the pixel-rectangle copies take it, and the pixel sizes
// of the formats those copies handle.
#pragma once

#include <cstdint>

#include "engine/core/system.h"
#include "platform/d3d8.h"

struct VornPixelBuffer {
  void* bits = nullptr;  // first pixel
  int32_t pitch = 0;     // bytes from one row to the next
  int32_t width = 0;
  int32_t height = 0;
};

namespace vorn_pixels {

// Bytes a pixel of the 32- and 16-bit RGB formats the engine's own pixel loops handle (the
// rectangle copies, the fitting of textures to free memory); 0 for every other format.
uint32_t RgbBytes(D3DFORMAT format);

}  // namespace vorn_pixels
