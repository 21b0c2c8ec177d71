// The falling streaks of stage 1 through whole frames: spawned every 15th frame, drawn first of
// the field's pictures, frozen under the pause panel, the same for the same seed.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/game_math.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"

namespace {

struct Streak {
  float x, y;
  bool operator==(const Streak&) const = default;
};

class StreakTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
  }
  static std::vector<Streak> Streaks() {
    std::vector<Streak> out;
    for (const Effect& e : Effects)
      if (e.active == 1 && e.kind == 10) out.push_back({e.x, e.y});
    return out;
  }
  static int NewStreaks() {
    int n = 0;
    for (const Effect& e : Effects) n += e.active == 1 && e.kind == 10 && e.timer == 0;
    return n;
  }
  // The streak quads of one frame, and whether they are the first quads the frame draws.
  std::vector<RecordedQuad> StreakQuads(bool* drawnFirst) {
    ClearDraws();
    RunFrame();
    const auto quads = Quads();
    std::vector<RecordedQuad> out;
    *drawnFirst = true;
    for (size_t i = 0; i < quads.size(); ++i) {
      const bool streak = quads[i].texture == StagePictures.effect && quads[i].source.left == 1 &&
                          quads[i].source.top == 224;
      if (streak) {
        out.push_back(quads[i]);
        if (i + 1 != out.size()) *drawnFirst = false;
      }
    }
    return out;
  }
  // 300 frames from a fixed seed: the streaks after each frame.
  std::vector<std::vector<Streak>> Run300(uint32_t seed) {
    SeedRandom(seed);
    std::vector<std::vector<Streak>> out;
    for (int i = 0; i < 300; ++i) {
      const int16_t frame = StageFrame;
      RunFrame();
      EXPECT_EQ(NewStreaks(), frame % 15 == 0 ? 1 : 0) << "stage frame " << frame;
      out.push_back(Streaks());
    }
    return out;
  }
};

TEST_F(StreakTest, EveryFifteenthFrameAStreakFallsAndTheSameSeedGivesTheSameStreaks) {
  const auto first = Run300(555);
  EXPECT_EQ(StageFrame, 301);
  for (const auto& frame : first)
    for (const Streak& s : frame) {
      ASSERT_GE(s.x, 80.0f);
      ASSERT_LE(s.x, 560.0f);
    }
  EXPECT_FALSE(first.back().empty());

  // Played again, as the stage's end would leave it: its pictures released.
  ReleaseStagePictures();
  EnterStage(1);
  RunFrame();
  EXPECT_EQ(Run300(555), first);
}

TEST_F(StreakTest, StreaksAreAddedUnderEverythingAndStandStillWhilePaused) {
  RunFrames(40);
  bool first = false;
  const auto drawn = StreakQuads(&first);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.size(), Streaks().size());
  EXPECT_TRUE(first) << "the streaks come before every other picture of the field";
  for (const RecordedQuad& q : drawn) EXPECT_EQ(q.blend, 2);

  HoldKey(VK_F2, 1);
  RunFrames(2);
  ASSERT_EQ(PausePanel.state, kPanelOpen);
  const auto frozen = Streaks();
  const auto frozenQuads = StreakQuads(&first);
  for (int i = 0; i < 45; ++i) {
    const auto quads = StreakQuads(&first);
    ASSERT_EQ(quads.size(), frozenQuads.size());
    for (size_t j = 0; j < quads.size(); ++j) {
      EXPECT_EQ(quads[j].destination.top, frozenQuads[j].destination.top);
      EXPECT_EQ(quads[j].colour, frozenQuads[j].colour);
    }
  }
  EXPECT_EQ(Streaks(), frozen);

  // Resume once the panel has faded in (it reads no key before): it closes and the streaks
  // fall again.
  for (int i = 0; i < 60 && PausePanel.alpha < 255; ++i) RunFrame();
  EXPECT_EQ(Streaks(), frozen);
  HoldKey('Z', 1);
  HoldKey(VK_F2, 1);
  RunFrames(2);
  for (int i = 0; i < 60 && PausePanel.state != kPanelClosed; ++i) RunFrame();
  ASSERT_EQ(PausePanel.state, kPanelClosed);
  const auto before = Streaks();
  RunFrame();
  const auto after = Streaks();
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before);
}

}  // namespace
