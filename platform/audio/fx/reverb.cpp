// I3DL2 reverb of our own: the sound, shelved down at high frequencies by the room HF level,
// feeds
//  - early reflections: six taps per side spread over 26 ms after the reflections delay;
//  - the late reverberation: after the reflections delay plus the reverb delay, through four
//    all-pass diffusers (their strength from the diffusion) into an eight-line feedback delay
//    network with a Householder mixing matrix. Each line's gain gives the decay time at low
//    frequencies; a one-pole low-pass in each line gives decay time × HF ratio at the HF
//    reference (an HF ratio above 1 is held at 1: a line cannot gain at high frequencies).
//    The lines' lengths scale with the density.
// The output is the dry sound plus both parts at their levels (room + reflections, room +
// reverb, in hundredths of a decibel).
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"
#include "platform/audio/mixer_internal.h"

namespace platform::audio::fx {
namespace {

constexpr int kLines = 8;
constexpr std::array<double, kLines> kLineMs = {25.3, 26.9, 28.9, 30.7, 32.2, 33.8, 35.3, 36.7};
constexpr std::array<double, 4> kDiffuserMs = {3.2, 2.4, 8.6, 6.3};
constexpr int kTaps = 6;
constexpr std::array<double, kTaps> kTapMs[2] = {{0.0, 3.1, 7.3, 11.9, 17.1, 23.3},
                                                 {1.3, 4.7, 9.1, 13.7, 19.9, 26.1}};
constexpr std::array<float, kTaps> kTapGain = {0.62f, -0.48f, 0.39f, -0.31f, 0.25f, -0.2f};

std::size_t Samples(double seconds) {
  return static_cast<std::size_t>(std::max(seconds, 0.0) * kRate + 0.5);
}

// Pole of y = (1 − a)·x + a·y whose gain at `w` radians per sample is `ratio` of its gain at
// 0 Hz (0 when the ratio asks for no cut).
double PoleFor(double ratio, double w) {
  if (ratio >= 1.0) return 0.0;
  const double t = std::max(ratio * ratio, 1e-12);
  const double c = std::cos(w);
  const double b = 1.0 - t * c;
  return (b - std::sqrt(std::max(b * b - (1.0 - t) * (1.0 - t), 0.0))) / (1.0 - t);
}

class OnePole {
 public:
  void Set(double gain, double pole) {
    pole_ = static_cast<float>(pole);
    in_ = static_cast<float>(gain * (1.0 - pole));
  }
  float Run(float x) {
    y_ = Flush(in_ * x + pole_ * y_);
    return y_;
  }

 private:
  float in_ = 1.0f, pole_ = 0.0f, y_ = 0.0f;
};

// First-order shelf: gain 1 at low frequencies, `g` at high ones, √g (half way in decibels)
// at `w` radians per sample. Its pole stays far from 1 even for a deep cut, so it does not
// ring on the way a low-pass tuned that low would.
class Shelf {
 public:
  void Set(double g, double w) {
    const double root = std::sqrt(std::clamp(g, 1e-6, 1.0));
    const double k = std::tan(w / 2.0) * root;
    b0_ = static_cast<float>((root * root + k) / (1.0 + k));
    b1_ = static_cast<float>((k - root * root) / (1.0 + k));
    a1_ = static_cast<float>((k - 1.0) / (1.0 + k));
  }
  float Run(float x) {
    const float y = b0_ * x + b1_ * x1_ - a1_ * y1_;
    x1_ = x;
    y1_ = Flush(y);
    return y;
  }

 private:
  float b0_ = 1.0f, b1_ = 0.0f, a1_ = 0.0f, x1_ = 0.0f, y1_ = 0.0f;
};

class I3DL2Reverb final : public Reverb {
 public:
  explicit I3DL2Reverb(const I3DL2Parameters& p) { Configure(p); }

  void SetParameters(const I3DL2Parameters& p) override {
    std::lock_guard<std::recursive_mutex> hold(MixerLock());
    Configure(p);
  }
  I3DL2Parameters Parameters() const override { return p_; }

  void Process(float* s, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i) {
      float* f = s + 2 * i;
      input_.Write(room_hf_.Run(0.5f * (f[0] + f[1])));
      float early[2] = {0.0f, 0.0f};
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kTaps; ++k) early[c] += kTapGain[k] * input_.Read(tap_[c][k]);
      float late_in = input_.Read(late_delay_) * late_norm_;
      for (int d = 0; d < 4; ++d) {
        const float delayed = diffuser_[d].Read(diffuser_len_[d]);
        const float y = delayed - diffusion_[d] * late_in;
        diffuser_[d].Write(Flush(late_in + diffusion_[d] * y));
        late_in = y;
      }
      std::array<float, kLines> out;
      float sum = 0.0f;
      for (int l = 0; l < kLines; ++l) {
        out[l] = line_[l].Read(line_len_[l]);
        damped_[l] = damping_[l].Run(out[l]);
        sum += damped_[l];
      }
      const float mix = sum * (2.0f / kLines);
      for (int l = 0; l < kLines; ++l)
        line_[l].Write(damped_[l] - mix + ((l & 1) ? -late_in : late_in));
      const float late_l = 0.5f * (out[0] + out[2] + out[4] + out[6]);
      const float late_r = 0.5f * (out[1] + out[3] + out[5] + out[7]);
      f[0] += early[0] * early_gain_ + late_l * late_gain_;
      f[1] += early[1] * early_gain_ + late_r * late_gain_;
    }
  }

