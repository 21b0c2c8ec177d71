// The ship flying in a running stage: keys through the input mapping, the player pass and the
// draw frame, read back from the presented draws.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_pictures.h"
#include "platform/win32.h"

namespace {

class ShipFlightTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunState.options = 0;
    RunFrame();
  }

  struct Shot {
    bool drawn = false;
    LONG left = 0;
    uint32_t angle = 0;
  };
  // Runs one frame and returns the ship's quad of that frame's draw.
  Shot Frame() {
    ClearDraws();
    RunFrame();
    Shot s;
    for (const RecordedQuad& q : Quads()) {
      if (q.texture != StagePictures.player || q.source.right - q.source.left != 40) continue;
      s.drawn = true;
      s.left = q.destination.left;
      s.angle = q.angle;
    }
    return s;
  }

  // Holds right (and Shift when `slow`) for 30 frames; the left edges the frames show, from the
  // first frame whose edge moved, must follow x += step in single precision.
  void FlyRight(bool slow, float step, LONG last) {
    HoldKey(VK_RIGHT, 30);
    if (slow) HoldKey(VK_SHIFT, 30);
    std::vector<Shot> shots;
    for (int f = 0; f < 45; ++f) shots.push_back(Frame());
    size_t first = 0;
    while (first < shots.size() && shots[first].left == 298) ++first;
    ASSERT_GT(first, 0u);
    ASSERT_LT(first + 30, shots.size());
    // On the frame the key is first pressed the ship has not moved and is not tilted yet.
    EXPECT_EQ(shots[first - 1].angle, 0u);
    float x = 320.0f;
    for (int k = 0; k < 30; ++k) {
      x += step;
      const Shot& s = shots[first + k];
      ASSERT_TRUE(s.drawn);
      EXPECT_EQ(s.left, static_cast<LONG>(x - 22.0f)) << "move " << k + 1;
      // Tilted while held; the frame showing the last move already sees the key up.
      if (k < 29) {
        EXPECT_EQ(s.angle, 4000u) << "move " << k + 1;
      }
    }
    EXPECT_EQ(static_cast<LONG>(x - 22.0f), last);
    for (size_t i = first + 30; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].left, last) << "frame " << i;
      EXPECT_EQ(shots[i].angle, 0u);
    }
  }
};

TEST_F(ShipFlightTest, RightHeldForThirtyFramesMovesTheShipInSinglePrecision) {
  FlyRight(false, 4.2f, 424);
  EXPECT_FLOAT_EQ(PlayerState.x, 446.0004f);
}

TEST_F(ShipFlightTest, ShiftHalvesTheSpeed) {
  FlyRight(true, 2.1f, 361);
  EXPECT_FLOAT_EQ(PlayerState.x, 383.0002f);
}

TEST_F(ShipFlightTest, AfterAHitTheShipShowsOnlyOnEvenInvincibleFrames) {
  RunFrames(3);
  PlayerHit();
  int shown = 0, hidden = 0;
  for (int f = 0; f < 12; ++f) {
    const int16_t invincible = PlayerState.invincible;
    const Shot s = Frame();
    EXPECT_EQ(s.drawn, invincible % 2 == 0) << "invincible " << invincible;
    (s.drawn ? shown : hidden) += 1;
  }
  EXPECT_EQ(shown, 6);
  EXPECT_EQ(hidden, 6);
}

}  // namespace
