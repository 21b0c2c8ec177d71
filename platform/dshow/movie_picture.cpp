/*
 * Turns a decoded frame into the pixels of a movie surface. Convert first rejects a format, size
 * or pitch it cannot serve, then makes or reuses one scaler for the frame's source format and
 * size. 32-bit output is scaled straight into the caller's rows; 16-bit output goes through bgra_
 * and is packed row by row. The scaler and bgra_ are kept between calls, so one converter must not
 * be used by two threads at once.
 */
#include "platform/dshow/movie_picture.h"

#include <bit>
#include <cstring>

#include "platform/d3d8/format.h"
#include "platform/dshow/av_library.h"

namespace platform::dshow {
namespace {

// Each pixel is read as one word and written as one (the bytes of a BGRA pixel in memory are
// its word's low to high bytes on this little-endian platform).
template <int RBits, int GBits, int BBits>
void PackRow(const std::uint8_t* bgra, int width, std::uint8_t* dest) {
  static_assert(std::endian::native == std::endian::little);
  for (int x = 0; x < width; ++x, bgra += 4, dest += 2) {
    std::uint32_t pixel;
    std::memcpy(&pixel, bgra, 4);
    // For 5-6-5 the shifts are 3, 10 and 19: blue 0xFF, green 0x80 and red 0x40 become 31, 32 and
    // 8, packed as 0x441F. With 5-5-5 the top bit stays 0.
    const unsigned b = (pixel >> (8 - BBits)) & ((1u << BBits) - 1),
                   g = (pixel >> (16 - GBits)) & ((1u << GBits) - 1),
                   r = (pixel >> (24 - RBits)) & ((1u << RBits) - 1);
    const auto out = static_cast<std::uint16_t>((r << (GBits + BBits)) | (g << BBits) | b);
    std::memcpy(dest, &out, 2);
  }
}

}  // namespace

// Movies play into the three formats the converter writes; sizes from the platform's table.
int MovieFormatBytes(D3DFORMAT format) {
  const bool played =
      format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
  return played ? static_cast<int>(d3d8dev::PixelBytes(format)) : 0;
}

PictureConverter::~PictureConverter() {
  if (sws_) Av()->sws_freeContext(sws_);
}

bool PictureConverter::Convert(const AVFrame* frame, D3DFORMAT format, std::uint8_t* dest,
                               int pitch, int width, int height) {
  const int bytes = MovieFormatBytes(format);
  if (bytes == 0 || width <= 0 || height <= 0 || pitch < width * bytes || frame->width != width ||
      frame->height != height)
    return false;
  const AvLibrary& av = *Av();
  if (!sws_ || frame->format != sws_format_ || width != sws_width_ || height != sws_height_) {
    // Freeing null is allowed, so the first call passes here too. If the new scaler cannot be
    // made, sws_ is null and the next call tries again.
    av.sws_freeContext(sws_);
    sws_ = av.sws_getCachedContext(
        nullptr, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
        AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    sws_format_ = frame->format;
    sws_width_ = width;
    sws_height_ = height;
  }
  if (format == D3DFMT_X8R8G8B8) {
    std::uint8_t* planes[4] = {dest, nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    return av.sws_scale(sws_, frame->data, frame->linesize, 0, height, planes, pitches) == height;
  }
  bgra_.resize(static_cast<std::size_t>(width) * 4 * height);
  std::uint8_t* planes[4] = {bgra_.data(), nullptr, nullptr, nullptr};
  int pitches[4] = {width * 4, 0, 0, 0};
  if (av.sws_scale(sws_, frame->data, frame->linesize, 0, height, planes, pitches) != height)
    return false;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bgra_.data() + static_cast<std::size_t>(y) * width * 4;
    // The destination steps by pitch, which may exceed width * 2; the padding bytes are left
    // alone.
    std::uint8_t* to = dest + static_cast<std::ptrdiff_t>(y) * pitch;
    if (format == D3DFMT_R5G6B5)
      PackRow<5, 6, 5>(row, width, to);
    else
      PackRow<5, 5, 5>(row, width, to);
  }
  return true;
}

}  // namespace platform::dshow
