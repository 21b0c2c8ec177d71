// Internal: what an audiopath sounds. The renderer is the stream source of the path's buffer:
// the mixer pulls frames from the sequencer and the path's synthesiser. Starting, stopping and
// the seek come from the music thread; they touch the voice (mixer lock) and then their own
// state (renderer lock), never the voice while holding the renderer lock, since the mixer
// calls Read with its lock held.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio/mixer.h"
#include "platform/dmusic/sequencer.h"

namespace platform::dmusic {

class PathRenderer final : public audio::StreamSource {
 public:
  PathRenderer() : sequencer_(audio::kOutputRate) {}

  // The voice of the path's buffer; Detach before the buffer goes.
  void Attach(audio::Voice* voice);
  void Detach();

  // Loads the synthesiser once; false when it cannot be made.
  bool EnsureSynth();

  // Plays the song from `start` with `repeats`; returns the number of this playback.
  std::uint64_t Play(std::shared_ptr<const SmfSong> song, std::int32_t start,
                     std::uint32_t repeats);
  // Silences the path; returns the music time it had reached.
  std::int32_t Stop();
  // The music time of the frame the mixer plays now.
  std::int32_t Seek();
  // Changes with every Play and Stop: a segment state is current while it matches.
  std::uint64_t playback();

  std::size_t Read(float* out, std::size_t frames) override;

 private:
  std::mutex lock_;
  audio::Voice* voice_ = nullptr;  // music thread only
  Sequencer sequencer_;
  std::unique_ptr<MidiSynth> synth_;
  std::uint64_t playback_ = 0;
};

}  // namespace platform::dmusic
