// The effects' signal processing, fed directly in 1/60 s blocks as the mixer feeds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/fx/dsp.h"
#include "platform/audio/fx/effect.h"

namespace {

namespace fx = platform::audio::fx;

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// Runs a mono signal through the effect (the same on both sides); returns the stereo output.
std::vector<float> Process(fx::Effect& effect, const std::vector<float>& mono) {
  // The effect works in place on interleaved stereo, so each mono sample is first written to both
  // sides. A block is 735 frames, 44100 / 60, and the last may be shorter. State carries over from
  // block to block, so a test that wants a fresh start makes a new effect.
  std::vector<float> s(mono.size() * 2);
  for (std::size_t i = 0; i < mono.size(); ++i) s[2 * i] = s[2 * i + 1] = mono[i];
  for (std::size_t at = 0; at < mono.size(); at += 735)
    effect.Process(s.data() + 2 * at, std::min<std::size_t>(735, mono.size() - at));
  return s;
}

std::vector<float> Sine(double hz, double amplitude, double seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / kRate));
  return s;
}

// A linear congruential generator modulo 2^32, so a seed gives the same samples on every run. Its
// low bits repeat soonest and are shifted out; the 24 left, scaled and centred, lie in [-0.5,
// 0.5).
std::vector<float> Noise(double seconds, std::uint32_t seed = 1) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (float& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
  }
  return s;
}

std::vector<float> Impulse(double seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate), 0.0f);
  s[0] = 1.0f;
  return s;
}

std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> l(stereo.size() / 2);
  for (std::size_t i = 0; i < l.size(); ++i) l[i] = stereo[2 * i];
  return l;
}

double Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double p = 0;
  for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(static_cast<double>(s[i])));
  return p;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Amplitude of the `hz` component over [from, to).
