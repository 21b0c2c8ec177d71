// Fuzz target of the BMP reader behind the image-file loaders: header only, then pixels.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx8/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d3dx8image::Picture info;
  bool header = d3dx8image::DecodeBmp(data, size, &info, false);
  d3dx8image::Picture picture;
  bool whole = d3dx8image::DecodeBmp(data, size, &picture, true);
  // The two passes must agree, and a decoded picture must be complete.
  if (header != whole) __builtin_trap();
  if (whole && picture.argb.size() != static_cast<size_t>(picture.width) * picture.height)
    __builtin_trap();
  return 0;
}
