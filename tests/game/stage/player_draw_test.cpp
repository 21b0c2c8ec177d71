// The ship's draw pass, read back from the device's draw record: units, bomb ring, ship and the
// sinking picture after the last life; and the numbers it takes when the scene cannot begin.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "field_draw_fixture.h"
#include "game/core/game_math.h"
#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/pools/pools.h"
#include "game/stage/draw_game.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "platform/d3d8.h"

namespace {

// Starts each test from a ship with nothing extra to draw: no units, no blink, a charging gauge
// that shows no ring, and an even frame so nothing flashes. A test then switches on only what it
// checks.
class PlayerDrawTest : public FieldDrawFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    ClearOptions();
    for (uint32_t& b : ButtonState) b = kInputOff;
    PlayerStateData& p = PlayerState;
    p.state = kShipPlaying;
    p.options = 0;
    p.invincible = 0;
    p.gaugeState = kGaugeCharging;
    p.frame = 10;
    p.x = 320.0f;
    p.y = 400.0f;
    StageFrame = 0;
  }
  // The button states are globals, so a key left held here would tilt the ship in later tests.
  void TearDown() override {
    for (uint32_t& b : ButtonState) b = kInputOff;
    FieldDrawFixture::TearDown();
  }

  // Keeps the quads of one picture in their draw order. The ship and its units share the player
  // picture, while the ring comes from the effect picture, so this separates the ring from the
  // rest.
  static std::vector<RecordedQuad> On(const std::vector<RecordedQuad>& quads, VornTexture* t) {
    std::vector<RecordedQuad> out;
    for (const RecordedQuad& q : quads)
      if (q.texture == t) out.push_back(q);
    return out;
  }
  // Also sets the unit count to i + 1, so units must be added in rising order. The count covers
  // every slot up to the last, including one made inactive afterwards.
  static void AddUnit(int i, float x, float y, float fireAngle) {
    PlayerOption& o = PlayerOptions[i];
    o.active = 1;
    o.x = x;
    o.y = y;
    o.fireAngle = fireAngle;
    PlayerState.options = static_cast<int8_t>(i + 1);
  }
};

TEST_F(PlayerDrawTest, OddInvincibilityHidesShipUnitsAndRing) {
  AddUnit(0, 300.0f, 380.0f, 0.0f);
  PlayerState.gaugeState = kGaugeReady;
  PlayerState.shownGauge = 120;
  // -1 is among the odd values because -1 % 2 is -1 in C++: a blink test written as "% 2 == 1"
  // would miss it.
  for (int16_t inv : {3, 1, -1}) {
    PlayerState.invincible = inv;
    SeedRandom(5);
    EXPECT_TRUE(DrawnBy(DrawPlayer).empty()) << inv;
    SeedRandom(5);
    const int32_t next = GetRandomRange(0, 1 << 30);
    SeedRandom(5);
    // A hidden ring takes no numbers.
    EXPECT_EQ(GetRandomRange(0, 1 << 30), next);
  }
  PlayerState.invincible = 2;
  // An even value shows everything again, in the order unit, ring, ship, so the ship lies on top.
  const auto quads = DrawnBy(DrawPlayer);
  EXPECT_EQ(quads.size(), 3u);  // unit, ring, ship
}