double Tone(const std::vector<float>& s, double hz, std::size_t from, std::size_t to) {
  // Correlating with both a cosine and a sine makes the result independent of the component's
  // phase. Other harmonics cancel only over whole periods, so callers pass such ranges: [4410,
  // 22050) is 400 ms, or 400 periods of 1 kHz.
  double re = 0, im = 0;
  for (std::size_t i = from; i < to; ++i) {
    re += s[i] * std::cos(2 * kPi * hz * i / kRate);
    im += s[i] * std::sin(2 * kPi * hz * i / kRate);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

// The direct sound is itself halved, so the first repeat, 22050 frames on, is as loud as it, and
// the halving shows from the second repeat at 44100. The 1.2 s of input, 52920 frames, leave room
// for both.
TEST(EffectsTest, EchoRepeatsAnImpulseAtHalfTheLevelEvery500Ms) {
  auto echo = fx::MakeEcho();
  const std::vector<float> out = Process(*echo, Impulse(1.2));
  for (int c = 0; c < 2; ++c) {
    EXPECT_NEAR(out[c], 0.5, 0.005);
    EXPECT_NEAR(out[2 * 22050 + c], 0.5, 0.005);
    EXPECT_NEAR(out[2 * 44100 + c], 0.25, 0.0025);
  }
  // Nothing between the repeats.
  std::vector<float> rest = Left(out);
  rest[0] = rest[22050] = rest[44100] = 0.0f;
  EXPECT_LT(Peak(rest, 0, rest.size()), 1e-6);
}

TEST(EffectsTest, EchoWithPanDelaySendsEachRepeatToTheOtherSide) {
  fx::EchoParameters p;
  p.left_delay_ms = 100;
  p.right_delay_ms = 300;
  p.pan_delay = true;
  auto echo = fx::MakeEcho(p);
  std::vector<float> s(2 * 44100, 0.0f);
  s[0] = 1.0f;  // left only
  echo->Process(s.data(), 44100);
  EXPECT_NEAR(s[2 * 4410], 0.5f, 1e-6);                 // first repeat, left, after 100 ms
  EXPECT_NEAR(s[2 * (4410 + 13230) + 1], 0.25f, 1e-6);  // then right, 300 ms later
  // Silence on the right 300 ms after the impulse itself shows that the right repeat is fed by the
  // left one: it comes at frame 4410 + 13230 = 17640, at 0.5 * 0.5.
  EXPECT_EQ(s[2 * 13230 + 1], 0.0f);
}

TEST(EffectsTest, GargleEnvelopeIsA20HzTriangleAtFullDepth) {
  auto gargle = fx::MakeGargle();
  const std::vector<float> in = Sine(1000, 0.8, 0.2);
  const std::vector<float> out = Process(*gargle, in);
  double worst = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Output over input gives the envelope. Near the sine's zero crossings that division would
    // magnify rounding errors, so samples below 0.3 are left out.
    if (std::fabs(in[i]) < 0.3) continue;
    const double phase = std::fmod(i * 20.0 / kRate, 1.0);
    const double expected = 1.0 - std::fabs(2.0 * phase - 1.0);
    worst = std::max(worst, std::fabs(out[2 * i] / in[i] - expected));
  }
  EXPECT_LT(worst, 1e-4);
  // Silent at the start of each 50 ms period, full at its middle.
  EXPECT_LT(Peak(Left(out), 2205 - 20, 2205 + 20), 0.8 * 0.02);
  EXPECT_GT(Peak(Left(out), 1102 - 40, 1102 + 40), 0.78);
}

TEST(EffectsTest, ParamEqWithDefaultsPassesTheSoundThrough) {
  auto eq = fx::MakeParamEq();
  const std::vector<float> in = Noise(0.5);
  const std::vector<float> out = Process(*eq, in);
  double worst = 0;
  for (std::size_t i = 0; i < in.size(); ++i)
    worst = std::max(worst, std::fabs(static_cast<double>(out[2 * i] - in[i])));
  EXPECT_LT(worst, 1e-4);
  // A boost does change it: the equaliser is not a bypass.
  auto boosted = fx::MakeParamEq({8000.0f, 12.0f, 6.0f});
  const std::vector<float> loud = Process(*boosted, Sine(8000, 0.1, 0.3));
  // The first 100 ms are skipped while the filter settles; 6 dB is a factor of about 1.995.
  EXPECT_NEAR(Tone(Left(loud), 8000, 4410, 13230) / 0.1, std::pow(10.0, 6.0 / 20), 0.02);
}

TEST(EffectsTest, CompressorReducesOnlyWhatIsAboveTheThreshold) {
  struct Case {
    double dbfs;
    double expected_change_db;
  };
  // The expected changes are for a threshold of -20 dB and a ratio of 3: -6 dBFS is 14 dB over, of
  // which a third remains, a change of -9.33 dB. -20.5 lies just under the threshold and must come
  // out as it went in.
  const Case cases[] = {{-6.0, -(-6.0 + 20.0) * (1.0 - 1.0 / 3.0)}, {-30.0, 0.0}, {-20.5, 0.0}};
  for (const Case& c : cases) {
    auto compressor = fx::MakeCompressor();
    const double amplitude = std::pow(10.0, c.dbfs / 20.0);
    const std::vector<float> out = Left(Process(*compressor, Sine(1000, amplitude, 1.0)));
    const double settled = Peak(out, 35280, 44100);  // the last 200 ms
    EXPECT_NEAR(20.0 * std::log10(settled / amplitude), c.expected_change_db, 0.3)
        << c.dbfs << " dBFS";
  }
}

TEST(EffectsTest, CompressorAttacksWithinTensOfMillisecondsAfterItsPredelay) {
  auto compressor = fx::MakeCompressor();
  const double amplitude = 0.5;
  const std::vector<float> in = Sine(1000, amplitude, 0.3);
  const std::vector<float> out = Left(Process(*compressor, in));
  // The first 4 ms pass untouched; after 50 ms (five attack times) the reduction is nearly whole.
  for (std::size_t i = 0; i < 176; ++i) ASSERT_EQ(out[i], in[i]) << i;
  // The sine is positive at sample 400 (9.07 periods in, about 0.21), so a smaller value does mean
  // a lower gain.
  EXPECT_LT(out[400], in[400]);
  EXPECT_NEAR(20 * std::log10(Peak(out, 2205, 2646) / amplitude), -9.33, 0.6);
}

TEST(EffectsTest, DistortionAddsHarmonicsAndFollowsItsGain) {
  const std::vector<float> in = Sine(1000, 0.5, 0.5);
  auto distortion = fx::MakeDistortion();
  const std::vector<float> out = Left(Process(*distortion, in));
  const std::size_t from = 4410, to = 22050;
  const double fundamental = Tone(out, 1000, from, to);
  // Energy above 1.5 kHz: the odd harmonics, which the input lacks.
  EXPECT_LT(Tone(in, 3000, from, to), 1e-5);
  EXPECT_GT(Tone(out, 3000, from, to) / fundamental, 0.01);
  EXPECT_GT(Tone(out, 5000, from, to) / fundamental, 0.001);
  // The level is the input's at −18 dB (the shaper keeps the level within a decibel or two).
  const double change = 20 * std::log10(Rms(out, from, to) / Rms(in, from, to));
  EXPECT_NEAR(change, -18.0, 2.0);
  fx::DistortionParameters louder;
  louder.gain_db = -6.0f;
  auto second = fx::MakeDistortion(louder);
  const std::vector<float> out2 = Left(Process(*second, in));
  // Both runs share the input and the shaper, so only the gain differs: -6 less -18 is 12 dB. The
  // tight tolerance expects the gain to scale the output without altering its shape.
  EXPECT_NEAR(20 * std::log10(Rms(out2, from, to) / Rms(out, from, to)), 12.0, 0.01);
}

// Delay, in samples, at which the wet part of `out` best matches `in`, window by window.
std::vector<int> MeasuredDelays(const std::vector<float>& in, const std::vector<float>& out,
                                int max_lag, std::size_t window, std::size_t first,
                                std::size_t count) {
  // Half the input is subtracted to take out the dry share of the mix. The rest is correlated with
  // the input at each lag, and the highest sum wins, the smaller lag on a tie. `first` must be at
  // least `max_lag`, or in[i - lag] reaches before the start, and first + count * window must fit
  // in both signals. The input should be noise, as a tone would match at many lags.
  std::vector<int> delays;
  for (std::size_t w = 0; w < count; ++w) {
    const std::size_t start = first + w * window;
    int best = 0;
    double best_sum = -1e30;
    for (int lag = 0; lag <= max_lag; ++lag) {
      double sum = 0;
      for (std::size_t i = start; i < start + window; ++i)
        sum += (out[i] - 0.5 * in[i]) * in[i - lag];
      if (sum > best_sum) {
        best_sum = sum;
        best = lag;
      }
    }
    delays.push_back(best);
  }
  return delays;
}

TEST(EffectsTest, ChorusAndFlangerSweepTheirDelayAtTheirRate) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<fx::Effect>()> make;
    double delay_ms, depth, hz;
    bool sine;
  };
  fx::ModulatedDelayParameters triangle = fx::kChorusDefaults;
  triangle.sine = false;
  triangle.depth = 20.0f;
  const Case cases[] = {
      {"chorus", [] { return fx::MakeChorus(); }, 16.0, 0.10, 1.1, true},
      {"flanger", [] { return fx::MakeFlanger(); }, 2.0, 1.00, 0.25, true},
      {"chorus, triangle", [&] { return fx::MakeChorus(triangle); }, 16.0, 0.20, 1.1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One whole sweep and 100 ms more, so that the windows, which begin at sample 1000, pass both
    // turning points. At 1.1 Hz, 97 windows of 441 samples cover 0.97 s of a 0.91 s period.
    const double seconds = 1.0 / c.hz + 0.1;
    const std::vector<float> in = Noise(seconds, 7);
    auto effect = c.make();
    const std::vector<float> stereo = Process(*effect, in);
    const std::vector<float> out = Left(stereo);
    // For the chorus 16 ms is 705.6 samples and a depth of 0.10 swings that by 70.6, from 635 to
    // 776. The flanger swings 88.2 samples around 88.2, so its low end would be 0; the expected
    // delay stops at 1 sample.
    const double centre = c.delay_ms * kRate / 1000.0, swing = centre * c.depth;
    const std::size_t window = 441, first = 1000;
    const std::size_t count = static_cast<std::size_t>((seconds * kRate - first) / window) - 1;
    const std::vector<int> delays =
        MeasuredDelays(in, out, static_cast<int>(centre + swing) + 4, window, first, count);
    double worst = 0;
    for (std::size_t w = 0; w < delays.size(); ++w) {
      // The delay moves while a window is measured, about 5 samples at the sine chorus's fastest,
      // so the result is compared with the delay at the window's middle.
      const double t = (first + w * window + window / 2.0) / kRate;
      const double phase = std::fmod(c.hz * t, 1.0);
      // The triangle is shifted to run in step with the sine: phase 0 gives 0, 0.25 gives 1 and
      // 0.75 gives -1.
      const double wave = c.sine ? std::sin(2 * kPi * phase)
                                 : 1.0 - 4.0 * std::fabs(std::fmod(phase + 0.25, 1.0) - 0.5);
      const double expected = std::max(1.0, centre + swing * wave);
      worst = std::max(worst, std::fabs(delays[w] - expected));
    }
    EXPECT_LT(worst, 3.0);
    // The sweep reaches both ends that the delay and depth give (a triangle's sharp turn falls
    // between windows, so its ends are measured a few samples short).
    const double tolerance = c.sine ? 2.0 : 5.0;
    EXPECT_NEAR(*std::min_element(delays.begin(), delays.end()), std::max(1.0, centre - swing),
                tolerance);
    EXPECT_NEAR(*std::max_element(delays.begin(), delays.end()), centre + swing, tolerance);
  }
  // The chorus's right side runs 90° ahead: at the start its delay is at the top of the sweep.
  const std::vector<float> in = Noise(0.1, 9);
  auto chorus = fx::MakeChorus();
  const std::vector<float> stereo = Process(*chorus, in);
  std::vector<float> right(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) right[i] = stereo[2 * i + 1];
  // The window's middle, sample 1220, is 28 ms in, where the delay has dropped little more than 1
  // sample from its top of 776; the tolerance of 3 covers that. The largest lag tried, 800, lies
  // above the top.
  EXPECT_NEAR(MeasuredDelays(in, right, 800, 441, 1000, 1)[0], 16.0 * 1.1 * kRate / 1000.0, 3.0);
}

