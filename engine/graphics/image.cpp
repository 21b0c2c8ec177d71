/*
 * Keeps decoded pictures in page-sized buffers, converts pixels between channel depths and writes
 * pictures out in surface formats. A picture starts empty in a shared list; AllocatePixels gives
 * it a buffer and its dimensions together, and WriteToSurface later reads them. Convert works
 * apart from that buffer, on memory the caller supplies: each pixel is split into four channels,
 * rescaled and packed again. Long loops report progress by pixel count.
 */
#include "engine/graphics/image.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// constinit makes the compiler reject any list that would need code to run at start-up, so images
// can be created from the first moment.
constinit VornObjectList g_images;

constexpr uint32_t kConvertCallbackPixels = 2048;
constexpr uint32_t kWriteCallbackPixels = 65536;

// Both tables are 4 x 4 grids read as row * 4 + column, and repeat over the picture every four
// pixels each way.
const uint8_t kDither5[16] = {0, 4, 1, 5, 6, 2, 7, 3, 1, 5, 0, 4, 7, 3, 6, 2};
const uint8_t kDither4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 2, 10, 0, 8, 14, 6, 12, 4};

inline void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// One channel in its stored form: an integer of 4, 8 or 16 bits, or a float.
enum Depth { kDepth4, kDepth8, kDepth16, kDepthFloat };

// Only one member is meaningful at a time: f for kDepthFloat, i for the integer depths.
struct Channel {
  uint32_t i;
  float f;
};

// Only the low two bits choose the depth, so formats 1 and 5 are both 8-bit; bit 2 marks the
// packed twin of a raw layout.
inline Depth DepthOf(uint32_t format) {
  static const Depth kDepths[4] = {kDepth4, kDepth8, kDepth16, kDepthFloat};
  return kDepths[format & 3];
}

inline uint32_t FromFloat(float v, uint32_t max) {
  // Clamped first: a value outside 0-1 (or NaN) must not wrap when narrowed.
  if (!(v > 0.0f)) return 0;
  // Returning max here also keeps large floats away from the cast, which is undefined when the
  // value does not fit. In between, the fraction is dropped: 0.5 with max 255 gives 127.
  if (v >= 1.0f) return max;
  return static_cast<uint32_t>(v * static_cast<float>(max));
}

inline Channel ConvertChannel(Channel c, Depth from, Depth to) {
  if (from == to) return c;
  static const uint32_t kMax[3] = {15, 255, 65535};
  static const float kInverse[3] = {1.0f / 15.0f, 1.0f / 255.0f, 1.0f / 65535.0f};
  Channel out = {0, 0.0f};
  if (from == kDepthFloat) {
    out.i = FromFloat(c.f, kMax[to]);
  } else if (to == kDepthFloat) {
    out.f = static_cast<float>(c.i) * kInverse[from];
  } else {
    // Full scale maps to full scale, rounding down: 4-bit 7 becomes 7 * 255 / 15 = 119, and 8-bit
    // 200 becomes 200 * 15 / 255 = 11. The largest product, 65535 * 255, fits 32 bits.
    out.i = c.i * kMax[to] / kMax[from];
  }
  return out;
}

// Channels in the order blue, green, red, alpha.
inline void ReadPixel(const uint8_t* p, uint32_t format, Channel c[4]) {
  switch (format & 3) {
    case 0: {
      // Low byte first, with alpha in the lowest four bits: bytes 0x34, 0x12 form 0x1234, so alpha
      // is 4, red 3, green 2 and blue 1.
      uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
      c[3].i = v & 15;
      c[2].i = (v >> 4) & 15;
      c[1].i = (v >> 8) & 15;
      c[0].i = (v >> 12) & 15;
      break;
    }
    case 1:
      for (int k = 0; k < 4; ++k) c[k].i = p[k];
      break;
    case 2:
      for (int k = 0; k < 4; ++k) {
        uint16_t v;
        // Copied by memcpy because the pixel address need not be aligned for the wider type.
        std::memcpy(&v, p + 2 * k, 2);
        c[k].i = v;
      }
      break;
    default:
      for (int k = 0; k < 4; ++k) std::memcpy(&c[k].f, p + 4 * k, 4);
      break;
  }
}

