/*
 * Checks how volume and pan percentages become mixer values, and how an audio object behaves when
 * VornAudio::Initialize has not been called.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "platform/testing.h"

namespace {

TEST(AudioLaws, VolumePercentToHundredthsOfADecibel) {
  const struct {
    float percent;
    std::int32_t expected;
  } cases[] = {{150, 0},    {100, 0},   {95, -25},   {99.5f, 0},  {90, -100},
               {50, -2500}, {1, -9801}, {0, -10000}, {-5, -10000}};
  for (const auto& c : cases)
    EXPECT_EQ(VornAudio::VolumeFromPercent(c.percent), c.expected) << c.percent;
}

// The square of the percentage with its sign kept, clamped at 100 either way: -10 gives -100.
TEST(AudioLaws, PanPercentToBalance) {
  const struct {
    float percent;
    std::int32_t expected;
  } cases[] = {{10, 100},    {-10, -100},    {100, 10000}, {-100, -10000},
               {250, 10000}, {-250, -10000}, {0, 0},       {0.5f, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(VornAudio::PanFromPercent(c.percent), c.expected) << c.percent;
}

// Without the worker nothing is posted: the object exists but never loads or plays.
TEST(AudioWithoutWorker, ObjectNeverLoads) {
  platform::testing::UseNullAudioSink();
  // Taken before the object is created, to show later that it opened no voice.
  const std::size_t voices = platform::testing::AudioVoiceCount();
  VornAudio* audio = CreateAudio("se\\bgm_00.mp3");
  ASSERT_NE(audio, nullptr);
  VornAudio::Play(audio, 1);
  VornAudio::SetVolume(audio, 50);
  VornAudio::WaitDrained();
  EXPECT_EQ(VornAudio::IsPlay(audio), 0);
  EXPECT_EQ(audio->loaded(), 0u);
  EXPECT_EQ(platform::testing::AudioVoiceCount(), voices);
  EXPECT_EQ(VornAudio::IsPlay(nullptr), 0);
  VornAudio::Release(nullptr);
  VornAudio::Release(audio);  // at once: there is no worker to post to
}

}  // namespace