// Time for the reverberation's energy below 1 kHz (the decay time is the low frequencies')
// to fall by 60 dB, from the slope of its backward-integrated energy between −5 and −25 dB.
double DecayTime(std::vector<float> stereo) {
  stereo[0] = stereo[1] = 0.0f;  // the dry impulse
  const std::size_t n = stereo.size() / 2;
  // One pair of state for the two sides: a biquad keeps its own history, and the samples alternate
  // left and right.
  fx::Biquad low[2] = {fx::Biquad::LowPass(1000, 0.7071), fx::Biquad::LowPass(1000, 0.7071)};
  for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = low[i & 1].Run(stereo[i]);
  std::vector<double> energy(n + 1, 0.0);
  // energy[i] sums everything from frame i to the end, so it never rises with i and the first
  // crossing of a level is the one that counts. The loop ends at i = 1, past the cleared dry
  // frame, which makes energy[1] the total.
  for (std::size_t i = n; i-- > 1;) {
    const double l = stereo[2 * i], r = stereo[2 * i + 1];
    energy[i] = energy[i + 1] + l * l + r * r;
  }
  const double total = energy[1];
  auto when = [&](double db) {
    for (std::size_t i = 1; i < n; ++i)
      if (10 * std::log10(energy[i] / total) <= db) return static_cast<double>(i) / kRate;
    return static_cast<double>(n) / kRate;
  };
  // A fall of 20 dB times 3 gives 60 dB: crossings at 0.1 s and 0.6 s would mean 1.5 s. A level
  // that is not reached counts as the end of the signal.
  return 3.0 * (when(-25.0) - when(-5.0));
}

