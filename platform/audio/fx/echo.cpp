// Echo: each channel repeats after its own delay, each repeat `feedback` as loud as the one
// before; with pan delay the repeats cross to the other side each time.
#include <algorithm>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"

namespace platform::audio::fx {
namespace {

// Each line stores the input plus the fed-back echo, so the first repeat has the input's full
// level before the wet mix and feedback scales only the later ones: at 50 percent they run 1, 1/2,
// 1/4.
class Echo final : public Effect {
 public:
  explicit Echo(const EchoParameters& p) : p_(p) {
    delay_[0] = DelaySamples(p.left_delay_ms);
    delay_[1] = DelaySamples(p.right_delay_ms);
    for (int c = 0; c < 2; ++c) line_[c].Resize(delay_[c]);
    wet_ = std::clamp(p.wet_dry_mix, 0.0f, 100.0f) / 100.0f;
    feedback_ = std::clamp(p.feedback, 0.0f, 100.0f) / 100.0f;
  }

  void Process(float* s, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      float* f = s + 2 * i;
      // Both echoes are read before either line is written: a write shifts the read point by one
      // sample, and pan delay needs the other side's echo from this same frame.
      const float echo[2] = {line_[0].Read(delay_[0]), line_[1].Read(delay_[1])};
      for (int c = 0; c < 2; ++c) {
        const float back = p_.pan_delay ? echo[1 - c] : echo[c];
        line_[c].Write(Flush(f[c] + feedback_ * back));
        // Must follow the write, so that the line stores the dry input and not the mix.
        f[c] = f[c] * (1.0f - wet_) + echo[c] * wet_;
      }
    }
  }

  void Describe(std::vector<Description>& out) const override {
    out.push_back({"echo",
                   {{"wet_dry_mix", p_.wet_dry_mix},
                    {"feedback", p_.feedback},
                    {"left_delay_ms", p_.left_delay_ms},
                    {"right_delay_ms", p_.right_delay_ms},
                    {"pan_delay", p_.pan_delay ? 1.0 : 0.0}}});
  }

 private:
  // Rounds to the nearest sample; the lower limit of 1 ms keeps the delay away from zero, which
  // DelayLine cannot read back.
  static std::size_t DelaySamples(float ms) {
    const double clamped = std::clamp(static_cast<double>(ms), 1.0, 2000.0);
    return static_cast<std::size_t>(clamped * kRate / 1000.0 + 0.5);
  }

  EchoParameters p_;
  DelayLine line_[2];
  std::size_t delay_[2];
  float wet_, feedback_;
};

}  // namespace

std::shared_ptr<Effect> MakeEcho(const EchoParameters& p) { return std::make_shared<Echo>(p); }

}  // namespace platform::audio::fx
