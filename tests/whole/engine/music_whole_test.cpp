// A program built on the engine that selects the music module (option 0x08), run through the
// engine's own start-up and teardown on the null sink with the soundfont: it loops the
// format-1 demo tune at half volume, pauses and resumes it, and checks what the mix hears. The
// captured mix is written as a WAV under tests/output of the build folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/music.h"
#include "engine/core/app.h"
#include "platform/dmusic.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "whole/engine/whole_program.h"
#include "support/build_folders.h"

namespace {

namespace fs = std::filesystem;

const std::string kTune = BuildFolder() + "/bin/demo/music/tune1.mid";

// The demo tune: two bars at 120 a minute (176,400 frames), then two at 140 (151,200 frames).
constexpr std::size_t kTuneFrames = 176400 + 151200;
constexpr std::size_t kBeat140 = 18900;
// Paused a quarter of the way into the third beat of the third bar: music time 7872, an
// eighth note's half (a quarter beat) before the next hi-hat.
constexpr std::size_t kPauseAt = 176400 + 2 * kBeat140 + kBeat140 / 4;
constexpr std::size_t kPaused = 22050;
constexpr std::size_t kAfterResume = kTuneFrames - kPauseAt + 88200;  // two seconds into the loop

double Rms(const std::vector<float>& mix, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += double(mix[i]) * mix[i];
  return to > from ? std::sqrt(sum / double(2 * (to - from))) : 0.0;
}

float Peak(const std::vector<float>& mix, std::size_t from, std::size_t to) {
  float peak = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) peak = std::max(peak, std::fabs(mix[i]));
  return peak;
}

TEST(MusicProgram, DemoTuneLoopsAndResumesWhereItPausedThroughTheEngineFrame) {
  ASSERT_TRUE(fs::exists(kTune)) << "the demo data is missing: " << kTune;
  platform::testing::UseSquareWaveSynth(false);

  std::vector<float> played, paused, resumed;
  MUSIC_TIME startPoint = -1, seekInLoop = -1;
  std::uint32_t playingAtEnd = 0;
  const auto program = [&] {
    VornMusic* tune = CreateMusic(kTune.c_str());
    VornMusic::SetVolume(tune, 50);
    VornMusic::Play(tune, 1);
    VornMusic::WaitCommands();
    played = platform::testing::RenderAudio(kPauseAt);
    VornMusic::Pause(tune);
    VornMusic::WaitCommands();
    tune->segment()->GetStartPoint(&startPoint);
    paused = platform::testing::RenderAudio(kPaused);
    VornMusic::Pause(tune);
    VornMusic::WaitCommands();
    resumed = platform::testing::RenderAudio(kAfterResume);
    playingAtEnd = VornMusic::IsPlay(tune);
    if (tune->segmentState()) tune->segmentState()->GetSeek(&seekInLoop);
    VornMusic::Release(tune);
    VornMusic::WaitCommands();
  };
  int exitCode = -1;
  const std::string log = wholeprogram::Run(program, &exitCode, 0x08);
  EXPECT_EQ(exitCode, 0);
  std::vector<float> mix = played;
  mix.insert(mix.end(), paused.begin(), paused.end());
  mix.insert(mix.end(), resumed.begin(), resumed.end());
  wholeprogram::WriteWave(wholeprogram::OutputFolder() / "music_loop_pause.wav", mix);

  ASSERT_EQ(played.size(), 2 * kPauseAt);
  ASSERT_EQ(resumed.size(), 2 * kAfterResume);
  // The tune sounds; the pause is silence.
  const double loud = Rms(played, 0, kPauseAt);
  EXPECT_GT(loud, 1e-3);
  EXPECT_EQ(Peak(paused, 0, kPaused), 0.0f);
  // The pause remembered music time 7872; after the resume the notes under way are not struck
  // again: nothing sounds until the next hi-hat, a quarter beat later, and then it does.
  EXPECT_NEAR(startPoint, 7872, 2);
  const std::size_t next = kBeat140 / 4;
  const float onset = Peak(resumed, next, next + 2000);
  EXPECT_GT(onset, 5e-4f);  // a hi-hat at half volume
  EXPECT_LT(Peak(resumed, 0, next - 50), onset / 10);
  // Past the tune's end the loop goes on from its beginning: two seconds at 120 a minute.
  const std::size_t wrapped = kTuneFrames - kPauseAt;
  EXPECT_GT(Rms(resumed, wrapped, kAfterResume), loud / 4);
  EXPECT_EQ(playingAtEnd, 1u);
  EXPECT_NEAR(seekInLoop, 4 * 768, 2);

  std::string text;
  for (char c : log)
    if (c != '\r') text += c;
  EXPECT_NE(text.find("] / " + kTune + " / 76 ByteUse / Complete!\n"), std::string::npos) << text;
  const std::string teardown =
      "\n============================================== Destroy DirectMusic\n"
      "  ■ DirectMusicPerformanceを解体 [参照カウント0]\n"
      "  ■ DirectMusicLoaderを解体 [参照カウント0]\n"
      "  ■ DirectMusicObjectを解体 [参照カウント0]\n";
  EXPECT_NE(text.find(teardown), std::string::npos) << text;
}

}  // namespace
