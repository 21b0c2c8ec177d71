// The audio module with its worker thread, played through the null sink.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/engine/audio/audio_helpers.h"

namespace {

using audio_test::GainOf;
using audio_test::Rms;
using platform::testing::RenderAudio;

class AudioWorkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    CoInitialize(nullptr);
    voices_ = platform::testing::AudioVoiceCount();
    handles_ = platform::testing::OpenKernelHandleCount();
    VornAudio::Initialize();
  }
  void TearDown() override {
    VornAudio::Finalize();
    // The worker's final release destroyed every object still listed, and with them their graphs.
    EXPECT_EQ(platform::testing::AudioVoiceCount(), voices_);
    // The worker, its start event, the ring's events: all closed again.
    EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handles_);
    if (window_) {
      vorn_app::S().window = nullptr;
      DestroyWindow(window_);
    }
    CoUninitialize();
  }
  // A main window whose procedure is the engine's, so that WM_USER+1 reaches HandleEvents.
  void MakeMainWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = VornApp::WindowProc;
    wc.lpszClassName = "audio_worker_test";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "audio_worker_test", "audio", 0, 0, 0, 64, 64, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    vorn_app::S().window = window_;
  }
  // Pumps the queue until WM_USER+1 has been dispatched (bounded, on the real clock).
  bool PumpUntilAudioEvent() {
    for (int i = 0; i < 5000; ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
        if (msg.message == WM_USER + 1) return true;
      }
      Sleep(1);
    }
    return false;
  }
  std::size_t voices_ = 0;
  std::size_t handles_ = 0;
  HWND window_ = nullptr;
};

TEST_F(AudioWorkerTest, PlayedTrackSoundsAsTheFileDecodesOnceTheRingHasDrained) {
  const std::vector<float> expected = audio_test::DecodeTone();
  ASSERT_GT(expected.size(), 80000u);
  VornAudio* audio = CreateAudio(audio_test::TonePath().c_str());
  VornAudio::Play(audio, 0);
  VornAudio::WaitDrained();
  ASSERT_EQ(VornAudio::IsPlay(audio), 1);
  const std::vector<float> out = RenderAudio(expected.size());
  // Tolerance: float rounding only; the mixer passes a 44,100 Hz voice through unscaled.
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_NEAR(out[2 * i], expected[i], 1e-6f) << i;
  VornAudio::Release(audio);
  VornAudio::WaitDrained();
  EXPECT_EQ(platform::testing::AudioVoiceCount(), voices_);
}

TEST_F(AudioWorkerTest, VolumeAndPanFollowTheirLaws) {
  VornAudio* audio = CreateAudio(audio_test::TonePath().c_str());
  VornAudio::Play(audio, 1);
  VornAudio::WaitDrained();
  RenderAudio(2205);
  const double full = Rms(RenderAudio(4410), 0, 4410, 0);
  ASSERT_GT(full, 0.3);
  const struct {
    float volume, pan;
  } cases[] = {{90, 0}, {50, 0}, {0, 0}, {100, 10}, {100, -30}, {80, -100}};
  for (const auto& c : cases) {
    VornAudio::SetVolume(audio, c.volume);
    VornAudio::SetPan(audio, c.pan);
    VornAudio::WaitDrained();
    const std::vector<float> out = RenderAudio(4410);
    const double gain = GainOf(VornAudio::VolumeFromPercent(c.volume));
    const int balance = VornAudio::PanFromPercent(c.pan);
    const double left = gain * (balance > 0 ? GainOf(-balance) : 1.0);
    const double right = gain * (balance < 0 ? GainOf(balance) : 1.0);
    EXPECT_NEAR(Rms(out, 0, 4410, 0) / full, left, 0.01) << c.volume << " " << c.pan;
    EXPECT_NEAR(Rms(out, 0, 4410, 1) / full, right, 0.01) << c.volume << " " << c.pan;
  }
}