inline void WritePixel(uint8_t* p, uint32_t format, const Channel c[4]) {
  switch (format & 3) {
    case 0: {
      uint32_t v =
          (c[3].i & 15) | ((c[2].i & 15) << 4) | ((c[1].i & 15) << 8) | ((c[0].i & 15) << 12);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case 1:
      for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(c[k].i);
      break;
    case 2:
      for (int k = 0; k < 4; ++k) {
        uint16_t v = static_cast<uint16_t>(c[k].i);
        std::memcpy(p + 2 * k, &v, 2);
      }
      break;
    default:
      for (int k = 0; k < 4; ++k) std::memcpy(p + 4 * k, &c[k].f, 4);
      break;
  }
}

}  // namespace

namespace vorn_image {

uint8_t* AllocatePages(uint64_t bytes, bool zeroed) {
  // The upper limit keeps the rounding below from overflowing. It also refuses a size made from
  // one negative factor, which becomes huge as an unsigned number.
  if (bytes == 0 || bytes > (uint64_t{1} << 40)) return nullptr;
  // aligned_alloc wants a multiple of the alignment: 5000 bytes become 8192.
  size_t rounded = static_cast<size_t>((bytes + 4095) / 4096 * 4096);
  void* p = std::aligned_alloc(4096, rounded);
  if (p && zeroed) std::memset(p, 0, rounded);
  return static_cast<uint8_t*>(p);
}

void FreePages(uint8_t* pages) { std::free(pages); }

}  // namespace vorn_image

VornImage::VornImage() = default;

VornImage::~VornImage() { vorn_image::FreePages(pixels_); }

VornObjectList& VornImage::List() { return g_images; }

void VornImage::Initialize() { g_images.Init(); }

VornImage* VornImage::Create() {
  VornImage* image = new (std::nothrow) VornImage();
  if (image) g_images.InsertEnd(image);
  return image;
}

bool VornImage::AllocatePixels(int32_t width, int32_t height, int32_t pitch, bool zeroed) {
  // The new buffer is obtained before the old one is freed, so on failure the image keeps its
  // previous pixels and dimensions.
  uint8_t* pixels = vorn_image::AllocatePages(static_cast<uint64_t>(pitch) * height, zeroed);
  if (!pixels) return false;
  vorn_image::FreePages(pixels_);
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  pitch_ = pitch;
  return true;
}

uint32_t VornImage::DitherTo5(uint32_t value, int32_t x, int32_t y) {
  // Scaling first makes room for the offset: 255 gives 248, and with the largest offset 7 exactly
  // 255. For 100 the scaled value is 97; after the caller's shift by 3 most cells give 12, but
  // offset 7 reaches 104 and gives 13.
  return kDither5[(y & 3) * 4 + (x & 3)] + ((value * 249) >> 8);
}

uint32_t VornImage::DitherTo4(uint32_t value, int32_t x, int32_t y) {
  // The same scheme for a shift by 4: 255 scales to 241, and the largest offset, 14, brings it to
  // 255.
  return kDither4[(y & 3) * 4 + (x & 3)] + ((value * 242) >> 8);
}

void VornImage::Convert(int32_t width, int32_t height, uint32_t sourceFormat, const uint8_t* source,
                        uint32_t destinationFormat, uint8_t** destination,
                        VornProgressCallback callback) {
  if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr ||
      *destination == nullptr || sourceFormat > 7 || destinationFormat > 7)
    return;
  const uint32_t inBytes = vorn_zag::BytesPerPixel(sourceFormat);
  const uint32_t outBytes = vorn_zag::BytesPerPixel(destinationFormat);
  const Depth from = DepthOf(sourceFormat);
  const Depth to = DepthOf(destinationFormat);
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  uint8_t* out = *destination;
  // Equal depth means equal layout, so the pixels are copied whole, with a single progress call.
  // The two buffers must not overlap.
  if ((sourceFormat & 3) == (destinationFormat & 3)) {
    std::memcpy(out, source, count * inBytes);
    Progress(callback);
    return;
  }
  uint32_t sinceCallback = 0;
  for (uint64_t n = 0; n < count; ++n) {
    Channel c[4];
    ReadPixel(source + n * inBytes, sourceFormat, c);
    for (int k = 0; k < 4; ++k) c[k] = ConvertChannel(c[k], from, to);
    WritePixel(out + n * outBytes, destinationFormat, c);
    if (++sinceCallback == kConvertCallbackPixels) {
      sinceCallback = 0;
      Progress(callback);
    }
  }
}

