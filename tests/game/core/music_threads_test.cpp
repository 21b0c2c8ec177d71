// Music switching through the engine's audio worker, heard through the null sink.
#include "game/core/music.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "game/core/run_state.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "support/build_folders.h"

namespace {

constexpr std::size_t kFrame = 44100 / 60;  // samples of one 1/60 s frame

std::string ExeDirectory() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::string path(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/'));
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Music files are named relative to the program's folder. Every test process writes the same
// bytes, each through a file of its own renamed into place, so parallel runs never see a torn file.
void Place(const std::string& name, const std::vector<char>& bytes) {
  const std::string dir = ExeDirectory() + "/se";
  mkdir(dir.c_str(), 0755);
  const std::string temp = dir + "/." + name + "." + std::to_string(getpid());
  std::ofstream(temp, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::rename(temp.c_str(), (dir + "/" + name).c_str());
}

// One second of a constant 0.25 as a WAV file: a track that is easy to tell from the tone.
std::vector<char> ConstantWave() {
  std::vector<char> v = {'R',
                         'I',
                         'F',
                         'F',
                         0,
                         0,
                         0,
                         0,
                         'W',
                         'A',
                         'V',
                         'E',
                         'f',
                         'm',
                         't',
                         ' ',
                         16,
                         0,
                         0,
                         0,
                         1,
                         0,
                         1,
                         0,
                         0x44,
                         static_cast<char>(0xAC),
                         0,
                         0,
                         static_cast<char>(0x88),
                         0x58,
                         1,
                         0,
                         2,
                         0,
                         16,
                         0,
                         'd',
                         'a',
                         't',
                         'a'};
  const std::uint32_t data = 44100 * 2, riff = 36 + data;
  v.insert(v.end(), reinterpret_cast<const char*>(&data), reinterpret_cast<const char*>(&data) + 4);
  for (std::uint32_t i = 0; i < 44100; ++i) v.insert(v.end(), {0x00, 0x20});
  std::memcpy(v.data() + 4, &riff, 4);
  return v;
}

double Rms(const std::vector<float>& out) {
  double sum = 0;
  for (std::size_t i = 0; i < out.size(); i += 2) sum += double(out[i]) * out[i];
  return std::sqrt(sum / double(out.size() / 2));
}

double LawGain(int percent) {
  const int hundredths = VornAudio::VolumeFromPercent(static_cast<float>(percent));
  return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
}

class MusicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::testing::UseNullAudioSink();
    const std::vector<char> tone = ReadAll(SourceFolder() + "/tests/fixtures/audio/tone.mp3");
    for (const char* name : {"bgm_00.mp3", "battle01.mp3", "bike01.mp3"}) Place(name, tone);
    Place("battle02.mp3", ConstantWave());
  }
  void SetUp() override {
    CoInitialize(nullptr);
    VornAudio::Initialize();
    RunState.soundOn = 1;
    InitBgm();
  }
  void TearDown() override {
    VornAudio::Finalize();
    EXPECT_EQ(platform::testing::AudioVoiceCount(), 0u);
    CoUninitialize();
  }
  // One screen frame: the frame's music update, the worker catching up, the frame's sound.
  std::vector<float> Frame() {
    UpdateBgm();
    VornAudio::WaitDrained();
    return platform::testing::RenderAudio(kFrame);
  }
};

TEST_F(MusicTest, ChangeFadesTheOldTrackOverAHundredFramesThenStartsTheNewOneAtFullVolume) {
  RequestBgm(3);
  EXPECT_EQ(Bgm.playing, 3u);
  EXPECT_EQ(Bgm.volume, kBgmFullVolume);
  VornAudio::WaitDrained();
  EXPECT_EQ(VornAudio::IsPlay(Bgm.audio), 1);
  const double full = Rms(Frame());
  ASSERT_NEAR(full, 0.5 / std::sqrt(2.0), 0.02);

  RequestBgm(5);
  EXPECT_EQ(Bgm.playing, 3u);
  VornAudio* old = Bgm.audio;
  for (int k = 0; k < 99; ++k) {
    const double rms = Rms(Frame());
    EXPECT_EQ(Bgm.volume, kBgmFullVolume - 100 * (k + 1));
    if (k == 0 || k == 50 || k == 98) {
      EXPECT_NEAR(rms / full, LawGain(99 - k), 0.03 * LawGain(99 - k) + 1e-6) << k;
    }
  }
  EXPECT_EQ(Bgm.audio, old);
  const std::vector<float> switched = Frame();  // the hundredth frame reaches 0 and switches
  EXPECT_EQ(Bgm.playing, 5u);
  EXPECT_EQ(Bgm.volume, kBgmFullVolume);
  EXPECT_NE(Bgm.audio, old);
  EXPECT_FLOAT_EQ(switched[0], 0.25f);
  EXPECT_FLOAT_EQ(switched[2 * (kFrame - 1)], 0.25f);
}

TEST_F(MusicTest, FadeEndingOnTrackZeroStopsTheMusicAndKeepsTheObject) {
  RequestBgm(3);
  Frame();
  RequestBgm(0);
  VornAudio* kept = Bgm.audio;
  for (int k = 0; k < 100; ++k) Frame();
  EXPECT_EQ(Bgm.playing, 0u);
  EXPECT_EQ(Bgm.audio, kept);
  EXPECT_EQ(VornAudio::IsPlay(Bgm.audio), 0);
  EXPECT_EQ(Rms(Frame()), 0.0);
}

TEST_F(MusicTest, RequestDuringAFadeRetargetsAndTheSameTrackRestartsAtFullVolume) {
  RequestBgm(3);
  const double full = Rms(Frame());
  RequestBgm(5);
  for (int k = 0; k < 30; ++k) Frame();
  RequestBgm(4);  // new target: the fade goes on from where it is
  EXPECT_EQ(Bgm.volume, kBgmFullVolume - 3000);
  Frame();
  EXPECT_EQ(Bgm.volume, kBgmFullVolume - 3100);
  VornAudio* fading = Bgm.audio;
  RequestBgm(3);  // back to the playing track: it restarts at full volume
  EXPECT_NE(Bgm.audio, fading);
  EXPECT_EQ(Bgm.volume, kBgmFullVolume);
  EXPECT_EQ(Bgm.requested, 3u);
  EXPECT_NEAR(Rms(Frame()) / full, 1.0, 0.03);
  VornAudio* playing = Bgm.audio;
  RequestBgm(3);  // at full volume: nothing changes
  EXPECT_EQ(Bgm.audio, playing);
  RequestBgm(kBgmTrackCount);  // no such track: ignored
  EXPECT_EQ(Bgm.audio, playing);
  EXPECT_EQ(Bgm.requested, 3u);
}

TEST_F(MusicTest, WithSoundOffOnlyTrackZeroStartsOnce) {
  RunState.soundOn = 0;
  VornAudio* placeholder = Bgm.audio;
  RequestBgm(5);
  EXPECT_NE(Bgm.audio, placeholder);
  EXPECT_EQ(Bgm.playing, 0u);
  EXPECT_EQ(Bgm.volume, kBgmFullVolume);
  VornAudio* zero = Bgm.audio;
  VornAudio::WaitDrained();
  EXPECT_EQ(VornAudio::IsPlay(zero), 1);  // track 0's own file plays when started directly
  RequestBgm(3);
  RequestBgm(0);
  Frame();
  EXPECT_EQ(Bgm.audio, zero);
}

}  // namespace
