// Fuzz target of the image files the D3DX loaders read, picked by their signature: PNG (over
// libpng), JPEG (over libjpeg) and BMP. The header-only pass and the whole decode agree, and
// a decoded picture holds exactly its width times its height pixels within the size bound.
// The whole decode runs for pictures of up to kWholePixels pixels (and for every input whose
// header is refused): a larger one takes the same branches of the decoders with more rows and
// columns, and a short JPEG stream of a large picture decodes in full (the library fills in
// what is missing), which would cost milliseconds a run. The header pass sees every size.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx8/image_decode.h"

namespace {
constexpr uint64_t kWholePixels = 128 * 128;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d3dx8image::Picture info;
  const bool header = d3dx8image::DecodeImage(data, size, &info, false);
  if (header && uint64_t{info.width} * info.height > kWholePixels) return 0;
  d3dx8image::Picture picture;
  const bool whole = d3dx8image::DecodeImage(data, size, &picture, true);
  if (whole && !header) __builtin_trap();
  if (whole && (picture.width != info.width || picture.height != info.height ||
                uint64_t{picture.width} * picture.height > d3dx8image::kMaxPixels ||
                picture.argb.size() != size_t{picture.width} * picture.height))
    __builtin_trap();
  return 0;
}