// The side of the ring is half a gauge value. A ready gauge uses shownGauge (120 gives 60, while
// gauge is 300), and the bomb and held-full states use gauge (250 gives 125, 360 gives 180). The
// ready ring also has its own cell and a lower alpha, 0xC0.
TEST_F(PlayerDrawTest, RingSizeAlphaAndTheTwoNumbersItTakes) {
  struct Case {
    uint8_t gaugeState;
    int16_t gauge, shownGauge;
    LONG side;
    RECT source;
    uint32_t colour;
  } cases[] = {
      {kGaugeReady, 300, 120, 60, {128, 192, 255, 319}, 0xC0FFFFFFu},
      {kGaugeBomb, 250, 0, 125, {128, 320, 255, 447}, 0xFFFFFFFFu},
      {kGaugeHeldFull, 360, 0, 180, {128, 320, 255, 447}, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    PlayerState.gaugeState = c.gaugeState;
    PlayerState.gauge = c.gauge;
    PlayerState.shownGauge = c.shownGauge;
    PlayerState.x = 320.0f;
    SeedRandom(11);
    const auto rings = On(DrawnBy(DrawPlayer), StagePictures.effect);
    // Reads the next number after the draw. It can match the replay below only if the pass took
    // the same count of numbers; the wide range makes a chance match unlikely.
    const int32_t after = GetRandomRange(0, 1 << 30);
    SeedRandom(11);
    // The ring takes two numbers and only the second sets its angle. The first still counts,
    // because dropping it would shift every random number that follows.
    const int32_t discarded = GetRandomRange(0, 360);
    (void)discarded;
    const int32_t degrees = GetRandomRange(0, 360);
    EXPECT_EQ(after, GetRandomRange(0, 1 << 30)) << "exactly two numbers";
    ASSERT_EQ(rings.size(), 1u);
    const RecordedQuad& r = rings[0];
    const LONG half = c.side / 2;  // every side here is a whole even number or 125
    // Whole-number halving would lose the half pixel of 62.5, so the odd side has its edges
    // written out.
    if (c.side % 2 == 0) {
      ExpectRect(r.destination, 320 - half, 400 - half, 320 + half, 400 + half, "ring");
    } else {
      // 125: left 257.5 -> 257, right 382.5 -> 382.
      ExpectRect(r.destination, 257, 337, 382, 462, "odd ring");
    }
    ExpectRect(r.source, c.source.left, c.source.top, c.source.right, c.source.bottom, "src");
    EXPECT_EQ(r.colour, c.colour);
    EXPECT_EQ(r.blend, 2);
    // A full turn is 65536 units, so the mask folds 360 degrees back to 0. The tolerance of 2
    // units allows for rounding on the way through the recorded vertices.
    EXPECT_NEAR(static_cast<double>(r.angle),
                static_cast<double>(VornMath::DegreeToAngle(degrees) & 0xFFFF), 2.0);
  }
}

// The row changes every four stage frames: 0 at frame 0, 40 at 4 and 7, 0 again at 8. The column
// moves to 40 only on odd player frames in the bomb and held-full states, so a ready gauge at
// frame 13 stays in column 0.
TEST_F(PlayerDrawTest, ShipCellFollowsTheStageFrameAndTheBombFlash) {
  struct Case {
    int16_t stageFrame;
    uint8_t gaugeState;
    int16_t frame;
    LONG column, row;
  } cases[] = {
      {0, kGaugeCharging, 11, 0, 0},   {4, kGaugeCharging, 11, 0, 40},
      {7, kGaugeCharging, 10, 0, 40},  {8, kGaugeCharging, 10, 0, 0},
      {8, kGaugeBomb, 11, 40, 0},      {8, kGaugeBomb, 12, 0, 0},
      {5, kGaugeHeldFull, 13, 40, 40}, {5, kGaugeReady, 13, 0, 40},
  };
  for (const Case& c : cases) {
    StageFrame = c.stageFrame;
    PlayerState.gaugeState = c.gaugeState;
    PlayerState.gauge = 250;
    PlayerState.shownGauge = 250;
    PlayerState.frame = c.frame;
    PlayerState.x = 300.6f;
    PlayerState.y = 200.2f;
    const auto ships = On(DrawnBy(DrawPlayer), StagePictures.player);
    ASSERT_EQ(ships.size(), 1u);
    const RecordedQuad& s = ships[0];
    ExpectRect(s.source, c.column, c.row, c.column + 40, c.row + 40, "cell");
    // The 40 x 40 cell is drawn 44 x 44 about (300.6, 200.2): the left edge 278.6 is cut to 278
    // and the right edge 322.6 to 322.
    ExpectRect(s.destination, 278, 178, 322, 222, "ship");
    EXPECT_EQ(s.colour, 0xFFFFFFFFu);
    EXPECT_EQ(s.blend, 1);
  }
}

// The tilt is 4000 units, about 22 degrees, and to the left it is 65536 - 4000 = 61536. Left wins
// when both keys are held. The pressed state does not tilt yet, so a pressed left key leaves a
// held right key in charge.
TEST_F(PlayerDrawTest, ShipTiltsOnlyWhileASideKeyIsHeld) {
  struct Case {
    uint32_t left, right;
    uint32_t angle;
  } cases[] = {{kInputHeld, kInputOff, 61536},   {kInputOff, kInputHeld, 4000},
               {kInputHeld, kInputHeld, 61536},  {kInputPressed, kInputOff, 0},
               {kInputOff, kInputPressed, 0},    {kInputReleased, kInputOff, 0},
               {kInputPressed, kInputHeld, 4000}};
  for (const Case& c : cases) {
    ButtonState[kButtonLeft] = c.left;
    ButtonState[kButtonRight] = c.right;
    const auto ships = On(DrawnBy(DrawPlayer), StagePictures.player);
    ASSERT_EQ(ships.size(), 1u);
    EXPECT_EQ(ships[0].angle, c.angle) << c.left << "," << c.right;
  }
}

TEST_F(PlayerDrawTest, UnitsAroundTheShipUnlessTheFirstPartHasNone) {
  AddUnit(0, 100.7f, 200.2f, 1.5707964f);
  AddUnit(1, 150.0f, 250.0f, 0.0f);
  // The count still reaches 3, so the pass has to skip this slot and go on to unit 2 rather than
  // stop.
  PlayerOptions[1].active = 0;
  AddUnit(2, 60.0f, 70.0f, 3.1415927f);
  const auto quads = On(DrawnBy(DrawPlayer), StagePictures.player);
  ASSERT_EQ(quads.size(), 3u);  // two units, then the ship on top
  // A unit is 24 x 24 about its position, and 88.7 and 112.7 are cut to 88 and 112. Its fireAngle
  // is in radians: a quarter turn becomes 16384 and a half turn 32768.
  ExpectRect(quads[0].destination, 88, 188, 112, 212, "unit 0");
  ExpectRect(quads[0].source, 80, 0, 104, 24, "unit cell");
  EXPECT_EQ(quads[0].angle, 16384u);
  EXPECT_EQ(quads[0].blend, 1);
  ExpectRect(quads[1].destination, 48, 58, 72, 82, "unit 2");
  EXPECT_EQ(quads[1].angle, 32768u);
  ExpectRect(quads[2].source, 0, 0, 40, 40, "ship last");

  // During the bomb the units flash on odd frames.
  PlayerState.gaugeState = kGaugeBomb;
  PlayerState.gauge = 100;
  PlayerState.frame = 3;
  const auto flashing = On(DrawnBy(DrawPlayer), StagePictures.player);
  // The flash cell lies directly right of the normal one, 80 + 24 = 104.
  ExpectRect(flashing[0].source, 104, 0, 128, 24, "flash cell");

  // The value 23 in the first formation place hides all units, although their slots are still
  // active and counted.
  RunState.formation[0] = 23;
  PlayerState.gaugeState = kGaugeCharging;
  const auto alone = On(DrawnBy(DrawPlayer), StagePictures.player);
  ASSERT_EQ(alone.size(), 1u);
  ExpectRect(alone[0].source, 0, 0, 40, 40, "only the ship");
}

// The numbers at frame 100 fit a steady motion: 100 / 2 = 50 pixels down, alpha 255 - 100 = 155
// (0x9B), and an angle of 100 * 1000 = 100000, which wraps past 65536 to 34464.
TEST_F(PlayerDrawTest, ShipOutOfLivesSinksTurnsAndFadesWithoutUnits) {
  AddUnit(0, 300.0f, 380.0f, 0.0f);
  PlayerState.state = kShipOutOfLives;
  PlayerState.gaugeState = kGaugeReady;
  PlayerState.shownGauge = 200;
  PlayerState.invincible = 149;  // the blink does not apply
  PlayerState.frame = 100;
  SeedRandom(2);
  const auto quads = DrawnBy(DrawPlayer);
  const int32_t after = GetRandomRange(0, 1 << 30);
  SeedRandom(2);
  // No ring is drawn in this state even with a ready gauge, so the pass must leave the random
  // sequence untouched.
  EXPECT_EQ(after, GetRandomRange(0, 1 << 30));
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, StagePictures.player);
  ExpectRect(quads[0].source, 0, 0, 40, 40, "death cell");
  ExpectRect(quads[0].destination, 298, 428, 342, 472, "50 lower");
  EXPECT_EQ(quads[0].angle, 34464u);
  EXPECT_EQ(quads[0].colour, 0x9BFFFFFFu);
  EXPECT_EQ(quads[0].blend, 1);
}

