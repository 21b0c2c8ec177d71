// Shots and units in a running stage, driven by keys: the ship's volleys, the units flying to
// their formation, docking and firing, the formation switch, the ship's speed with units, and
// the ten units a continue gives.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/graphics/graphics.h"
#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/draw_game.h"
#include "game/stage/stage_panels.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class ShotsAndUnitsTest : public StageFixture {
 protected:
  // Stage 1 with six units in formation 0 (the fixture's run), loaded and on its first frame.
  void Start(std::initializer_list<uint8_t> parts = {0, 0, 0}, uint8_t controlType = 0) {
    EnterStage(1);
    int i = 0;
    for (uint8_t part : parts) RunState.formation[i++] = part;
    RunState.controlType = controlType;
    RunFrame();
    ASSERT_EQ(PlayerState.options, 6);
  }

  void Press(int vk) {
    HoldKey(vk, 1);
    RunFrames(2);
  }

  // Unit i sits docked `r` pixels from (cx, cy) at `deg` degrees.
  static void ExpectUnitAt(int i, double cx, double cy, double r, double deg) {
    const PlayerOption& o = PlayerOptions[i];
    EXPECT_EQ(o.docked, 1) << "unit " << i;
    EXPECT_NEAR(o.x, cx + r * std::cos(deg * kDeg), 2e-3) << "unit " << i;
    EXPECT_NEAR(o.y, cy + r * std::sin(deg * kDeg), 2e-3) << "unit " << i;
  }

  static bool IsMainShot(const PlayerShot& s) { return s.active && s.damage == 8; }
  // Formation 0's unit shot with six units out: 16 - trunc(6 x 0.02 x 16).
  static bool IsUnitShot(const PlayerShot& s) { return s.active && s.damage == 15; }
};

TEST_F(ShotsAndUnitsTest, HoldingZFiresVolleysEveryFifthFrameAndTheUnitsFireFromTheirFan) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HoldKey('Z', 60);
  std::vector<int> volleyFrames, unitFireFrames;
  std::set<float> unitShotHeadings;
  for (int f = 0; f < 62; ++f) {
    RunFrame();
    int fresh = 0, freshUnit = 0;
    for (const PlayerShot& s : PlayerShots) {
      if (IsMainShot(s) && s.life == 99) ++fresh;  // fired and moved once this frame
      if (IsUnitShot(s) && s.life == 200) {        // fired after this frame's shot pass
        ++freshUnit;
        unitShotHeadings.insert(s.heading);
      }
    }
    if (fresh) {
      EXPECT_EQ(fresh, 4) << "frame " << PlayerState.frame;
      volleyFrames.push_back(PlayerState.frame);
    }
    if (freshUnit) {
      EXPECT_EQ(freshUnit, 6) << "frame " << PlayerState.frame;
      unitFireFrames.push_back(PlayerState.frame);
    }
  }
  ASSERT_GE(volleyFrames.size(), 11u);
  for (size_t i = 1; i < volleyFrames.size(); ++i)
    EXPECT_EQ(volleyFrames[i] - volleyFrames[i - 1], 5);
  for (int frame : volleyFrames) EXPECT_EQ(frame % 5, 0);

  // The fan above the ship: 8(6 - 2i) + 262 degrees, radius 50, each unit firing outward.
  const double angles[] = {310, 294, 278, 262, 246, 230};
  for (int i = 0; i < 6; ++i) ExpectUnitAt(i, PlayerState.x, PlayerState.y, 50, angles[i]);
  ASSERT_GE(unitFireFrames.size(), 4u);
  for (int frame : unitFireFrames) EXPECT_EQ(frame % 11, 0);
  EXPECT_EQ(unitShotHeadings.size(), 6u) << "one direction per unit";

  // What the frame shows: one shot quad per live shot of the frame before.
  int liveBefore = 0;
  for (const PlayerShot& s : PlayerShots) liveBefore += s.active;
  ClearDraws();
  RunFrame();
  int shotQuads = 0;
  for (const RecordedQuad& q : Quads())
    if (q.texture == StagePictures.player && q.source.top == 160 && q.source.left == 0) ++shotQuads;
  EXPECT_EQ(shotQuads, liveBefore);

  // The volleys rise off the top of the field long before their life runs out.
  RunFrames(45);
  for (const PlayerShot& s : PlayerShots) EXPECT_FALSE(IsMainShot(s)) << s.y << " " << s.life;
}

TEST_F(ShotsAndUnitsTest, TheShotsReachThePresentedPicture) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HoldKey('Z', 90);
  RunFrames(70);
  ASSERT_EQ(FadeMode, 0) << "the stage's opening fade, which steps on every draw, is over";
  // The same frame drawn with and without the shots differs only where shots lie.
  DrawGame();
  const platform::testing::PresentedFrame with = Presented();
  const auto saved = std::vector<PlayerShot>(std::begin(PlayerShots), std::end(PlayerShots));
  std::vector<RECT> rects;
  for (PlayerShot& s : PlayerShots) {
    if (!s.active) continue;
    const PlayerShotKind& k = PlayerShotKindRow(s.kind);
    // A turned picture stays within its half diagonal of the centre.
    const LONG r = static_cast<LONG>(std::hypot(k.w, k.h) / 2) + 2;
    rects.push_back({static_cast<LONG>(s.x) - r, static_cast<LONG>(s.y) - r,
                     static_cast<LONG>(s.x) + r, static_cast<LONG>(s.y) + r});
    s.active = 0;
  }
  ASSERT_GE(rects.size(), 8u);
  DrawGame();
  const platform::testing::PresentedFrame without = Presented();
  std::copy(saved.begin(), saved.end(), PlayerShots);
  int changed = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (with.At(x, y) == without.At(x, y)) continue;
      ++changed;
      bool inside = false;
      for (const RECT& r : rects)
        inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      ASSERT_TRUE(inside) << x << ", " << y;
    }
  }
  EXPECT_GT(changed, 200);
}

