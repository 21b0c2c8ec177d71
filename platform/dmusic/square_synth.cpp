// The square-wave test synthesiser: no soundfont, and a sound from which a test reads the
// note (its amplitude) and the moment it starts (its first non-zero frame).
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dmusic/synth.h"

namespace platform::dmusic {
namespace {

class SquareSynth final : public MidiSynth {
 public:
  explicit SquareSynth(std::uint32_t rate) : rate_(rate) {}

  void Send(std::uint8_t status, std::uint8_t key, std::uint8_t velocity) override {
    const std::uint8_t channel = status & 0x0F;
    const std::uint8_t kind = status & 0xF0;
    if (kind == 0x80 || (kind == 0x90 && velocity == 0)) {
      Release(channel, key);
    } else if (kind == 0x90) {
      Release(channel, key);
      const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      notes_.push_back({channel, key, SquareAmplitude(key, velocity), rate_ / hz, 0});
    } else if (kind == 0xB0 && (key == 120 || key == 123)) {
      notes_.erase(std::remove_if(notes_.begin(), notes_.end(),
                                  [&](const Note& n) { return n.channel == channel; }),
                   notes_.end());
    }
  }
  void AllNotesOff() override { notes_.clear(); }
  void Reset() override { notes_.clear(); }
  void Render(float* out, std::size_t frames) override {
    std::fill(out, out + 2 * frames, 0.0f);
    for (Note& n : notes_) {
      for (std::size_t i = 0; i < frames; ++i) {
        // The first half of each period is high, so a note's first frame is never silent.
        const double phase = std::fmod(static_cast<double>(n.age + i), n.period);
        const float v = phase < n.period / 2 ? n.amplitude : -n.amplitude;
        out[2 * i] += v;
        out[2 * i + 1] += v;
      }
      n.age += frames;
    }
  }

 private:
  struct Note {
    std::uint8_t channel, key;
    float amplitude;
    double period;  // frames
    std::uint64_t age;
  };
  void Release(std::uint8_t channel, std::uint8_t key) {
    notes_.erase(
        std::remove_if(notes_.begin(), notes_.end(),
                       [&](const Note& n) { return n.channel == channel && n.key == key; }),
        notes_.end());
  }

  std::uint32_t rate_;
  std::vector<Note> notes_;
};

}  // namespace

std::unique_ptr<MidiSynth> CreateSquareSynth(std::uint32_t rate) {
  return std::make_unique<SquareSynth>(rate);
}

}  // namespace platform::dmusic
