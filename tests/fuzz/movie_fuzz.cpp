// Fuzz target of a movie file's pictures as far as our own code reads them: the input is the
// whole file. Its picture track is opened (the container, the stream's bounds, the first
// frame), up to eight frames are decoded and each is copied into surface memory of the movie's
// size in the three formats movies play into, then the track seeks back to its start. A copied
// frame never writes outside its surface (the surface is exactly its size, so the sanitizer
// sees any overrun). The file's sound is the movie_sound target's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "platform/dshow/movie_picture.h"
#include "tests/fuzz/movie_input.h"

using fuzz::Check;
using platform::dshow::MovieTrack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<MovieTrack> track =
      fuzz::OpenMovieTrack(data, size, platform::dshow::TrackKind::kVideo);
  if (!track) return 0;
  const int width = track->codec()->width, height = track->codec()->height;
  Check(width > 0 && height > 0 && width <= MovieTrack::kMaxSide && height <= MovieTrack::kMaxSide);
  // One converter for every run, as one serves a whole movie: its scaler is made again only
  // when a picture's size or format differs from the last one's.
  static platform::dshow::PictureConverter converter;
  const D3DFORMAT formats[3] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  for (int n = 0; n < 8; ++n) {
    const AVFrame* frame = track->Next();
    if (!frame) break;
    track->TimeOf(frame);
    const D3DFORMAT format = formats[n % 3];
    const int pitch = width * platform::dshow::MovieFormatBytes(format) + (n & 1) * 4;
    std::vector<uint8_t> surface(static_cast<size_t>(pitch) * height);
    const bool copied = converter.Convert(frame, format, surface.data(), pitch, width, height);
    Check(!copied || (frame->width == width && frame->height == height));
  }
  track->Seek(0);
  track->Next();
  return 0;
}
