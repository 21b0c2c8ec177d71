/*
 * Plays small known signals through mixer voices and checks the rendered samples, covering level,
 * pan, resampling, looping, PCM conversion and streaming. A test fills a voice or gives it a
 * source, starts it, and pulls interleaved stereo with RenderAudio, which advances the voices that
 * are playing. Voices sound together in one mix, so an earlier voice must have ended or been
 * stopped before the next is measured alone. No sound device is needed, because the suite selects
 * the null sink before its first test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/testing.h"

namespace {

using platform::audio::Voice;
using platform::testing::RenderAudio;

// Voices put in voices_ belong to the fixture and are destroyed after each test, so none sounds on
// into the next one.
class MixerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void TearDown() override {
    for (Voice* v : voices_) Voice::Destroy(v);
  }
  // The samples are interleaved, so their number must be a multiple of `channels`; the voice's
  // length is counted in frames.
  Voice* Static(std::uint32_t rate, std::uint32_t channels, const std::vector<float>& s) {
    Voice* v = Voice::CreateStatic(rate, channels, s.size() / channels);
    v->Write(0, s.data(), s.size() / channels);
    voices_.push_back(v);
    return v;
  }
  std::vector<Voice*> voices_;
};

std::vector<float> Sine(std::size_t frames, float amplitude, std::uint32_t channels = 1) {
  std::vector<float> s(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (std::uint32_t c = 0; c < channels; ++c)
      s[i * channels + c] = amplitude * static_cast<float>(std::sin(i * 0.05));
  return s;
}

double Rms(const std::vector<float>& out, int channel) {
  double sum = 0;
  std::size_t n = out.size() / 2;
  for (std::size_t i = 0; i < n; ++i) sum += double(out[2 * i + channel]) * out[2 * i + channel];
  return std::sqrt(sum / n);
}

// At the output's own rate and default volume the samples must match exactly, with a mono voice at
// its whole level on both sides. The 200 extra frames show the silence after the end, and the
// position returns to 0.
TEST_F(MixerTest, VoiceAtOutputRateComesOutUnchangedThenStops) {
  const auto mono = Sine(1000, 0.5f);
  Voice* v = Static(platform::audio::kOutputRate, 1, mono);
  v->Play(false);
  auto out = RenderAudio(1200);
  for (std::size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(out[2 * i], mono[i]) << i;
    ASSERT_EQ(out[2 * i + 1], mono[i]) << i;
  }
  for (std::size_t i = 1000; i < 1200; ++i) ASSERT_EQ(out[2 * i], 0.0f);
  EXPECT_FALSE(v->IsPlaying());
  EXPECT_EQ(v->Position(), 0u);
}

// PCM written into a voice's samples: unsigned 8-bit centred on 128, signed 16-bit
// little-endian, each scaled to [-1, 1); frames past the voice's end are dropped.
TEST_F(MixerTest, PcmWrittenIntoAVoiceIsScaledByItsSampleSize) {
  struct Case {
    unsigned bits;
    std::vector<unsigned char> pcm;
    std::vector<float> want;
  };
  // 8 bits: (64 - 128) / 128 = -0.5. 16 bits: the bytes 00 C0 are 0xC000, or -16384, and over
  // 32768 also -0.5. Each last sample, 7 and 0x1234, has no expected value because it falls past
  // the voice's end.
  const Case cases[] = {
      {8, {0, 64, 128, 255, 7}, {-1.0f, -0.5f, 0.0f, 127 / 128.0f}},
      {16,
       {0x00, 0x80, 0x00, 0xC0, 0x00, 0x00, 0xFF, 0x7F, 0x34, 0x12},
       {-1.0f, -0.5f, 0.0f, 32767 / 32768.0f}},
  };
  for (const Case& c : cases) {
    Voice* v = Voice::CreateStatic(platform::audio::kOutputRate, 1, 5);
    voices_.push_back(v);
    // Frame 0 stays silent; the five frames given from frame 1 fill the rest, the last dropped.
    v->WritePcm(1, c.pcm.data(), 5, c.bits);
    v->Play(false);
    const auto out = RenderAudio(5);
    EXPECT_EQ(out[0], 0.0f) << c.bits;
    for (std::size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(out[2 * (i + 1)], c.want[i]) << c.bits << " " << i;
  }
}

TEST_F(MixerTest, StereoVoiceKeepsItsChannelsAndVoicesAdd) {
  std::vector<float> st = {0.1f, -0.2f, 0.3f, -0.4f};
  Voice* a = Static(platform::audio::kOutputRate, 2, st);
  Voice* b = Static(platform::audio::kOutputRate, 2, st);
  a->Play(false);
  b->Play(false);
  auto out = RenderAudio(2);
  EXPECT_FLOAT_EQ(out[0], 0.2f);
  EXPECT_FLOAT_EQ(out[1], -0.4f);
  EXPECT_FLOAT_EQ(out[2], 0.6f);
  EXPECT_FLOAT_EQ(out[3], -0.8f);
}

// A setting v gives a gain of 10^(v / 2000), so -600 is about 0.501, and -10000 is expected as
// silence. Pan lowers only the far side: 2000 takes the left down to 0.1 and leaves the right
// alone. Volume and pan multiply. Dividing by the reference voice's level cancels the sine's own.
TEST_F(MixerTest, VolumeAndPanFollowHundredthsOfADecibel) {
  struct Case {
    std::int32_t volume, pan;
    double left, right;  // expected gain of each side
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, 1.0, 1.0},
      {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
      {-2500, 0, std::pow(10.0, -1.25), std::pow(10.0, -1.25)},
      {-10000, 0, 0.0, 0.0},
      {0, 2000, 0.1, 1.0},
      {0, -1000, 1.0, std::pow(10.0, -0.5)},
      {0, 10000, 0.0, 1.0},
      {-600, -10000, std::pow(10.0, -0.3), 0.0},
  };
  // clang-format on
  const auto mono = Sine(4410, 0.5f);
  Voice* ref = Static(platform::audio::kOutputRate, 1, mono);
  ref->Play(false);
  const double full = Rms(RenderAudio(4410), 0);
  ref->Stop();
  for (const Case& c : cases) {
    Voice* v = Static(platform::audio::kOutputRate, 1, mono);
    v->SetVolume(c.volume);
    v->SetPan(c.pan);
    v->Play(false);
    auto out = RenderAudio(4410);
    EXPECT_NEAR(Rms(out, 0) / full, c.left, 1e-4) << c.volume << " " << c.pan;
    EXPECT_NEAR(Rms(out, 1) / full, c.right, 1e-4) << c.volume << " " << c.pan;
  }
}

TEST_F(MixerTest, FrequencyResamplesAndLoopingWraps) {
  std::vector<float> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = i / 100.0f;
  Voice* half = Static(platform::audio::kOutputRate / 2, 1, ramp);
  half->Play(false);
  auto out = RenderAudio(250);
  EXPECT_FLOAT_EQ(out[2 * 10], 0.05f);   // output frame 10 reads source position 5.0
  EXPECT_FLOAT_EQ(out[2 * 11], 0.055f);  // and frame 11 position 5.5
  EXPECT_EQ(out[2 * 210], 0.0f);         // 100 samples at half rate last 200 frames
  EXPECT_FALSE(half->IsPlaying());

  Voice* loop = Static(platform::audio::kOutputRate, 1, ramp);
  loop->Play(true);
  out = RenderAudio(250);
  // Frame 130 wraps to source frame 30 and frame 249 to 49; after 250 frames the position is 250 -
  // 2 * 100 = 50.
  EXPECT_FLOAT_EQ(out[2 * 130], 0.30f);
  EXPECT_FLOAT_EQ(out[2 * 249], 0.49f);
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_EQ(loop->Position(), 50u);
  loop->Stop();
}

// A mono source whose samples count upward, so a skipped, repeated or reordered read shows as a
// wrong value. The last read may return fewer frames than asked for, and later ones return 0.
class CountingSource : public platform::audio::StreamSource {
 public:
  explicit CountingSource(std::size_t total) : total_(total) {}
  std::size_t Read(float* out, std::size_t frames) override {
    std::size_t n = std::min(frames, total_ - next_);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(next_ + i) * 1e-5f;
    next_ += n;
    return n;
  }
  void OnEnd() override { ++ended; }
  int ended = 0;

 private:
  std::size_t total_;
  std::size_t next_ = 0;
};

TEST_F(MixerTest, StreamVoicePullsInOrderAndReportsItsEndOnce) {
  CountingSource source(10000);
  Voice* v = Voice::CreateStream(platform::audio::kOutputRate, 1, &source);
  v->Play(false);
  std::vector<float> all;
  // The source runs dry after ten blocks; the two more would show a second OnEnd call.
  for (int block = 0; block < 12; ++block) {
    auto out = RenderAudio(1000);
    all.insert(all.end(), out.begin(), out.end());
  }
  for (std::size_t i = 0; i < 10000; ++i) ASSERT_EQ(all[2 * i], static_cast<float>(i) * 1e-5f) << i;
  EXPECT_EQ(all[2 * 10000], 0.0f);
  EXPECT_EQ(source.ended, 1);
  EXPECT_FALSE(v->IsPlaying());
  // Destroyed here and not through voices_, since TearDown runs only after the local source is
  // gone.
  Voice::Destroy(v);
}

}  // namespace
