// Distortion: a low-pass before the waveshaper keeps aliasing down; the shaper bends the wave
// the harder the larger `edge` is, which adds odd harmonics; the harmonics it added are then
// band-passed around the post-EQ centre and put back on the filtered sound; `gain` scales the
// result.
#include <algorithm>
#include <cmath>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"

namespace platform::audio::fx {
namespace {

class Distortion final : public Effect {
 public:
  explicit Distortion(const DistortionParameters& p) : p_(p) {
    const double edge = std::clamp(p.edge, 0.0f, 100.0f) / 100.0 * 0.99;
    bend_ = static_cast<float>(2.0 * edge / (1.0 - edge));
    gain_ = DbToGain(std::clamp(p.gain_db, -60.0f, 0.0f));
    const double centre = std::clamp(p.post_eq_center_hz, 100.0f, 8000.0f);
    const double width = std::clamp(p.post_eq_bandwidth_hz, 100.0f, 8000.0f);
    for (int c = 0; c < 2; ++c) {
      pre_[c] = Biquad::LowPass(std::clamp(p.pre_lowpass_cutoff_hz, 100.0f, 8000.0f), 0.7071);
      post_[c] = Biquad::BandPass(centre, centre / width);
    }
  }

  void Process(float* s, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      float* f = s + 2 * i;
      for (int c = 0; c < 2; ++c) {
        const float x = std::clamp(pre_[c].Run(f[c]), -1.0f, 1.0f);
        const float shaped = (1.0f + bend_) * x / (1.0f + bend_ * std::fabs(x));
        f[c] = (x + post_[c].Run(shaped - x)) * gain_;
      }
    }
  }

  void Describe(std::vector<Description>& out) const override {
    out.push_back({"distortion",
                   {{"gain_db", p_.gain_db},
                    {"edge", p_.edge},
                    {"post_eq_center_hz", p_.post_eq_center_hz},
                    {"post_eq_bandwidth_hz", p_.post_eq_bandwidth_hz},
                    {"pre_lowpass_cutoff_hz", p_.pre_lowpass_cutoff_hz}}});
  }

 private:
  DistortionParameters p_;
  Biquad pre_[2], post_[2];
  float bend_, gain_;
};

}  // namespace

std::shared_ptr<Effect> MakeDistortion(const DistortionParameters& p) {
  return std::make_shared<Distortion>(p);
}

}  // namespace platform::audio::fx