TEST(EffectsTest, ReverbDecaysInThePresetsDecayTime) {
  struct Case {
    std::uint32_t preset;
    double decay;
  };
  const Case cases[] = {{2, 0.17}, {0, 1.49}, {9, 2.91}};  // padded cell, default, cave
  double previous = 0;
  for (const Case& c : cases) {
    fx::I3DL2Parameters p;
    ASSERT_TRUE(fx::I3DL2Preset(c.preset, &p));
    EXPECT_FLOAT_EQ(p.decay_time, c.decay);
    auto reverb = fx::MakeReverb(p);
    // One and a half decay times and 0.3 s more, 4.665 s for the cave, so the tail is cut off far
    // below the -25 dB that DecayTime reads.
    const std::vector<float> out = Process(*reverb, Impulse(c.decay * 1.5 + 0.3));
    const double measured = DecayTime(out);
    EXPECT_NEAR(measured, c.decay, 0.2 * c.decay) << "preset " << c.preset;
    EXPECT_GT(measured, previous);
    previous = measured;
  }
}

TEST(EffectsTest, PresetTableHoldsThirtyEnvironments) {
  fx::I3DL2Parameters p;
  EXPECT_FALSE(fx::I3DL2Preset(30, &p));
  EXPECT_FALSE(fx::I3DL2Preset(0xFFFFFFFFu, &p));
  for (std::uint32_t i = 0; i < 30; ++i) {
    ASSERT_TRUE(fx::I3DL2Preset(i, &p));
    EXPECT_EQ(p.room, -1000) << i;
    EXPECT_GE(p.decay_time, 0.1f);
    EXPECT_LE(p.decay_time, 20.0f);
    EXPECT_LE(p.reflections_delay, 0.3f);
    EXPECT_LE(p.reverb_delay, 0.1f);
  }
  // The default environment is the platform's default parameters.
  ASSERT_TRUE(fx::I3DL2Preset(0, &p));
  const fx::I3DL2Parameters d;
  EXPECT_EQ(p.room_hf, d.room_hf);
  EXPECT_EQ(p.reflections, d.reflections);
  EXPECT_EQ(p.reverb, d.reverb);
  EXPECT_FLOAT_EQ(p.decay_hf_ratio, d.decay_hf_ratio);
  ASSERT_TRUE(fx::I3DL2Preset(29, &p));  // plate
  EXPECT_FLOAT_EQ(p.density, 75.0f);
}

TEST(EffectsTest, EveryEffectGivesTheSameSamplesTwice) {
  const std::function<std::shared_ptr<fx::Effect>()> makers[] = {
      [] { return fx::MakeEcho(); },       [] { return fx::MakeChorus(); },
      [] { return fx::MakeFlanger(); },    [] { return fx::MakeCompressor(); },
      [] { return fx::MakeDistortion(); }, [] { return fx::MakeGargle(); },
      [] { return fx::MakeParamEq(); },    [] { return fx::MakeReverb(); }};
  const std::vector<float> in = Noise(0.7, 3);
  for (const auto& make : makers) {
    // Two instances, not one run twice: an effect that has played still holds its state, which
    // would sound in the second run. At 0.7 s the input outlasts the echo's 500 ms delay, so its
    // repeats are compared too.
    auto a = make();
    auto b = make();
    const std::vector<float> first = Process(*a, in);
    EXPECT_EQ(first, Process(*b, in));
    std::vector<fx::Description> d;
    a->Describe(d);
    EXPECT_EQ(d.size(), 1u);
  }
}

}  // namespace
