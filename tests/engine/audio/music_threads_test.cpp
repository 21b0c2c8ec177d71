// The music worker beside a mixing thread: commands for one piece run in posting order across
// the ring's wrap, and the mixer pulls the piece's frames while the worker starts, pauses and
// stops it and the caller asks whether it plays.
#include <atomic>
#include <thread>

#include "tests/engine/audio/music_helpers.h"

namespace {

using namespace music_test;
using namespace smf_test;

using MusicThreadsTest = MusicFixture;

TEST_F(MusicThreadsTest, CommandsRunInOrderWhileAnotherThreadMixes) {
  VornMusic::WaitCommands();  // not running: returns at once
  VornMusic::Initialize();
  VornMusic::WaitCommands();  // nothing posted yet: returns at once
  std::atomic<bool> mixing{true};
  std::thread mixer([&] {
    while (mixing) platform::testing::RenderAudio(735);
  });
  VornMusic* music = CreateMusic(WriteFile("tune", Scale(4)).c_str());
  VornMusic::Play(music, 1);
  // More commands than the ring holds.
  for (int i = 1; i <= 70; ++i) {
    if (i % 10 == 0) VornMusic::Pause(music);
    VornMusic::SetVolume(music, static_cast<float>(i));
    VornMusic::IsPlay(music);
  }
  VornMusic::WaitCommands();
  LONG volume = 0;
  music->buffer()->GetVolume(&volume);
  EXPECT_EQ(volume, VornSound::VolumeFromPercent(70));
  EXPECT_EQ(music->paused(), 1u);           // seven pauses
  EXPECT_EQ(VornMusic::IsPlay(music), 0u);  // paused
  VornMusic::Play(music, 0);
  VornMusic::Release(music);
  VornMusic::WaitCommands();
  mixing = false;
  mixer.join();
}

}  // namespace
