// Building blocks of the effects: delay lines, second-order filters, low-frequency oscillators.
// Everything runs in float at the mixer's output rate; nothing here allocates while processing.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"

namespace platform::audio::fx {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRate = kOutputRate;

// Adding and taking away this constant sends values far below audibility to exactly zero, so
// decaying feedback never lingers in denormal numbers.
inline float Flush(float v) {
  constexpr float kTiny = 1e-18f;
  return (v + kTiny) - kTiny;
}

inline float DbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }
// Hundredths of a decibel (millibels) to a linear gain.
inline float MbToGain(double mb) { return static_cast<float>(std::pow(10.0, mb / 2000.0)); }

// A ring of past samples, read back by whole or fractional delays of at least one sample.
class DelayLine {
 public:
  explicit DelayLine(std::size_t max_delay = 1) { Resize(max_delay); }
  void Resize(std::size_t max_delay) {
    std::size_t n = 2;
    while (n < max_delay + 2) n <<= 1;
    data_.assign(n, 0.0f);
    mask_ = n - 1;
    at_ = 0;
  }
  void Write(float v) {
    data_[at_] = v;
    at_ = (at_ + 1) & mask_;
  }
  // The sample written `delay` writes ago (1 = the last one).
  float Read(std::size_t delay) const { return data_[(at_ - delay) & mask_]; }
  float ReadFractional(double delay) const {
    const auto whole = static_cast<std::size_t>(delay);
    const auto frac = static_cast<float>(delay - static_cast<double>(whole));
    const float a = Read(whole);
    const float b = Read(whole + 1);
    return a + (b - a) * frac;
  }

 private:
  std::vector<float> data_;
  std::size_t mask_ = 0;
  std::size_t at_ = 0;
};

// Second-order section in direct form I with normalised coefficients.
class Biquad {
 public:
  static Biquad LowPass(double hz, double q);
  // Constant 0 dB peak gain at the centre.
  static Biquad BandPass(double hz, double q);
  // Boost or cut of `db` around the centre, `octaves` wide between the half-gain points.
  static Biquad Peaking(double hz, double octaves, double db);

  float Run(float x) {
    const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = Flush(y);
    return y;
  }

 private:
  static Biquad FromRaw(double b0, double b1, double b2, double a0, double a1, double a2);
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A frequency kept below the Nyquist limit with some room, for filter design.
double ClampToBand(double hz);

// Phase in turns [0, 1), advanced once per output frame.
class Oscillator {
 public:
  void Start(double hz, double phase_turns = 0.0) {
    step_ = hz / kRate;
    phase_ = phase_turns - std::floor(phase_turns);
  }
  double Phase() const { return phase_; }
  void Advance() {
    phase_ += step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
  // -1..1
  static float Sine(double phase) { return static_cast<float>(std::sin(2.0 * kPi * phase)); }
  // -1 at phase 0, +1 at phase 1/2.
  static float Triangle(double phase) {
    return static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5));
  }

 private:
  double phase_ = 0.0;
  double step_ = 0.0;
};

}  // namespace platform::audio::fx
