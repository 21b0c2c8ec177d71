// Filter designs (second-order sections after the usual bilinear-transform formulas) and the
// effect chain.
#include "platform/audio/fx/dsp.h"

#include <algorithm>

#include "platform/audio/fx/effect.h"

namespace platform::audio::fx {

// The angle the designs work with stays above 0 and at most 0.9 pi, so its sine is never zero,
// which Peaking needs as a divisor.
double ClampToBand(double hz) { return std::clamp(hz, 10.0, 0.45 * kRate); }

// Dividing by a0 once here spares Run that factor on each sample; the new filter's history is all
// zero.
Biquad Biquad::FromRaw(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0_ = static_cast<float>(b0 / a0);
  f.b1_ = static_cast<float>(b1 / a0);
  f.b2_ = static_cast<float>(b2 / a0);
  f.a1_ = static_cast<float>(a1 / a0);
  f.a2_ = static_cast<float>(a2 / a0);
  return f;
}

Biquad Biquad::LowPass(double hz, double q) {
  const double w = 2.0 * kPi * ClampToBand(hz) / kRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double c = std::cos(w);
  return FromRaw((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::BandPass(double hz, double q) {
  const double w = 2.0 * kPi * ClampToBand(hz) / kRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double c = std::cos(w);
  return FromRaw(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::Peaking(double hz, double octaves, double db) {
  const double w = 2.0 * kPi * ClampToBand(hz) / kRate;
  // The square root of the centre gain, because the numerator multiplies alpha by it and the
  // denominator divides by it: 12 dB gives about 2, and a gain of about 4 at the centre.
  const double a = std::pow(10.0, db / 40.0);
  const double s = std::sin(w);
  const double alpha = s * std::sinh(std::log(2.0) / 2.0 * octaves * w / s);
  const double c = std::cos(w);
  return FromRaw(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

namespace {

class Chain final : public Effect {
 public:
  explicit Chain(std::vector<std::shared_ptr<Effect>> members) : members_(std::move(members)) {}
  void Process(float* stereo, std::size_t frames) override {
    // Members work in place, each on what the one before it left, so their order can change the
    // sound.
    for (auto& m : members_) m->Process(stereo, frames);
  }
  void Describe(std::vector<Description>& out) const override {
    for (const auto& m : members_) m->Describe(out);
  }

 private:
  std::vector<std::shared_ptr<Effect>> members_;
};

}  // namespace

// A single member is returned as it is, without a wrapper; an empty list gives a chain that leaves
// the sound unchanged.
std::shared_ptr<Effect> MakeChain(std::vector<std::shared_ptr<Effect>> members) {
  if (members.size() == 1) return members.front();
  return std::make_shared<Chain>(std::move(members));
}

}  // namespace platform::audio::fx