  void Describe(std::vector<Description>& out) const override {
    out.push_back({"i3dl2_reverb",
                   {{"room", p_.room},
                    {"room_hf", p_.room_hf},
                    {"room_rolloff_factor", p_.room_rolloff_factor},
                    {"decay_time", p_.decay_time},
                    {"decay_hf_ratio", p_.decay_hf_ratio},
                    {"reflections", p_.reflections},
                    {"reflections_delay", p_.reflections_delay},
                    {"reverb", p_.reverb},
                    {"reverb_delay", p_.reverb_delay},
                    {"diffusion", p_.diffusion},
                    {"density", p_.density},
                    {"hf_reference", p_.hf_reference}}});
  }

 private:
  void Configure(const I3DL2Parameters& p) {
    p_ = p;
    const double decay = std::clamp(static_cast<double>(p.decay_time), 0.1, 20.0);
    const double hf_ratio = std::clamp(static_cast<double>(p.decay_hf_ratio), 0.1, 2.0);
    const double w_ref =
        2.0 * kPi * ClampToBand(std::clamp(static_cast<double>(p.hf_reference), 20.0, 20000.0)) /
        kRate;
    const double room = std::clamp(p.room, -10000, 0);
    room_hf_ = Shelf();
    room_hf_.Set(MbToGain(std::clamp(p.room_hf, -10000, 0)), w_ref);
    early_gain_ = MbToGain(room + std::clamp(p.reflections, -10000, 1000));
    late_gain_ = MbToGain(room + std::clamp(p.reverb, -10000, 2000));

    const std::size_t first =
        Samples(std::clamp(static_cast<double>(p.reflections_delay), 0.0, 0.3));
    late_delay_ = std::max<std::size_t>(
        1, first + Samples(std::clamp(static_cast<double>(p.reverb_delay), 0.0, 0.1)));
    std::size_t longest = late_delay_;
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < kTaps; ++k) {
        tap_[c][k] = std::max<std::size_t>(1, first + Samples(kTapMs[c][k] / 1000.0));
        longest = std::max(longest, tap_[c][k]);
      }
    input_.Resize(longest);

    // A diffuser rings on by itself; it is kept well inside the decay time so that short rooms
    // stay short.
    const double diffusion = 0.7 * std::clamp(static_cast<double>(p.diffusion), 0.0, 100.0) / 100.0;
    for (int d = 0; d < 4; ++d) {
      diffuser_len_[d] = Samples(kDiffuserMs[d] / 1000.0);
      diffuser_[d].Resize(diffuser_len_[d]);
      diffusion_[d] = static_cast<float>(
          std::min(diffusion, std::pow(10.0, -12.0 * kDiffuserMs[d] / 1000.0 / decay)));
    }

    const double scale = 0.4 + 0.6 * std::clamp(static_cast<double>(p.density), 0.0, 100.0) / 100.0;
    double mean_gain = 0.0;
    for (int l = 0; l < kLines; ++l) {
      line_len_[l] = Samples(kLineMs[l] * scale / 1000.0);
      line_[l].Resize(line_len_[l]);
      const double seconds = static_cast<double>(line_len_[l]) / kRate;
      const double g = std::pow(10.0, -3.0 * seconds / decay);
      const double g_hf = std::pow(10.0, -3.0 * seconds / (decay * std::min(hf_ratio, 1.0)));
      damping_[l] = OnePole();
      // Below −26 dB a pass the high frequencies are as good as gone; a deeper cut would only
      // slow the filter down.
      damping_[l].Set(g, PoleFor(std::max(g_hf / g, 0.05), w_ref));
      damped_[l] = 0.0f;
      mean_gain += g / kLines;
    }
    // Keeps the tail's energy near the energy fed in, whatever the decay time.
    late_norm_ = static_cast<float>(std::sqrt(1.0 - mean_gain * mean_gain));
  }

  I3DL2Parameters p_;
  Shelf room_hf_;
  DelayLine input_;
  std::size_t tap_[2][kTaps] = {};
  std::size_t late_delay_ = 1;
  float early_gain_ = 0.0f, late_gain_ = 0.0f, late_norm_ = 1.0f;
  float diffusion_[4] = {};
  DelayLine diffuser_[4];
  std::size_t diffuser_len_[4] = {};
  DelayLine line_[kLines];
  std::size_t line_len_[kLines] = {};
  OnePole damping_[kLines];
  std::array<float, kLines> damped_{};
};

}  // namespace

std::shared_ptr<Reverb> MakeReverb(const I3DL2Parameters& p) {
  return std::make_shared<I3DL2Reverb>(p);
}

}  // namespace platform::audio::fx
