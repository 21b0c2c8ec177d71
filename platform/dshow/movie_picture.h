// Internal: decoded movie pictures into surface memory. Every picture is first converted by
// libswscale to 32-bit BGRA at its own size (SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT,
// alpha 0xFF); the 16-bit formats then keep the top bits of each channel (no dithering).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8types.h"

struct AVFrame;
struct SwsContext;

namespace platform::dshow {

// Bytes a pixel of the surface formats movies are delivered in (X8R8G8B8, R5G6B5,
// X1R5G5B5); 0 for any other format.
int MovieFormatBytes(D3DFORMAT format);

class PictureConverter {
 public:
  PictureConverter() = default;
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // Writes the frame into `dest`, a surface of width x height pixels with rows `pitch` bytes
  // apart. False when the frame cannot be converted, and for a frame of another size (a
  // damaged movie may change its picture size midway): nothing is written then.
  bool Convert(const AVFrame* frame, D3DFORMAT format, std::uint8_t* dest, int pitch, int width,
               int height);

 private:
  SwsContext* sws_ = nullptr;
  // The source sws_ was made for. The library's own cache check cannot serve: it compares the
  // format the scaler keeps, which for a full-range (JPEG) format is the plain one, so it made
  // the scaler anew for every full-range picture and kept the full-range one for a plain
  // picture of the same size.
  int sws_format_ = -1;
  int sws_width_ = 0;
  int sws_height_ = 0;
  std::vector<std::uint8_t> bgra_;
};

}  // namespace platform::dshow
