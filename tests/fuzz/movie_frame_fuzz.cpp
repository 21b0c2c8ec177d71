// Fuzz target of a movie's picture copy on its own: decoded frames of any pixel format, size and
// contents, as a damaged movie's decoder may hand them over, copied into surface memory of the
// movie's size in the three formats movies play into and in one they do not. The input's first
// five bytes pick the frame's pixel format (one a decoder gives, or any value at all), its width
// and height (1 to 64), the surface's size (the frame's, or one pixel off either way) and the
// rows' spare bytes; the rest fills the frame's planes, repeated. A refused copy writes nothing;
// an accepted one stays inside the surface (which is exactly its size; the spare bytes at a
// row's end are the surface's to use), and a 16-bit copy keeps the top bits of what the 32-bit
// copy of the same frame holds. (The whole file through the library
// is the movie and movie_sound targets': opening it costs far more than this copy.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "platform/dshow/movie_picture.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Pixel formats the movie decoders give.
constexpr AVPixelFormat kDecoded[] = {
    AV_PIX_FMT_YUV420P,  AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P,     AV_PIX_FMT_YUVJ422P,
    AV_PIX_FMT_YUV444P,  AV_PIX_FMT_YUV410P,  AV_PIX_FMT_YUV411P,     AV_PIX_FMT_NV12,
    AV_PIX_FMT_YUYV422,  AV_PIX_FMT_UYVY422,  AV_PIX_FMT_GRAY8,       AV_PIX_FMT_PAL8,
    AV_PIX_FMT_RGB24,    AV_PIX_FMT_BGR24,    AV_PIX_FMT_BGRA,        AV_PIX_FMT_RGB565LE,
    AV_PIX_FMT_RGB555LE, AV_PIX_FMT_YUVA420P, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_MONOBLACK,
};
constexpr int kDecodedCount = sizeof kDecoded / sizeof kDecoded[0];

constexpr D3DFORMAT kSurfaces[4] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                    D3DFMT_A8R8G8B8};
constexpr uint8_t kUntouched = 0xA5;

struct Frame {
  AVFrame* frame = av_frame_alloc();
  ~Frame() { av_frame_free(&frame); }
};

// The frame's planes, filled from `bytes` over and over (a zero byte when there are none).
void Fill(AVFrame* frame, const uint8_t* bytes, size_t size) {
  size_t at = 0;
  for (int p = 0; p < AV_NUM_DATA_POINTERS && frame->buf[p]; ++p) {
    uint8_t* to = frame->buf[p]->data;
    for (size_t n = 0; n < frame->buf[p]->size; ++n, ++at) to[n] = size ? bytes[at % size] : 0;
  }
}

// Copies the frame into a surface of width x height pixels; true when accepted.
bool Copy(platform::dshow::PictureConverter* converter, const AVFrame* frame, D3DFORMAT format,
          int width, int height, int spare, std::vector<uint8_t>* surface, int* pitch) {
  const int bytes = platform::dshow::MovieFormatBytes(format);
  *pitch = width * (bytes ? bytes : 4) + spare;
  surface->assign(static_cast<size_t>(*pitch) * height, kUntouched);
  const bool copied = converter->Convert(frame, format, surface->data(), *pitch, width, height);
  if (!copied) {
    for (uint8_t b : *surface) Check(b == kUntouched);
    return false;
  }
  Check(bytes != 0 && frame->width == width && frame->height == height);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int pick = data[0];
  const AVPixelFormat pixels =
      pick < 128 ? kDecoded[pick % kDecodedCount] : static_cast<AVPixelFormat>(pick - 130);
  const int width = 1 + (data[1] & 63), height = 1 + (data[2] & 63);
  // Bits 0-1: the surface's width against the frame's (same, same, one less, one more); bits 2-3
  // its height so; bits 4-5 the surface format.
  const int off[4] = {0, 0, -1, 1};
  const int surfaceWidth = width + off[data[3] & 3], surfaceHeight = height + off[data[3] >> 2 & 3];
  const D3DFORMAT format = kSurfaces[data[3] >> 4 & 3];
  const int spare = (data[4] & 3) * 4;
  data += 5;
  size -= 5;

  static platform::dshow::PictureConverter converter;
  Frame made;
  AVFrame* frame = made.frame;
  frame->format = pixels;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame, 0) < 0) return 0;
  Fill(frame, data, size);

  std::vector<uint8_t> surface, wide;
  int pitch = 0, widePitch = 0;
  const bool copied =
      Copy(&converter, frame, format, surfaceWidth, surfaceHeight, spare, &surface, &pitch);
  if (!copied || format == D3DFMT_X8R8G8B8) return 0;
  // The same frame at 32 bits: the 16-bit copy holds its top bits.
  Check(Copy(&converter, frame, D3DFMT_X8R8G8B8, width, height, 0, &wide, &widePitch));
  const bool six = format == D3DFMT_R5G6B5;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* bgra = wide.data() + static_cast<size_t>(y) * widePitch + 4 * x;
      const uint16_t expected =
          six ? static_cast<uint16_t>((bgra[2] >> 3) << 11 | (bgra[1] >> 2) << 5 | bgra[0] >> 3)
              : static_cast<uint16_t>((bgra[2] >> 3) << 10 | (bgra[1] >> 3) << 5 | bgra[0] >> 3);
      uint16_t got;
      std::memcpy(&got, surface.data() + static_cast<size_t>(y) * pitch + 2 * x, 2);
      Check(got == expected);
    }
  return 0;
}
