// Fuzz target of a movie file's sound as far as our own code reads it: the input is the whole
// file. Its sound track is opened (the container, the stream's bounds, the first frame) and
// played into the null mixer, seeked to a point just after its start (the samples before it
// are dropped) and played on; once stopped and closed it leaves no voice behind.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dshow/movie_sound.h"
#include "platform/testing/audio.h"
#include "tests/fuzz/movie_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::UseNullAudioSink();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<platform::dshow::MovieTrack> track =
      fuzz::OpenMovieTrack(data, size, platform::dshow::TrackKind::kAudio);
  if (!track) return 0;
  std::unique_ptr<platform::dshow::MovieSound> sound =
      platform::dshow::MovieSound::Create(std::move(track));
  if (sound) {
    sound->Run();
    platform::testing::RenderAudio(1024);
    sound->Seek(100000);  // 10 ms
    platform::testing::RenderAudio(256);
    sound->Stop();
    sound.reset();
  }
  fuzz::Check(platform::testing::AudioVoiceCount() == 0);
  return 0;
}
