// A program on the engine with the sound module plays the demo drum bar through each standard
// effect and four reverb environments, through the engine's posting functions and its worker.
// Every render is written as a WAV under tests/output of the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "platform/testing.h"
#include "whole/engine/whole_program.h"

namespace {

constexpr std::size_t kBar = 44100;

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

double RelativeDifference(const std::vector<float>& a, const std::vector<float>& dry) {
  std::vector<float> d(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - dry[i];
  return Rms(d) / Rms(dry);
}

// Energy of the mix over output frames [from, to), both sides.
double Energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += double(s[i]) * s[i];
  return sum;
}

struct Render {
  std::string name;
  std::function<void(VornSound*)> set;
  double min_difference;  // relative RMS difference from the dry render that it must exceed
};

TEST(SoundEffectsProgram, DrumBarThroughEveryEffect) {
  const std::vector<float> bar = wholeprogram::DrumBar();
  ASSERT_EQ(bar.size(), kBar) << "the demo data is missing: " << wholeprogram::PackPath();
  // clang-format off
  const std::vector<Render> renders = {
      {"dry", [](VornSound* s) { VornSound::ClearEffect(s); }, 0.0},
      {"echo", [](VornSound* s) { VornSound::SetEcho(s); }, 0.2},
      {"chorus", [](VornSound* s) { VornSound::SetChorus(s); }, 0.3},
      {"compressor", [](VornSound* s) { VornSound::SetCompressor(s); }, 0.3},
      {"distortion", [](VornSound* s) { VornSound::SetDistortion(s); }, 0.5},
      {"flanger", [](VornSound* s) { VornSound::SetFlanger(s); }, 0.3},
      {"gargle", [](VornSound* s) { VornSound::SetGargle(s); }, 0.3},
      {"param_eq", [](VornSound* s) { VornSound::SetParamEq(s); }, 0.0},
      {"reverb_default", [](VornSound* s) { VornSound::SetReverb(s, 0); }, 0.1},
      {"reverb_padded_cell", [](VornSound* s) { VornSound::SetReverb(s, 2); }, 0.1},
      {"reverb_cave", [](VornSound* s) { VornSound::SetReverb(s, 9); }, 0.1},
      {"reverb_large_hall", [](VornSound* s) { VornSound::SetReverb(s, 28); }, 0.04},
      {"reverb_default_again", [](VornSound* s) { VornSound::SetReverb(s, 0); }, 0.1},
  };
  // clang-format on
  constexpr std::size_t kFrames = kBar * 3 / 2;
  std::map<std::string, std::vector<float>> out;
  std::vector<float> restarted, cleared;
  const auto program = [&] {
    VornSound* drum = CreateSound(wholeprogram::PackPath().c_str(), "drum_bar");
    // Each effect set on the stopped sound; the loop then starts from the beginning.
    for (const Render& r : renders) {
      r.set(drum);
      VornSound::Play(drum, 1);
      VornSound::WaitCommands();
      out[r.name] = platform::testing::RenderAudio(kFrames);
      VornSound::Stop(drum);
      VornSound::WaitCommands();
    }
    // An effect set while the loop plays restarts it with the effect; clearing restarts it dry.
    VornSound::ClearEffect(drum);
    VornSound::Play(drum, 1);
    VornSound::WaitCommands();
    platform::testing::RenderAudio(13230);
    VornSound::SetEcho(drum);
    VornSound::WaitCommands();
    restarted = platform::testing::RenderAudio(kBar);
    VornSound::ClearEffect(drum);
    VornSound::WaitCommands();
    cleared = platform::testing::RenderAudio(kBar / 2);
    VornSound::Release(drum);
    VornSound::WaitCommands();
  };
  int exit_code = -1;
  wholeprogram::Run(program, &exit_code);
  EXPECT_EQ(exit_code, 0);
  ASSERT_EQ(out.size(), renders.size());
  for (const auto& [name, samples] : out)
    wholeprogram::WriteWave(wholeprogram::OutputFolder() / ("sound_fx_" + name + ".wav"), samples);

  const std::vector<float>& dry = out["dry"];
  for (std::size_t i = 0; i < kFrames; ++i) ASSERT_EQ(dry[2 * i], bar[i % kBar]) << i;
  for (const Render& r : renders) {
    if (r.min_difference == 0.0) continue;
    EXPECT_GT(RelativeDifference(out[r.name], dry), r.min_difference) << r.name;
  }
  // The equaliser at its defaults passes the bar through.
  EXPECT_LT(RelativeDifference(out["param_eq"], dry), 1e-4);
  // The same effect on the same sound gives the same samples.
  EXPECT_EQ(out["reverb_default"], out["reverb_default_again"]);
  // Reverberation in the quiet end of the first beat: the padded cell leaves almost none, the
  // cave a long tail.
  const double quiet_dry = Energy(dry, 10025, 11025);
  const double padded = Energy(out["reverb_padded_cell"], 10025, 11025);
  const double cave = Energy(out["reverb_cave"], 10025, 11025);
  EXPECT_GT(cave, 10 * padded);
  EXPECT_GT(cave, 100 * quiet_dry);
  // Echo: half the bar now, half of it again 500 ms later.
  for (std::size_t i = 0; i < kBar; ++i) {
    const float expected = 0.5f * bar[i] + (i >= 22050 ? 0.5f * bar[i - 22050] : 0.0f);
    ASSERT_NEAR(out["echo"][2 * i], expected, 1e-5) << i;
    ASSERT_NEAR(restarted[2 * i], expected, 1e-5) << i;
  }
  for (std::size_t i = 0; i < kBar / 2; ++i) ASSERT_EQ(cleared[2 * i + 1], bar[i]) << i;
}

TEST(SoundEffectsProgram, SoundAt22050HzIsProcessedAtTheOutputRate) {
  const std::vector<float> bar = wholeprogram::DrumBar();
  ASSERT_EQ(bar.size(), kBar);
  std::vector<float> half(kBar / 2);
  for (std::size_t i = 0; i < half.size(); ++i) half[i] = bar[2 * i];
  const std::filesystem::path wave = wholeprogram::OutputFolder() / "drum_bar_22050.wav";
  wholeprogram::WriteWave(wave, half, 1, 22050);
  std::vector<float> dry, echo;
  const auto program = [&] {
    VornSound* drum = CreateSound(wave.c_str());
    for (std::vector<float>* render : {&dry, &echo}) {
      if (render == &echo) VornSound::SetEcho(drum);
      VornSound::Play(drum, 0);
      VornSound::WaitCommands();
      *render = platform::testing::RenderAudio(kBar);
      VornSound::Stop(drum);
      VornSound::WaitCommands();
    }
    VornSound::Release(drum);
    VornSound::WaitCommands();
  };
  int exit_code = -1;
  wholeprogram::Run(program, &exit_code);
  std::filesystem::remove(wave);
  ASSERT_EQ(dry.size(), 2 * kBar);
  ASSERT_EQ(echo.size(), 2 * kBar);
  EXPECT_GT(Rms(dry), 0.01);
  // The repeat comes 500 ms of output later, 22,050 output frames: the effect runs on the
  // resampled sound.
  for (std::size_t i = 22050; i < kBar; ++i)
    ASSERT_NEAR(echo[2 * i], 0.5f * dry[2 * i] + 0.5f * dry[2 * (i - 22050)], 1e-5) << i;
}

}  // namespace