TEST_F(AudioWorkerTest, EndOfTrackReachesTheMainThreadAsTheAudioMessage) {
  MakeMainWindow();
  const std::vector<float> expected = audio_test::DecodeTone();
  VornAudio* once = CreateAudio(audio_test::TonePath().c_str());
  VornAudio::Play(once, 0);
  VornAudio::WaitDrained();
  RenderAudio(expected.size() + 100);
  ASSERT_TRUE(PumpUntilAudioEvent());
  EXPECT_EQ(VornAudio::IsPlay(once), 0);  // stopped by the handler
  EXPECT_EQ(RenderAudio(100)[0], 0.0f);

  // A looping track rewinds to its earliest position and runs again.
  VornAudio::Play(once, 1);
  VornAudio::WaitDrained();
  RenderAudio(expected.size() + 100);
  ASSERT_TRUE(PumpUntilAudioEvent());
  EXPECT_EQ(VornAudio::IsPlay(once), 1);
  const std::vector<float> again = RenderAudio(1000);
  for (std::size_t i = 0; i < 1000; ++i) ASSERT_NEAR(again[2 * i], expected[i], 1e-4f) << i;
}

TEST_F(AudioWorkerTest, PauseHoldsThePlaceStopRewindsAndSpeedScalesTheRate) {
  const std::vector<float> expected = audio_test::DecodeTone();
  VornAudio* audio = CreateAudio(audio_test::TonePath().c_str());
  VornAudio::Play(audio, 0);
  VornAudio::WaitDrained();
  RenderAudio(1000);
  VornAudio::Pause(audio);
  VornAudio::WaitDrained();
  EXPECT_EQ(Rms(RenderAudio(500), 0, 500, 0), 0.0);
  EXPECT_EQ(VornAudio::IsPlay(audio), 1);  // paused, still playing
  VornAudio::Pause(audio);
  VornAudio::WaitDrained();
  std::vector<float> out = RenderAudio(100);
  for (std::size_t i = 0; i < 100; ++i) ASSERT_NEAR(out[2 * i], expected[1000 + i], 1e-6f) << i;

  VornAudio::Stop(audio);
  VornAudio::WaitDrained();
  EXPECT_EQ(VornAudio::IsPlay(audio), 0);
  EXPECT_EQ(Rms(RenderAudio(100), 0, 100, 0), 0.0);
  VornAudio::Play(audio, 0);
  VornAudio::WaitDrained();
  out = RenderAudio(100);
  for (std::size_t i = 0; i < 100; ++i) ASSERT_NEAR(out[2 * i], expected[i], 1e-6f) << i;

  // At 200 percent the two-second file ends after one second of output.
  VornAudio::SetSpeed(audio, 200);
  VornAudio::WaitDrained();
  RenderAudio(expected.size() / 2);
  EXPECT_EQ(Rms(RenderAudio(1000), 0, 1000, 0), 0.0);
  VornAudio::Release(audio);
}

TEST_F(AudioWorkerTest, FailedLoadLeavesAnObjectThatNeverPlays) {
  VornAudio* missing = CreateAudio("/nonexistent/folder/none.mp3");
  VornAudio::Play(missing, 1);
  VornAudio::Pause(missing);
  VornAudio::SetSpeed(missing, 200);
  VornAudio::WaitDrained();
  EXPECT_EQ(missing->loaded(), 0u);
  EXPECT_EQ(VornAudio::IsPlay(missing), 0);
  std::string long_path(300, 'a');
  VornAudio* never = CreateAudio(long_path.c_str());
  VornAudio::WaitDrained();
  EXPECT_EQ(never->loaded(), 0u);
}

// A Release right behind a burst of commands on the same object runs after them, never
// before: the object must not be used after it was freed (ASan/TSan would report it).
TEST_F(AudioWorkerTest, ReleaseRunsAfterEarlierCommandsOfItsObject) {
  for (int round = 0; round < 20; ++round) {
    VornAudio* audio = CreateAudio(audio_test::TonePath().c_str());
    for (int i = 0; i < 80; ++i) {
      VornAudio::SetVolume(audio, static_cast<float>(i));
      VornAudio::Play(audio, i & 1);
    }
    VornAudio::Release(audio);
    VornObject* fresh = CreateAudio("/nonexistent/none.mp3");
    VornAudio::Release(static_cast<VornAudio*>(fresh));
  }
  VornAudio::WaitDrained();
  EXPECT_EQ(platform::testing::AudioVoiceCount(), voices_);
}

}  // namespace
