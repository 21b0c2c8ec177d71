// Gargle: amplitude modulation at full depth, the gain going 0 → 1 → 0 once per period in a
// triangle (or 1 for the first half-period and 0 for the second, in a square).
#include <algorithm>
#include <cmath>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"

namespace platform::audio::fx {
namespace {

class Gargle final : public Effect {
 public:
  explicit Gargle(const GargleParameters& p) : p_(p) {
    lfo_.Start(std::clamp<std::uint32_t>(p.rate_hz, 1, 1000));
  }

  void Process(float* s, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      const double phase = lfo_.Phase();
      const float g = p_.square ? (phase < 0.5 ? 1.0f : 0.0f)
                                : static_cast<float>(1.0 - std::fabs(2.0 * phase - 1.0));
      s[2 * i] *= g;
      s[2 * i + 1] *= g;
      lfo_.Advance();
    }
  }

  void Describe(std::vector<Description>& out) const override {
    out.push_back(
        {"gargle", {{"rate_hz", p_.rate_hz}, {"waveform_square", p_.square ? 1.0 : 0.0}}});
  }

 private:
  GargleParameters p_;
  Oscillator lfo_;
};

}  // namespace

std::shared_ptr<Effect> MakeGargle(const GargleParameters& p) {
  return std::make_shared<Gargle>(p);
}

}  // namespace platform::audio::fx
