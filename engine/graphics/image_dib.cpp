/*
 * Unpacks device-independent bitmaps of seven bit depths into an image's 32-bit pixels, top row
 * first. The public readers merely supply the depth and a row alignment in pixels; ReadDib checks
 * the header, allocates the buffer and then decodes pixel by pixel. Nothing in the image changes
 * until the header has passed and the buffer exists.
 */
#include <cstring>

#include "engine/graphics/image.h"

namespace {

constexpr uint32_t kCallbackPixels = 65536;

// Repeats the top bits at the bottom so that the range is filled: 31 becomes 255 and 16 becomes
// 132, where a bare shift would stop at 248.
inline uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }

}  // namespace

uint32_t VornImage::ReadDib(const BITMAPINFO* info, const uint8_t* rows, uint32_t bits,
                            int32_t pitchAlign, VornProgressCallback callback) {
  if (info == nullptr || rows == nullptr) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int64_t width = h.biWidth;
  const bool topDown = h.biHeight < 0;
  // Widened before the sign is turned, since the lowest 32-bit value has no positive counterpart.
  const int64_t height = topDown ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (width <= 0 || height <= 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > vorn_zag::kMaxPixels)
    return 0;
  // Rounds the output row up in pixels: width 10 with alignment 8 gives 16 pixels, a pitch of 64
  // bytes.
  const int64_t alignedWidth = (width + pitchAlign - 1) / pitchAlign * pitchAlign;
  if (!AllocatePixels(static_cast<int32_t>(width), static_cast<int32_t>(height),
                      static_cast<int32_t>(alignedWidth * 4)))
    return 0;

  // Source rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, stored in 32 bytes.
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  uint32_t paletteSize = 0;
  if (bits >= 2 && bits <= 8) {
    paletteSize = 1u << bits;
    // Zero means a full palette, and a count above the depth's maximum is ignored. The size is
    // therefore at least 1, and paletteSize - 1 below cannot wrap.
    if (h.biClrUsed != 0 && h.biClrUsed < paletteSize) paletteSize = h.biClrUsed;
  }
  const RGBQUAD* palette = info->bmiColors;

  uint32_t sinceCallback = 0;
  for (int64_t y = 0; y < height; ++y) {
    // For bottom-up rows the first output row comes from the last stored one.
    const uint8_t* src = rows + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    uint8_t* out = pixels_ + static_cast<uint64_t>(pitch_) * static_cast<uint64_t>(y);
    for (int64_t x = 0; x < width; ++x, out += 4) {
      switch (bits) {
        case 1: {
          // One-bit pictures do not use the palette: a set bit is white, a clear one black.
          uint8_t v = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
          out[0] = out[1] = out[2] = v;
          out[3] = 255;
          break;
        }
        case 2:
        case 4:
        case 8: {
          const uint32_t perByte = 8 / bits;
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0.
          const uint32_t shift = (perByte - 1 - static_cast<uint32_t>(x % perByte)) * bits;
          uint32_t index = (src[x / perByte] >> shift) & ((1u << bits) - 1);
          if (index >= paletteSize) index = paletteSize - 1;
          out[0] = palette[index].rgbBlue;
          out[1] = palette[index].rgbGreen;
          out[2] = palette[index].rgbRed;
          out[3] = 255;
          break;
        }
        case 16: {
          uint32_t v =
              static_cast<uint32_t>(src[2 * x]) | (static_cast<uint32_t>(src[2 * x + 1]) << 8);
          // Read as five bits a channel with blue lowest; the top bit is ignored and alpha is set
          // opaque.
          out[0] = static_cast<uint8_t>(Widen5(v & 31));
          out[1] = static_cast<uint8_t>(Widen5((v >> 5) & 31));
          out[2] = static_cast<uint8_t>(Widen5((v >> 10) & 31));
          out[3] = 255;
          break;
        }
        case 24:
          std::memcpy(out, src + 3 * x, 3);
          out[3] = 255;
          break;
        // The fourth byte is taken over as alpha just as it is stored.
        default: std::memcpy(out, src + 4 * x, 4); break;
      }
      if (++sinceCallback == kCallbackPixels) {
        sinceCallback = 0;
        if (callback) callback(0);
      }
    }
  }
  return 1;
}

uint32_t VornImage::ReadDib1(const BITMAPINFO* info, const uint8_t* bits,
                             VornProgressCallback callback) {
  return ReadDib(info, bits, 1, 8, callback);
}
uint32_t VornImage::ReadDib2(const BITMAPINFO* info, const uint8_t* bits,
                             VornProgressCallback callback) {
  return ReadDib(info, bits, 2, 8, callback);
}
uint32_t VornImage::ReadDib4(const BITMAPINFO* info, const uint8_t* bits,
                             VornProgressCallback callback) {
  return ReadDib(info, bits, 4, 8, callback);
}
uint32_t VornImage::ReadDib8(const BITMAPINFO* info, const uint8_t* bits,
                             VornProgressCallback callback) {
  // Alignment 2 makes a width of 5 take 6 pixels, or 24 bytes, a row; the readers above would use
  // 32.
  return ReadDib(info, bits, 8, 2, callback);
}
uint32_t VornImage::ReadDib16(const BITMAPINFO* info, const uint8_t* bits,
                              VornProgressCallback callback) {
  return ReadDib(info, bits, 16, 2, callback);
}
uint32_t VornImage::ReadDib24(const BITMAPINFO* info, const uint8_t* bits,
                              VornProgressCallback callback) {
  return ReadDib(info, bits, 24, 4, callback);
}
uint32_t VornImage::ReadDib32(const BITMAPINFO* info, const uint8_t* bits,
                              VornProgressCallback callback) {
  return ReadDib(info, bits, 32, 4, callback);
}
