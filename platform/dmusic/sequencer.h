// Plays one song on a synthesiser by rendered frames: events fire at the first frame whose
// music time has reached theirs, the tempo map turns frames into music time, and a song with
// repeats wraps from its end to its beginning. It remembers how music time ran over the
// recently rendered frames, so that the time of a frame the mixer plays later can be found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dmusic/smf.h"
#include "platform/dmusic/synth.h"

namespace platform::dmusic {

inline constexpr std::uint32_t kRepeatForever = 0xFFFFFFFFu;

class Sequencer {
 public:
  explicit Sequencer(std::uint32_t rate) : rate_(rate) {}

  // Starts the song at `start` (music time, below its length): the synthesiser is reset and
  // the controllers and programs set before `start` are sent, notes are not. Frame 0 is the
  // first frame rendered after this.
  void Start(std::shared_ptr<const SmfSong> song, std::int32_t start, std::uint32_t repeats,
             MidiSynth* synth);
  // Ends the song; every note stops.
  void Stop(MidiSynth* synth);
  bool active() const { return song_ != nullptr; }

  // Renders up to `frames` stereo frames; fewer once a song without repeats ends (then the
  // sequencer is no longer active).
  std::size_t Render(MidiSynth* synth, float* out, std::size_t frames);

  // The music time at frame `frame` since Start, in [0, length); frames before the oldest
  // remembered one give that one's time, later frames than rendered extend the last tempo.
  std::int32_t TimeAt(std::uint64_t frame) const;

 private:
  struct Mark {
    std::uint64_t frame;
    double time;      // music time at that frame
    double perFrame;  // music time per frame from there
  };
  double PerFrame() const;
  void Remember(double perFrame);

  std::uint32_t rate_;
  std::shared_ptr<const SmfSong> song_;
  std::int32_t length_ = 1;
  std::size_t next_ = 0;   // next event
  std::size_t tempo_ = 0;  // tempo in force
  double time_ = 0;
  std::uint32_t repeats_ = 0;
  std::uint64_t rendered_ = 0;
  std::vector<Mark> marks_;
};

}  // namespace platform::dmusic
