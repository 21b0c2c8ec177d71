// The mix of stage play as the sound card gets it: the demo data's effects, played by stage 1
// with the shot held, over the loudest of the demo data's music tracks at full volume, stay
// clear of full scale, and still stand out over the music.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "platform/audio/mixer.h"
#include "platform/testing/audio.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/mp3_codec.h"
#include "tools/mkdata/music_tracks.h"
#include "support/build_folders.h"

namespace {

constexpr size_t kFrameSamples = 735;  // one frame of 60 at the mixer's 44,100 Hz
constexpr int kWipeFrames = 60;
constexpr int kMeasuredFrames = 1200;

struct Figures {
  double fullScale = 0;  // share of samples at full scale
  double rms = 0;
};

// The music track whose samples carry the most energy: the one the effects must carry over.
mkdata::DecodedMp3 LoudestTrack() {
  mkdata::DecodedMp3 loudest;
  double best = -1;
  for (const mkdata::TrackStyle& style : mkdata::TrackStyles()) {
    std::string name = style.file;
    for (char& c : name)
      if (c == '\\') c = '/';
    std::vector<uint8_t> bytes;
    mkdata::DecodedMp3 track;
    if (!mkdata::ReadWholeFile(BuildFolder() + "/bin/" + name, &bytes) ||
        !mkdata::DecodeMp3(bytes, &track))
      continue;
    double energy = 0;
    for (int16_t s : track.samples) energy += static_cast<double>(s) * s;
    energy /= static_cast<double>(track.samples.size() + 1);
    if (energy > best) {
      best = energy;
      loudest = std::move(track);
    }
  }
  return loudest;
}

class StageMixTest : public StageFixture {
 protected:
  // Stage 1 from a fixed seed with the music looping under it; the figures of the stretch after
  // the start's wipe, with the shot held through it or not.
  Figures Play(const mkdata::DecodedMp3& music, bool shotHeld) {
    EnterStage(1);
    RunState.soundOn = 1;
    LoadStageSeeded(11);
    RunFrames(kWipeFrames);
    using platform::audio::Voice;
    const size_t frames = music.samples.size() / static_cast<size_t>(music.channels);
    Voice* voice = Voice::CreateStatic(static_cast<uint32_t>(music.rate),
                                       static_cast<uint32_t>(music.channels), frames);
    std::vector<float> samples(music.samples.size());
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = music.samples[i] / 32768.0f;
    voice->Write(0, samples.data(), frames);
    voice->Play(true);
    if (shotHeld) HoldKey('Z', kMeasuredFrames + 2);
    size_t full = 0, count = 0;
    double energy = 0;
    for (int f = 0; f < kMeasuredFrames; ++f) {
      RunFrame();
      for (float s : platform::testing::RenderAudio(kFrameSamples)) {
        full += std::fabs(s) >= 1.0f;
        energy += static_cast<double>(s) * s;
        ++count;
      }
    }
    Voice::Destroy(voice);
    return Figures{static_cast<double>(full) / count, std::sqrt(energy / count)};
  }
};

TEST_F(StageMixTest, TheShotHeldOverTheLoudestMusicKeepsClearOfFullScaleAndStillCarries) {
  const mkdata::DecodedMp3 music = LoudestTrack();
  ASSERT_GT(music.channels, 0) << "no music in the demo data";
  const Figures free = Play(music, false);
  const Figures held = Play(music, true);
  EXPECT_LT(held.fullScale, 0.001) << "share of samples at full scale with the shot held";
  EXPECT_GE(held.rms, 1.5 * free.rms)
      << "RMS with the shot held " << held.rms << ", without " << free.rms;
}

}  // namespace
