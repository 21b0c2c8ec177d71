// Parametric equaliser: one peaking band per channel; at 0 dB it passes the sound through.
#include <algorithm>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"

namespace platform::audio::fx {
namespace {

// Each channel has its own filter because a Biquad keeps the history of the signal it runs on;
// sharing one would mix left into right.
class ParamEq final : public Effect {
 public:
  explicit ParamEq(const ParamEqParameters& p) : p_(p) {
    // Twelve semitones make an octave, so the limits run from a twelfth of an octave to three
    // octaves.
    const double octaves = std::clamp(p.bandwidth_semitones, 1.0f, 36.0f) / 12.0;
    const double db = std::clamp(p.gain_db, -15.0f, 15.0f);
    for (auto& band : band_)
      band = Biquad::Peaking(std::clamp(p.center_hz, 80.0f, 16000.0f), octaves, db);
  }

  void Process(float* s, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      s[2 * i] = band_[0].Run(s[2 * i]);
      s[2 * i + 1] = band_[1].Run(s[2 * i + 1]);
    }
  }

  // Reports the parameters as given, before clamping: a gain of 20 dB shows as 20 although the
  // filter was designed for 15.
  void Describe(std::vector<Description>& out) const override {
    out.push_back({"param_eq",
                   {{"center_hz", p_.center_hz},
                    {"bandwidth_semitones", p_.bandwidth_semitones},
                    {"gain_db", p_.gain_db}}});
  }

 private:
  ParamEqParameters p_;
  Biquad band_[2];
};

}  // namespace

std::shared_ptr<Effect> MakeParamEq(const ParamEqParameters& p) {
  return std::make_shared<ParamEq>(p);
}

}  // namespace platform::audio::fx