TEST_F(ShotsAndUnitsTest, PressingCInLayoutATurnsTheFanIntoTwoRings) {
  ASSERT_NO_FATAL_FAILURE(Start({0, 2, 13}, 1));
  RunFrames(15);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(PlayerOptions[i].docked, 1);
  Press('C');
  EXPECT_EQ(PlayerState.partIndex, 1);
  EXPECT_EQ(PlayerState.formationType, 2);
  RunFrames(20);
  // Type 2 with six units: m = 3, rings at 0, 120, 240 and 370, 490, 610 degrees plus the
  // formation's turning angle, radius 50 around the ship.
  const double phi = PlayerState.optionAngle / kDeg;
  const double a[] = {0, 120, 240, 370, 490, 610};
  for (int i = 0; i < 6; ++i) ExpectUnitAt(i, PlayerState.x, PlayerState.y, 50, a[i] + phi);
  EXPECT_EQ(PlayerOptions[0].fireAngle, PlayerOptions[0].moveAngle);
}

TEST_F(ShotsAndUnitsTest, TheShipMovesAtItsFormationSpeedWithUnits) {
  struct Case {
    bool slow;
    LONG leftEdge;
  };
  for (const Case& c : {Case{false, 436}, Case{true, 366}}) {
    SCOPED_TRACE(c.slow ? "with Shift" : "without Shift");
    ASSERT_NO_FATAL_FAILURE(Start());
    ClearDraws();
    RunFrame();
    auto shipLeft = [this] {
      for (const RecordedQuad& q : Quads())
        if (q.texture == StagePictures.player && q.source.right - q.source.left == 40)
          return q.destination.left;
      return LONG{-1};
    };
    EXPECT_EQ(shipLeft(), 298);
    HoldKey(VK_RIGHT, 30);
    if (c.slow) HoldKey(VK_SHIFT, 30);
    float x = PlayerState.x;
    int moves = 0;
    for (int f = 0; f < 40; ++f) {
      RunFrame();
      if (PlayerState.x != x) ++moves;
      x = PlayerState.x;
    }
    EXPECT_EQ(moves, 30);
    ClearDraws();
    RunFrame();
    EXPECT_EQ(shipLeft(), c.leftEdge);
    if (c.slow) {
      EXPECT_LT(PlayerState.x, 389.0f) << "thirty single-precision steps of 2.3";
    }
    TearDown();
    SetUp();
  }
}

TEST_F(ShotsAndUnitsTest, ADamagedPartNumberPlaysAsAnEmptyFormation) {
  ASSERT_NO_FATAL_FAILURE(Start({24, 24, 24}));
  HoldKey('Z', 40);
  HoldKey(VK_UP, 10);
  RunFrames(40);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(PlayerOptions[i].x, PlayerState.x) << "units sit on the ship";
    EXPECT_EQ(PlayerOptions[i].y, PlayerState.y);
  }
  for (const PlayerShot& s : PlayerShots)
    EXPECT_FALSE(s.active && s.damage != 8) << "no unit fires";
}

TEST_F(ShotsAndUnitsTest, AShipWithUnitsInAnEmptyFormationMovesAt4Point2) {
  // The empty rows carry a ship speed of 0; a ship with units there must not freeze.
  for (uint8_t part : {21, 22, 24}) {
    SCOPED_TRACE(int{part});
    ASSERT_NO_FATAL_FAILURE(Start({part, part, part}));
    HoldKey(VK_LEFT, 20);
    RunFrames(25);
    float x = 320.0f;
    for (int k = 0; k < 20; ++k) x -= 4.2f;
    EXPECT_EQ(PlayerState.x, x);
    TearDown();
    SetUp();
  }
}

TEST_F(ShotsAndUnitsTest, AContinueGivesTenUnitsThatTakeTheirPlaces) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const int8_t phase = StagePhase;
  PlayerState.state = kShipOutOfLives;
  PlayerState.lives = 0;
  ContinuePanel = PanelState{kPanelOpen, 255, 1, phase};
  StagePhase = kPhaseContinue;
  Press(VK_LEFT);
  ASSERT_EQ(ContinuePanel.choice, 0);
  Press('Z');
  for (int i = 0; i < 60 && ContinuePanel.state != kPanelClosed; ++i) RunFrame();
  ASSERT_EQ(ContinuePanel.state, kPanelClosed);
  ASSERT_EQ(PlayerState.options, 10);
  RunFrames(15);
  for (int i = 0; i < 10; ++i)
    ExpectUnitAt(i, PlayerState.x, PlayerState.y, 50, 8 * (10 - 2 * i) + 262);
  EXPECT_EQ(PlayerOptions[10].active, 0);
  EXPECT_EQ(PlayerOptions[11].active, 0);
}

}  // namespace
