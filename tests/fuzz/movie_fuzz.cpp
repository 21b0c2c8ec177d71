// Fuzz target of a movie file's pictures as far as our own code reads them: the input is the
// whole file. Its picture track is opened (the container, the stream's bounds, the first
// frame), up to eight frames are decoded and each is copied into surface memory of the movie's
// size in the three formats movies play into, then the track seeks back to its start. A copied
// frame never writes outside its surface (only the surface's own bytes are addressable, so
// the sanitizer sees any overrun). The file's sound is the movie_sound target's.
//
// Pictures are held to 512 pixels a side here instead of the reader's 4096 (a test control
// the reader applies with the same checks: the container's sizes, the decoder's request for a
// picture's memory, the first picture's size). A run's time grows with its picture's area (the
// memory taken and cleared, the decoding, the copies), and the corpus soon holds pictures of
// every size the bound lets through: with the whole bound it ran at about half the speed. 512
// still admits the game's own 320 x 240 movie, and the reader's code is the same at either
// bound; the copies of larger pictures are the movie_frame target's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <sanitizer/asan_interface.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "platform/dshow/movie_picture.h"
#include "platform/testing/media.h"
#include "tests/fuzz/movie_input.h"

using fuzz::Check;
using platform::dshow::MovieTrack;
using platform::dshow::PictureConverter;

namespace {

// The converters of the last 64 kinds of picture (the decoder's pixel format and the picture
// size), kept across runs as one serves a whole movie: inputs taken from the same seed mostly
// share theirs, a corpus holds many more kinds than a handful, and making a scaler costs more
// than the rest of a run's copies. A movie
// whose pictures change format midway still has its converter make the scaler anew.
class Converters {
 public:
  PictureConverter& For(const AVCodecContext* codec) {
    const Source source{codec->pix_fmt, codec->width, codec->height};
    for (Slot& slot : slots_)
      if (slot.converter && slot.source == source) return *slot.converter;
    Slot& slot = slots_[next_++ % slots_.size()];
    slot.source = source;
    slot.converter = std::make_unique<PictureConverter>();
    return *slot.converter;
  }

 private:
  struct Source {
    int format, width, height;
    bool operator==(const Source&) const = default;
  };
  struct Slot {
    Source source{};
    std::unique_ptr<PictureConverter> converter;
  };
  std::array<Slot, 64> slots_;
  std::size_t next_ = 0;
};

// Surface memory, kept across copies: the larger surfaces would otherwise be mapped afresh for
// every frame. Only the surface's own bytes are addressable, so the sanitizer sees a write past
// its end as it would past a block of exactly its size.
class Surface {
 public:
  uint8_t* Take(size_t size) {
    if (size > capacity_) {
      ASAN_UNPOISON_MEMORY_REGION(block_.get(), capacity_);
      block_.reset(new uint8_t[size]);
      capacity_ = open_ = size;
    }
    ASAN_UNPOISON_MEMORY_REGION(block_.get(), size);
    if (open_ > size) ASAN_POISON_MEMORY_REGION(block_.get() + size, open_ - size);
    open_ = size;
    return block_.get();
  }

 private:
  std::unique_ptr<uint8_t[]> block_;
  size_t capacity_ = 0;
  size_t open_ = 0;  // bytes from the block's start that are addressable
};

constexpr int kSide = 512;  // the bound on a picture's sides in this target

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::BoundMoviePictures(kSide);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<MovieTrack> track =
      fuzz::OpenMovieTrack(data, size, platform::dshow::TrackKind::kVideo);
  if (!track) return 0;
  const int width = track->codec()->width, height = track->codec()->height;
  Check(width > 0 && height > 0 && width <= kSide && height <= kSide);
  // One input in eight (by its length) goes through a converter all such inputs share, as a
  // player's one converter sees movie after movie: that one makes its scaler anew whenever the
  // picture size or format differs from the last input's.
  static Converters converters;
  static PictureConverter shared;
  PictureConverter& converter = size % 8 == 0 ? shared : converters.For(track->codec());
  static Surface surface;
  const D3DFORMAT formats[3] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  for (int n = 0; n < 8; ++n) {
    const AVFrame* frame = track->Next();
    if (!frame) break;
    Check(frame->width <= kSide && frame->height <= kSide);  // a larger one ends the stream
    track->TimeOf(frame);
    const D3DFORMAT format = formats[n % 3];
    const int pitch = width * platform::dshow::MovieFormatBytes(format) + (n & 1) * 4;
    uint8_t* to = surface.Take(static_cast<size_t>(pitch) * height);
    const bool copied = converter.Convert(frame, format, to, pitch, width, height);
    Check(!copied || (frame->width == width && frame->height == height));
  }
  track->Seek(0);
  track->Next();
  return 0;
}
