// Internal: a movie's sound as a streaming voice of the platform mixer. The mixer thread pulls
// and decodes; the stream moves it with Seek and starts and stops it with the stream's state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/dshow/movie_track.h"

struct SwrContext;

namespace platform::dshow {

class MovieSound final : private audio::StreamSource {
 public:
  // Takes the sound track; null when its voice cannot be made.
  static std::unique_ptr<MovieSound> Create(std::unique_ptr<MovieTrack> track);
  ~MovieSound() override;

  // From the stream's thread (the mixer lock is taken here).
  void Seek(std::int64_t time);
  void Run();
  void Stop();

 private:
  explicit MovieSound(std::unique_ptr<MovieTrack> track);
  std::size_t Read(float* out, std::size_t frames) override;
  // Decodes and converts the next frame into pending_; false at the end of the track.
  bool Refill();

  std::unique_ptr<MovieTrack> track_;
  SwrContext* swr_ = nullptr;
  audio::Voice* voice_ = nullptr;
  std::uint32_t rate_ = 0;
  std::uint32_t channels_ = 0;  // 1 or 2
  std::vector<float> pending_;  // converted, not yet read
  std::size_t taken_ = 0;       // floats of pending_ already read
  std::int64_t skip_to_ = 0;    // after a seek: the first source frame to play
  bool running_ = false;
};

}  // namespace platform::dshow
