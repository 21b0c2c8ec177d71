// A program built on the engine that selects the sound module (option 0x04), run through the
// engine's own start-up and teardown on the null sink: it loops the demo pack's drum bar with
// a pan sweep from left to right and checks what the mix hears. The captured mix is written as
// a WAV under tests/output of the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "platform/testing.h"
#include "whole/engine/whole_program.h"

namespace {

const std::string kPack = wholeprogram::PackPath();

double GainOf(int hundredths) {
  return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
}

TEST(SoundProgram, DrumBarLoopsWithAPanSweepThroughTheEngineFrame) {
  const std::vector<float> bar = wholeprogram::DrumBar();
  ASSERT_EQ(bar.size(), 44100u) << "the demo data is missing: " << kPack;
  constexpr std::size_t kStep = 4410;  // 100 ms of mix per pan step
  std::vector<float> mix;
  std::vector<int> pans;
  const auto program = [&] {
    VornSound* drum = CreateSound(kPack.c_str(), "drum_bar");
    VornSound::Play(drum, 1);
    for (int p = -100; p <= 100; p += 10) {
      VornSound::SetPan(drum, static_cast<float>(p));
      VornSound::WaitCommands();
      const std::vector<float> part = platform::testing::RenderAudio(kStep);
      mix.insert(mix.end(), part.begin(), part.end());
      pans.push_back(VornSound::PanFromPercent(static_cast<float>(p)));
    }
    VornSound::Release(drum);
    VornSound::WaitCommands();
  };
  int exit_code = -1;
  const std::string log = wholeprogram::Run(program, &exit_code);
  EXPECT_EQ(exit_code, 0);
  wholeprogram::WriteWave(wholeprogram::OutputFolder() / "sound_pan_sweep.wav", mix);

  ASSERT_EQ(pans.size(), 21u);
  ASSERT_EQ(mix.size(), 2 * 21 * kStep);
  // Frame i plays bar sample i mod its length: the loop repeats the bar at its length; each
  // side carries it at the pan law's gain (the side away from the pan loses pan hundredths of
  // a decibel).
  double worst = 0;
  for (std::size_t i = 0; i < 21 * kStep; ++i) {
    const int pan = pans[i / kStep];
    const double left = GainOf(pan > 0 ? -pan : 0), right = GainOf(pan < 0 ? pan : 0);
    const double s = bar[i % bar.size()];
    worst =
        std::max({worst, std::abs(mix[2 * i] - s * left), std::abs(mix[2 * i + 1] - s * right)});
  }
  EXPECT_LT(worst, 1e-5);
  // Full left, centre and full right, by their loudness.
  auto rms = [&](std::size_t step, int channel) {
    double sum = 0;
    for (std::size_t i = step * kStep; i < (step + 1) * kStep; ++i)
      sum += double(mix[2 * i + channel]) * mix[2 * i + channel];
    return std::sqrt(sum / kStep);
  };
  EXPECT_GT(rms(0, 0), 0.01);
  EXPECT_EQ(rms(0, 1), 0.0);
  EXPECT_NEAR(rms(10, 0), rms(10, 1), 1e-9);
  EXPECT_NEAR(rms(15, 0) / rms(15, 1), GainOf(-2499), 1e-4);
  EXPECT_EQ(rms(20, 0), 0.0);

  // The program released its sound; the engine's teardown releases the primary buffer and
  // DirectSound, each holding the last reference.
  const std::string& tail = log;
  EXPECT_NE(tail.find("○ CreateSound   / ID [0x"), std::string::npos) << tail;
  EXPECT_NE(tail.find("] / drum_bar in " + kPack + " / Complete\n"), std::string::npos) << tail;
  const std::string teardown =
      "\n============================================== Destroy DirectSound\n"
      "  ■ DirectSoundBufferを解体 [参照カウント0]\n"
      "  ■ DirectSoundを解体 [参照カウント0]\n";
  EXPECT_NE(tail.find(teardown), std::string::npos) << tail;
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
}

}  // namespace
