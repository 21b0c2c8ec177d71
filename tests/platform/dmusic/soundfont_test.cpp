// The General MIDI synthesiser with the soundfont: real signal on the side a path is panned
// to, and the same notes render to the same samples every time.
#include "tests/platform/dmusic/music_path_helpers.h"

namespace {

using namespace music_test;
using namespace smf_test;
using platform::testing::RenderAudio;

class SoundfontTest : public MusicClassTest {
 protected:
  void SetUp() override {
    MusicClassTest::SetUp();
    platform::testing::UseSquareWaveSynth(false);
  }
  static Bytes Chord() {
    Bytes track;
    Append(track, Ev(0, {0xC0, 0}));
    Append(track, Ev(0, {0x90, 60, 110}));
    Append(track, Ev(0, {0x90, 64, 110}));
    Append(track, Ev(0, {0x99, 36, 120}));  // a kick on the drum channel
    Append(track, Ev(2 * kDivision, {0x80, 60, 0}));
    Append(track, Ev(0, {0x80, 64, 0}));
    Append(track, End(kDivision));
    return File(0, kDivision, {track});
  }
};

TEST_F(SoundfontTest, NoteSoundsOnThePannedSideAndRendersAlike) {
  Piece& p = Make(Chord());
  p.buffer->SetPan(-10000);
  Play(p, 0);
  const std::vector<float> first = RenderAudio(kQuarterFrames);
  double left = 0, right = 0;
  for (std::size_t i = 0; i < first.size() / 2; ++i) {
    left += first[2 * i] * first[2 * i];
    right += first[2 * i + 1] * first[2 * i + 1];
  }
  EXPECT_GT(std::sqrt(left / kQuarterFrames), 0.01);
  EXPECT_EQ(right, 0.0);

  p.performance->Stop(nullptr, nullptr, 0, 0);
  Piece& q = Make(Chord());
  q.buffer->SetPan(-10000);
  Play(q, 0);
  const std::vector<float> again = RenderAudio(kQuarterFrames);
  double diff = 0;
  for (std::size_t i = 0; i < again.size() / 2; ++i)
    diff = std::max<double>(diff, std::fabs(again[2 * i] - first[2 * i]));
  EXPECT_EQ(diff, 0.0);
}

}  // namespace
