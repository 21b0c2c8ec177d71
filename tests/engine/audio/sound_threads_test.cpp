// The sound worker's ordering: commands for one sound run in posting order, also when they
// straddle the ring's wrap.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/engine/audio/sound_helpers.h"

namespace {

using namespace sound_test;

using SoundOrderTest = SoundFixture;

// Runs VornSound::WaitCommands on a thread of its own: true once it has returned, false if it
// is still waiting after the deadline (the thread is then left behind, blocked).
bool WaitCommandsReturnsWithin(std::chrono::seconds deadline) {
  struct Done {
    std::mutex mutex;
    std::condition_variable signal;
    bool returned = false;
  };
  auto done = std::make_shared<Done>();
  std::thread([done] {
    VornSound::WaitCommands();
    std::lock_guard<std::mutex> lock(done->mutex);
    done->returned = true;
    done->signal.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(done->mutex);
  return done->signal.wait_for(lock, deadline, [&] { return done->returned; });
}

TEST_F(SoundOrderTest, WaitCommandsReturnsWhenNothingWasPosted) {
  ASSERT_TRUE(WaitCommandsReturnsWithin(std::chrono::seconds(10))) << "with no worker running";
  VornSound::Initialize();
  ASSERT_TRUE(WaitCommandsReturnsWithin(std::chrono::seconds(10))) << "with nothing posted";
}

TEST_F(SoundOrderTest, SeventyCommandsRunInPostingOrderAcrossTheWrap) {
  VornSound::Initialize();
  const std::string tone = WriteFile("tone", RampWave(8000));
  platform::testing::SlowDirectSoundBuffers(2);
  // The load, a play and 68 volumes: more than the ring holds, so the poster waits and the
  // last commands land in slots 0 to 5 while slots 60 to 63 are still pending.
  VornSound* sound = CreateSound(tone.c_str());
  VornSound::Play(sound, 1);
  for (int i = 1; i <= 68; ++i) VornSound::SetVolume(sound, static_cast<float>(i));
  VornSound::WaitCommands();
  platform::testing::SlowDirectSoundBuffers(0);
  LONG volume = 0;
  sound->buffer()->GetVolume(&volume);
  EXPECT_EQ(volume, VornSound::VolumeFromPercent(68));
  EXPECT_EQ(VornSound::IsPlay(sound), 1u);
  // A release posted behind a play never runs before it.
  VornSound::Play(sound, 0);
  VornSound::Release(sound);
  VornSound::WaitCommands();
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
}

}  // namespace