uint32_t VornImage::GetBufferSize(uint32_t width, uint32_t height, uint32_t format) {
  return vorn_zag::GetBufferSize(width, height, format);
}

uint32_t VornImage::IsCompressedFormat(uint32_t format) {
  return vorn_zag::IsCompressedFormat(format) ? 1 : 0;
}

// Hands out the image's own buffer, not a copy; the pointer dies with the image or when
// AllocatePixels replaces the buffer.
void VornImage::GetPixels(uint8_t** pixels, int32_t* pitch) {
  if (pixels) *pixels = pixels_;
  if (pitch) *pitch = pitch_;
}

void VornImage::GetSize(int32_t* width, int32_t* height) {
  if (width) *width = width_;
  if (height) *height = height_;
}

uint32_t VornImage::WriteToSurface(void* bits, int32_t pitch, D3DFORMAT format,
                                   VornProgressCallback callback) {
  // Formats are checked before any row is touched, so a refused one leaves the target memory
  // unchanged.
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: break;
    default: return 0;
  }
  if (bits == nullptr || pixels_ == nullptr) return 0;
  uint8_t* dstRow = static_cast<uint8_t*>(bits);
  const uint8_t* srcRow = pixels_;
  uint32_t sinceCallback = 0;
  for (int32_t y = 0; y < height_; ++y, dstRow += pitch, srcRow += pitch_) {
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
      std::memcpy(dstRow, srcRow, static_cast<size_t>(width_) * 4);
      sinceCallback += width_;
      // The remainder is carried over: at width 1920 the 35th row brings the count to 67200, which
      // makes one call and leaves 1664.
      while (sinceCallback >= kWriteCallbackPixels) {
        sinceCallback -= kWriteCallbackPixels;
        Progress(callback);
      }
      continue;
    }
    for (int32_t x = 0; x < width_; ++x) {
      const uint8_t* p = srcRow + 4 * x;
      const uint32_t b = p[0], g = p[1], r = p[2], a = p[3];
      uint32_t v;
      switch (format) {
        case D3DFMT_R5G6B5:
          // Green keeps six bits, hence its shift by 2, but shares the five-bit dither.
          v = ((DitherTo5(r, x, y) >> 3) << 11) | ((DitherTo5(g, x, y) >> 2) << 5) |
              (DitherTo5(b, x, y) >> 3);
          break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
          // One bit of alpha is a plain threshold, set from 128 upwards, and is not dithered.
          v = (a > 127 ? 0x8000u : 0u) | ((DitherTo5(r, x, y) >> 3) << 10) |
              ((DitherTo5(g, x, y) >> 3) << 5) | (DitherTo5(b, x, y) >> 3);
          break;
        default:  // A4R4G4B4, X4R4G4B4
          // Alpha is dithered too, yet the ends hold in every cell: 0 stays 0 and 255 stays 15.
          v = ((DitherTo4(a, x, y) >> 4) << 12) | ((DitherTo4(r, x, y) >> 4) << 8) |
              ((DitherTo4(g, x, y) >> 4) << 4) | (DitherTo4(b, x, y) >> 4);
          break;
      }
      const uint16_t packed = static_cast<uint16_t>(v);
      std::memcpy(dstRow + 2 * x, &packed, 2);
      if (++sinceCallback == kWriteCallbackPixels) {
        sinceCallback = 0;
        Progress(callback);
      }
    }
  }
  return 1;
}
