// Compressor: the louder channel's peak level, heard `predelay` late, sets a gain reduction of
// (level − threshold) × (1 − 1/ratio) decibels above the threshold; the reduction moves toward
// its target with the attack time while it grows and the release time while it shrinks.
#include <algorithm>
#include <cmath>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"

namespace platform::audio::fx {
namespace {

// Per-sample coefficient of a one-pole smoother with time constant `ms`.
float Coefficient(float ms) {
  const double samples = std::max(static_cast<double>(ms), 0.01) * kRate / 1000.0;
  return static_cast<float>(std::exp(-1.0 / samples));
}

class Compressor final : public Effect {
 public:
  explicit Compressor(const CompressorParameters& p) : p_(p) {
    attack_ = Coefficient(std::clamp(p.attack_ms, 0.01f, 500.0f));
    release_ = Coefficient(std::clamp(p.release_ms, 50.0f, 3000.0f));
    slope_ = 1.0f - 1.0f / std::clamp(p.ratio, 1.0f, 100.0f);
    predelay_ =
        static_cast<std::size_t>(std::clamp(p.predelay_ms, 0.0f, 4.0f) * kRate / 1000.0 + 0.5);
    detector_.Resize(predelay_ + 1);
  }

  void Process(float* s, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      float* f = s + 2 * i;
      detector_.Write(std::max(std::fabs(f[0]), std::fabs(f[1])));
      const float heard = predelay_ ? detector_.Read(predelay_ + 1) : detector_.Read(1);
      // Peak follower: rises at once, falls with the release time.
      peak_ = heard > peak_ ? heard : Flush(heard + (peak_ - heard) * release_);
      const float level_db = peak_ > 1e-9f ? 20.0f * std::log10(peak_) : -180.0f;
      const float target =
          level_db > p_.threshold_db ? -(level_db - p_.threshold_db) * slope_ : 0.0f;
      const float k = target < reduction_db_ ? attack_ : release_;
      reduction_db_ = target + (reduction_db_ - target) * k;
      const float g = DbToGain(reduction_db_ + std::clamp(p_.gain_db, -60.0f, 60.0f));
      f[0] *= g;
      f[1] *= g;
    }
  }

  void Describe(std::vector<Description>& out) const override {
    out.push_back({"compressor",
                   {{"gain_db", p_.gain_db},
                    {"attack_ms", p_.attack_ms},
                    {"release_ms", p_.release_ms},
                    {"threshold_db", p_.threshold_db},
                    {"ratio", p_.ratio},
                    {"predelay_ms", p_.predelay_ms}}});
  }

 private:
  CompressorParameters p_;
  DelayLine detector_;
  std::size_t predelay_;
  float attack_, release_, slope_;
  float peak_ = 0.0f;
  float reduction_db_ = 0.0f;
};

}  // namespace

std::shared_ptr<Effect> MakeCompressor(const CompressorParameters& p) {
  return std::make_shared<Compressor>(p);
}

}  // namespace platform::audio::fx
