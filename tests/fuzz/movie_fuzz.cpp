// Fuzz target of a movie file as far as our own code reads it: the input is the whole file.
// Its picture track is opened (the container, the stream's bounds, the first frame), up to
// eight frames are decoded and each is copied into surface memory of the movie's size in the
// three formats movies play into; its sound track is opened and played into the null mixer.
// A refused track says why with a failure code; a copied frame never writes outside its
// surface (the surface is exactly its size, so the sanitizer sees any overrun).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "platform/dshow.h"
#include "platform/dshow/movie_picture.h"
#include "platform/dshow/movie_sound.h"
#include "platform/dshow/movie_track.h"
#include "platform/testing/audio.h"

using platform::dshow::MovieTrack;
using platform::dshow::TrackKind;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Pictures(const uint8_t* data, size_t size) {
  HRESULT error = S_OK;
  std::unique_ptr<MovieTrack> track = MovieTrack::OpenBytes(data, size, TrackKind::kVideo, &error);
  if (!track) {
    Check(error == VFW_E_INVALID_FILE_FORMAT || error == VFW_E_UNSUPPORTED_STREAM);
    return;
  }
  Check(error == S_OK);
  const int width = track->codec()->width, height = track->codec()->height;
  Check(width > 0 && height > 0 && width <= MovieTrack::kMaxSide && height <= MovieTrack::kMaxSide);
  platform::dshow::PictureConverter converter;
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
}

void Sound(const uint8_t* data, size_t size) {
  HRESULT error = S_OK;
  std::unique_ptr<MovieTrack> track = MovieTrack::OpenBytes(data, size, TrackKind::kAudio, &error);
  if (!track) {
    Check(error == VFW_E_INVALID_FILE_FORMAT || error == VFW_E_UNSUPPORTED_STREAM);
    return;
  }
  std::unique_ptr<platform::dshow::MovieSound> sound =
      platform::dshow::MovieSound::Create(std::move(track));
  if (!sound) return;
  sound->Run();
  platform::testing::RenderAudio(4096);
  sound->Seek(0);
  platform::testing::RenderAudio(1024);
  sound->Stop();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::UseNullAudioSink();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pictures(data, size);
  Sound(data, size);
  Check(platform::testing::AudioVoiceCount() == 0);
  return 0;
}
