// Shared by the music module's tests: the sound tests' fixture (main window, log, files beside
// the program) with the music module stopped after each test and the square-wave synthesiser.
#pragma once

#include "engine/audio/music.h"
#include "tests/engine/audio/sound_helpers.h"
#include "tests/platform/dmusic/smf_bytes.h"

namespace music_test {

class MusicFixture : public sound_test::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    platform::testing::ResetDirectMusic();
    platform::testing::UseSquareWaveSynth(true);
    voices_ = platform::testing::AudioVoiceCount();
  }
  void TearDown() override {
    VornMusic::Finalize();
    EXPECT_EQ(platform::testing::AudioVoiceCount(), voices_);
    platform::testing::ResetDirectMusic();
    SoundFixture::TearDown();
  }

  std::size_t voices_ = 0;
};

}  // namespace music_test
