// The synthesisers a performance renders with: General MIDI over FluidSynth and a soundfont,
// or the square-wave test synthesiser (platform/testing/dmusic.h) whose output tells which
// note sounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::dmusic {

class MidiSynth {
 public:
  virtual ~MidiSynth() = default;
  // One channel message.
  virtual void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
  // Every note of every channel ends at once.
  virtual void AllNotesOff() = 0;
  // Programs and controllers back to their defaults, no note sounding.
  virtual void Reset() = 0;
  // Writes `frames` interleaved stereo frames (overwriting out).
  virtual void Render(float* out, std::size_t frames) = 0;
};

// The soundfont the General MIDI synthesiser loads.
inline constexpr char kSoundfontPath[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A synthesiser of the kind the test controls select, at `rate` frames per second; null when
// the soundfont cannot be loaded.
std::unique_ptr<MidiSynth> CreateSynth(std::uint32_t rate);

std::unique_ptr<MidiSynth> CreateFluidSynth(std::uint32_t rate);
// Each held note is a square wave at its key's pitch with the amplitude
// SquareAmplitude(key, velocity) on both sides; notes add.
std::unique_ptr<MidiSynth> CreateSquareSynth(std::uint32_t rate);
inline float SquareAmplitude(std::uint8_t key, std::uint8_t velocity) {
  return static_cast<float>(key) / 256.0f * static_cast<float>(velocity) / 127.0f;
}

}  // namespace platform::dmusic