// The random sequence must not depend on whether a frame could be drawn, or two runs of the same
// game would drift apart. So a visible ring still costs two numbers here, while a charging gauge,
// an odd invincible value or an open pause panel costs none, just as no ring would be seen.
TEST_F(PlayerDrawTest, AFrameThatCannotDrawTakesTheRingsNumbersAllTheSame) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  struct Case {
    uint8_t gaugeState;
    int16_t invincible;
    uint8_t pause;
    int draws;  // GetRandomRange calls expected of the ship
  } cases[] = {{kGaugeReady, 0, kPanelClosed, 2},
               {kGaugeBomb, 4, kPanelClosed, 2},
               {kGaugeCharging, 0, kPanelClosed, 0},
               {kGaugeReady, 1, kPanelClosed, 0},
               {kGaugeReady, 0, kPanelOpen, 0}};
  for (const Case& c : cases) {
    PlayerState.gaugeState = c.gaugeState;
    PlayerState.gauge = 300;
    PlayerState.shownGauge = 100;
    PlayerState.invincible = c.invincible;
    PausePanel.state = c.pause;
    ShakeTimer = 0;
    // A scene already begun makes the device refuse the next BeginScene.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    SeedRandom(8);
    DrawGame();
    const int32_t after = GetRandomRange(0, 1 << 30);
    // Closes the scene that the test itself opened, so the next case can begin its own.
    device->EndScene();
    SeedRandom(8);
    // Replays the expected calls from the same seed; the number after them must equal the one read
    // after DrawGame.
    for (int i = 0; i < c.draws; ++i) GetRandomRange(0, 360);
    EXPECT_EQ(after, GetRandomRange(0, 1 << 30)) << int(c.gaugeState) << " " << c.invincible;
  }
  // The panel state is global too, and an open one would carry over into the tests that follow.
  PausePanel.state = kPanelClosed;
}

}  // namespace
