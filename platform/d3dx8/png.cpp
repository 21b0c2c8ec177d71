// PNG files through libpng's simplified reader.
#include <png.h>

#include <cstring>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8image {

// Reads a PNG from memory into a Picture: always its size and format, and its pixels only on
// request. Every exit after a successful begin either frees the image or has finished the read.
bool DecodePng(const uint8_t* data, size_t size, Picture* picture, bool pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // Widening to 64 bits keeps a huge width times height from wrapping below the limit.
  if (image.width == 0 || image.height == 0 ||
      static_cast<uint64_t>(image.width) * image.height > kMaxPixels) {
    png_image_free(&image);
    return false;
  }
  picture->width = image.width;
  picture->height = image.height;
  picture->fileFormat = D3DXIFF_PNG;
  // Must come before image.format is set to the output layout below, which always has alpha.
  picture->format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
  if (!pixels) {
    png_image_free(&image);
    return true;
  }
  // BGRA bytes in memory are one little-endian ARGB word a pixel.
  image.format = PNG_FORMAT_BGRA;
  picture->argb.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, picture->argb.data(),
                             static_cast<png_int_32>(image.width * 4), nullptr)) {
    png_image_free(&image);
    picture->argb.clear();
    return false;
  }
  return true;
}

}  // namespace d3dx8image
