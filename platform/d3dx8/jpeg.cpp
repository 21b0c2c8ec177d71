// JPEG files through libjpeg. libjpeg reports fatal errors through its error manager, which
// here jumps back to the decoder; nothing with a destructor lives across that jump.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8image {
namespace {

// The base must stay the first member: libjpeg holds only a pointer to it, which OnError casts
// back to the whole structure.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, so this jumps to the setjmp in
// DecodeJpeg.
void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr) {}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Picture* picture, bool pixels) {
  if (data == nullptr || size < 4 || size > 0x7FFFFFFF) return false;
  jpeg_decompress_struct info;
  ErrorManager errors;
  // This fills in the default handlers, so the two replacements must be set after it.
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.output_message = OnMessage;
  // It changes between setjmp and a possible longjmp, so without volatile its value after the jump
  // would be indeterminate. Starting as null makes the free in the error branch harmless before
  // the allocation.
  JSAMPLE* volatile row = nullptr;
  if (setjmp(errors.jump)) {
    std::free(row);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 ||
      info.image_height == 0 ||
      static_cast<uint64_t>(info.image_width) * info.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  picture->width = info.image_width;
  picture->height = info.image_height;
  picture->format = D3DFMT_R8G8B8;
  picture->fileFormat = D3DXIFF_JPG;
  if (!pixels) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  // The output colour space has to be chosen after the header is read, which sets a default, and
  // before decompression starts.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(info.output_width) * 3));
  if (row == nullptr || info.output_components != 3) {
    std::free(row);
    jpeg_destroy_decompress(&info);
    return false;
  }
  picture->argb.resize(static_cast<size_t>(info.output_width) * info.output_height);
  while (info.output_scanline < info.output_height) {
    // Reading a scanline advances output_scanline, so the row number is taken beforehand.
    uint32_t y = info.output_scanline;
    JSAMPLE* rows[1] = {row};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint32_t* out = picture->argb.data() + static_cast<size_t>(y) * info.output_width;
    for (uint32_t x = 0; x < info.output_width; ++x)
      out[x] = 0xFF000000u | (static_cast<uint32_t>(row[3 * x]) << 16) |
               (static_cast<uint32_t>(row[3 * x + 1]) << 8) | row[3 * x + 2];
  }
  bool complete = info.output_scanline == info.output_height;
  std::free(row);
  // jpeg_finish_decompress can still raise an error and jump back; the null keeps the error branch
  // from freeing the row a second time.
  row = nullptr;
  // Finishing before all scanlines are read is itself a libjpeg error, so an incomplete picture
  // goes straight to destroy, which releases everything in either case.
  if (complete) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (!complete) picture->argb.clear();
  return complete;
}

}  // namespace d3dx8image
