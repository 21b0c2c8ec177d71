/*
 * Tones are summed one by one into a shared float buffer, which is then turned into 16-bit
 * samples. AddTone steps a phase by the current pitch, takes the waveform from Shape or a held
 * random value from NoiseSource, and multiplies it by an envelope. Nothing is clipped while
 * mixing, so ToPcm16 belongs after the last tone, when the loudest sum is known.
 */
#include "tools/mkdata/synth.h"

#include <cmath>

namespace mkdata {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The runtime-library generator, with its own state.
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed) {}
  double Next() {
    state_ = state_ * 214013u + 2531011u;
    // The 15 bits taken, 0 to 32767, map onto -1 to 1: 32767 / 16383.5 - 1 is 1.
    return static_cast<double>((state_ >> 16) & 0x7FFF) / 16383.5 - 1.0;
  }

 private:
  uint32_t state_;
};

double Shape(Wave wave, double phase) {
  switch (wave) {
    case Wave::kSine: return std::sin(kTwoPi * phase);
    case Wave::kSquare: return phase < 0.5 ? 0.6 : -0.6;
    case Wave::kTriangle: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Wave::kSaw: return (2.0 * phase - 1.0) * 0.7;
    case Wave::kNoise: break;
  }
  return 0.0;
}

}  // namespace

void AddTone(std::vector<float>* mix, const Tone& tone, size_t loopLength) {
  const size_t first = static_cast<size_t>(tone.start * kSynthRate + 0.5);
  const size_t count = static_cast<size_t>(tone.length * kSynthRate + 0.5);
  if (count == 0) return;
  if (loopLength == 0 && mix->size() < first + count) mix->resize(first + count, 0.0f);
  if (loopLength != 0 && mix->size() < loopLength) mix->resize(loopLength, 0.0f);

  NoiseSource noise(tone.seed);
  double held = noise.Next();
  double phase = 0.0;
  // The pitch follows a power of this ratio, so both ends must be above zero; 440 to 880 Hz passes
  // 622 Hz halfway.
  const double ratio = tone.toHz / tone.fromHz;
  for (size_t n = 0; n < count; ++n) {
    const double t = static_cast<double>(n) / kSynthRate;
    const double progress = static_cast<double>(n) / static_cast<double>(count);
    double hz = tone.fromHz * std::pow(ratio, progress);
    if (tone.vibratoDepth != 0.0)
      hz *= 1.0 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * t);

    double level = std::pow(1.0 - progress, tone.curve);
    // With an attack of 0 the test never holds, so there is no division by zero.
    if (t < tone.attack) level *= t / tone.attack;
    if (tone.tremoloDepth != 0.0)
      level *= 1.0 - tone.tremoloDepth * (0.5 + 0.5 * std::sin(kTwoPi * tone.tremoloHz * t));

    double value;
    if (tone.wave == Wave::kNoise) {
      value = held;
    } else {
      value = Shape(tone.wave, phase);
    }
    phase += hz / kSynthRate;
    if (phase >= 1.0) {
      // Noise takes one new value per wrap, so at most one per sample however high the pitch.
      phase -= std::floor(phase);
      if (tone.wave == Wave::kNoise) held = noise.Next();
    }

    size_t at = first + n;
    if (loopLength != 0) at %= loopLength;
    (*mix)[at] += static_cast<float>(value * level * tone.gain);
  }
}

std::vector<int16_t> ToPcm16(const std::vector<float>& mix, double peak) {
  double largest = 0.0;
  for (float v : mix) largest = std::fmax(largest, std::fabs(static_cast<double>(v)));
  std::vector<int16_t> out(mix.size(), 0);
  // An empty or silent mix would make the scale divide by zero.
  if (largest == 0.0) return out;
  const double scale = peak * 32767.0 / largest;
  for (size_t n = 0; n < mix.size(); ++n) {
    const double v = std::round(static_cast<double>(mix[n]) * scale);
    out[n] = static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, v)));
  }
  return out;
}

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace mkdata
