// A program built on the engine that selects the MCI module (option 0x80), run through the
// engine's own start-up and teardown on the null sink and the virtual clock: a virtual disc of
// three tracks, each with its own WAV on the left channel, loops tracks 1-2 as a range while a
// wave file on the right channel loops by notification; halfway the wave-out volume is lowered.
// The captured mix is written as a WAV under tests/output of the build folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/mci.h"
#include "engine/audio/mixer.h"
#include "engine/core/app.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "whole/engine/whole_program.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

constexpr std::size_t kRate = 44100;
constexpr std::size_t kTrack1 = 500, kTrack2 = 700, kTrack3 = 400;  // ms
constexpr std::size_t kWave = 300;                                  // ms
constexpr std::size_t kLowerAt = 1800;                              // ms
constexpr std::size_t kRunFor = 3000;                               // ms
constexpr std::uint32_t kStartVolume = 50000;

// A stereo WAV at the output rate holding `left` and `right` for `ms` milliseconds.
void WriteSide(const fs::path& path, std::size_t ms, float left, float right) {
  std::vector<float> samples;
  for (std::size_t i = 0; i < ms * kRate / 1000; ++i) samples.insert(samples.end(), {left, right});
  wholeprogram::WriteWave(path, samples);
}

// Stretches of one channel that hold one value: the value and the length in frames.
struct Stretch {
  float level;
  std::size_t frames;
};
std::vector<Stretch> Stretches(const std::vector<float>& mix, int channel) {
  std::vector<Stretch> out;
  for (std::size_t i = channel; i < mix.size(); i += 2) {
    if (out.empty() || std::fabs(out.back().level - mix[i]) > 1e-5f) out.push_back({mix[i], 0});
    ++out.back().frames;
  }
  return out;
}

constexpr std::size_t Frames(std::size_t ms) { return ms * kRate / 1000; }
// A notification is taken up by the next frame: at most one frame of silence between plays.
constexpr std::size_t kMaxGap = Frames(17);

TEST(MciProgram, CdRangeAndWaveLoopByNotificationAndTheMixerIsRestored) {
  char pattern[] = "/tmp/mciwhole-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  WriteSide(dir / "track1.wav", kTrack1, 0.1f, 0.0f);
  WriteSide(dir / "track2.wav", kTrack2, 0.2f, 0.0f);
  WriteSide(dir / "track3.wav", kTrack3, 0.3f, 0.0f);
  WriteSide(dir / "loop.wav", kWave, 0.0f, 0.4f);
  pt::UseVirtualClock(true);
  pt::ResetMci();
  pt::SetMixerTopology(pt::MixerTopology::kStandard, kStartVolume);
  pt::InsertVirtualDisc({{kTrack1, (dir / "track1.wav").string()},
                         {kTrack2, (dir / "track2.wav").string()},
                         {kTrack3, (dir / "track3.wav").string()}});

  std::vector<float> mix;
  std::uint32_t volumeInProgram = 0;
  std::uint32_t startVolume = 0;
  const std::string wave = (dir / "loop.wav").string();
  const auto program = [&] {
    VornMCI::CheckCDMedia();
    VornMCI::LoopCDRange(1, 2);
    VornMCI::LoopWave(wave.c_str());
    // Each frame renders exactly the time the frame's pacing let pass.
    const std::uint32_t start = timeGetTime();
    bool lowered = false;
    while (mix.size() / 2 < kRunFor * kRate / 1000 && VornApp::Run()) {
      const std::uint32_t now = timeGetTime();
      const std::size_t target = std::size_t(now - start) * kRate / 1000;
      const std::vector<float> part = pt::RenderAudio(target - mix.size() / 2);
      mix.insert(mix.end(), part.begin(), part.end());
      if (!lowered && now - start >= kLowerAt) {
        VornMixer::SetVolume(kStartVolume / 2, VornMixer::kWaveOut);
        volumeInProgram = pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT);
        lowered = true;
      }
    }
    startVolume = VornMixer::GetStartVolume(VornMixer::kWaveOut);
    // Leaves as a program does: the last message is then WM_QUIT, whose code Main returns.
    VornApp::Exit();
    while (VornApp::Run()) {
    }
  };
  int exitCode = -1;
  const std::string log = wholeprogram::Run(program, &exitCode, 0x80);
  pt::UseVirtualClock(false);
  pt::ResetMci();
  fs::remove_all(dir);
  EXPECT_EQ(exitCode, 0);
  wholeprogram::WriteWave(wholeprogram::OutputFolder() / "mci_cd_and_wave_loops.wav", mix);
  ASSERT_GE(mix.size(), 2 * kRunFor * kRate / 1000);

  // The CD line plays at master × CD volume; the wave line at master × wave-out volume.
  const float line = float(kStartVolume) / 65535 * kStartVolume / 65535;
  const float lowered = float(kStartVolume) / 65535 * (kStartVolume / 2) / 65535;
  // Left: track 1, track 2, track 1 again, ... each whole, with at most a frame's gap between
  // the range's end and its replay; track 3 is never heard.
  const std::vector<Stretch> left = Stretches(mix, 0);
  std::vector<float> tracks;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const Stretch& s = left[i];
    if (s.level == 0.0f) {
      EXPECT_LE(s.frames, kMaxGap) << "gap " << i;
      continue;
    }
    tracks.push_back(s.level);
    const std::size_t length = Frames(s.level < 0.15f * line ? kTrack1 : kTrack2);
    if (i + 1 < left.size()) {
      EXPECT_NEAR(double(s.frames), double(length), 1.0) << i;
    }
  }
  ASSERT_GE(tracks.size(), 4u);
  for (std::size_t i = 0; i < tracks.size(); ++i)
    EXPECT_NEAR(tracks[i], (i % 2 == 0 ? 0.1f : 0.2f) * line, 1e-3f) << i;
  // Right: the wave, again after each end; its level halves with the wave-out volume.
  const std::vector<Stretch> right = Stretches(mix, 1);
  std::size_t plays = 0, at = 0;
  bool sawLowered = false;
  for (std::size_t i = 0; i < right.size(); ++i) {
    const Stretch& s = right[i];
    if (s.level == 0.0f) {
      EXPECT_LE(s.frames, kMaxGap) << "gap " << i;
    } else if (at < Frames(kLowerAt)) {
      EXPECT_NEAR(s.level, 0.4f * line, 1e-3f) << i;
      ++plays;
    } else {
      EXPECT_NEAR(s.level, 0.4f * lowered, 1e-3f) << i;
      sawLowered = true;
    }
    at += s.frames;
  }
  EXPECT_GE(plays, 5u);
  EXPECT_TRUE(sawLowered);
  EXPECT_EQ(volumeInProgram, kStartVolume / 2);
  EXPECT_EQ(startVolume, kStartVolume);
  // VornApp's teardown put the start-up volumes back.
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT), kStartVolume);
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), kStartVolume);
  EXPECT_NE(log.find("\n============================================== Initialize Audio Mixer\n"
                     "  ■ ミキサーデバイス数 1\n"),
            std::string::npos)
      << log;
  // The tests after this one in the same program play through the mixer at full volume.
  pt::SetMixerTopology(pt::MixerTopology::kStandard);
}

}  // namespace
