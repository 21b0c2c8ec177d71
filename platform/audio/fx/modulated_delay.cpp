// Chorus and flanger: one swept delay per channel, with feedback, mixed with the dry sound.
// The delay moves between delay × (1 − depth) and delay × (1 + depth) (never below one
// sample), following a sine or a triangle; the right channel's sweep is offset by the phase.
#include <algorithm>
#include <string>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"

namespace platform::audio::fx {
namespace {

class ModulatedDelay final : public Effect {
 public:
  ModulatedDelay(const char* name, const ModulatedDelayParameters& p, float max_delay_ms)
      : name_(name), p_(p) {
    centre_ = std::clamp(p.delay_ms, 0.0f, max_delay_ms) * kRate / 1000.0;
    swing_ = centre_ * std::clamp(p.depth, 0.0f, 100.0f) / 100.0;
    wet_ = std::clamp(p.wet_dry_mix, 0.0f, 100.0f) / 100.0f;
    feedback_ = std::clamp(p.feedback, -99.0f, 99.0f) / 100.0f;
    const auto longest = static_cast<std::size_t>(centre_ + swing_) + 2;
    for (int c = 0; c < 2; ++c) line_[c].Resize(longest);
    lfo_[0].Start(p.frequency, 0.0);
    lfo_[1].Start(p.frequency, p.phase_degrees / 360.0);
  }

  void Process(float* s, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      float* f = s + 2 * i;
      for (int c = 0; c < 2; ++c) {
        const double phase = lfo_[c].Phase();
        // A sine that starts at its centre, or a triangle in step with it (a quarter turn on).
        const double quarter_on = phase < 0.75 ? phase + 0.25 : phase - 0.75;
        const double sweep = p_.sine ? Oscillator::Sine(phase) : Oscillator::Triangle(quarter_on);
        const double delay = std::max(1.0, centre_ + swing_ * sweep);
        const float delayed = line_[c].ReadFractional(delay);
        line_[c].Write(Flush(f[c] + feedback_ * delayed));
        f[c] = f[c] * (1.0f - wet_) + delayed * wet_;
        lfo_[c].Advance();
      }
    }
  }

  void Describe(std::vector<Description>& out) const override {
    out.push_back({name_,
                   {{"wet_dry_mix", p_.wet_dry_mix},
                    {"depth", p_.depth},
                    {"feedback", p_.feedback},
                    {"frequency", p_.frequency},
                    {"waveform_sine", p_.sine ? 1.0 : 0.0},
                    {"delay_ms", p_.delay_ms},
                    {"phase_degrees", p_.phase_degrees}}});
  }

 private:
  std::string name_;
  ModulatedDelayParameters p_;
  DelayLine line_[2];
  Oscillator lfo_[2];
  double centre_, swing_;
  float wet_, feedback_;
};

}  // namespace

std::shared_ptr<Effect> MakeChorus(const ModulatedDelayParameters& p) {
  return std::make_shared<ModulatedDelay>("chorus", p, 20.0f);
}

std::shared_ptr<Effect> MakeFlanger(const ModulatedDelayParameters& p) {
  return std::make_shared<ModulatedDelay>("flanger", p, 4.0f);
}

}  // namespace platform::audio::fx
