// The shot pass and the unit pass on records set by hand: shot motion and its bounds, units
// flying to their places, docking, firing on their formation's rhythm and regathering.
#include "game/stage/shot_passes.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/input.h"
#include "game/pools/formations.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/pools/player_shots.h"
#include "game/stage/dialogue.h"

namespace {

constexpr float kUp = 4.712389f;

class ShotPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PlayerShot& s : PlayerShots) s = PlayerShot{};
    InitPlayerShots();
    FillFormationParts();
    ClearOptions();
    PlayerState = PlayerStateData{};
    PlayerState.state = kShipPlaying;
    PlayerState.x = 320.0f;
    PlayerState.y = 400.0f;
    PlayerState.optionAngle = kUp;
    PlayerState.optionRadius = 50.0f;
    DialogueState = DialogueStateData{};
    for (uint32_t& w : ButtonState) w = kInputOff;
  }
  void TearDown() override {
    for (uint32_t& w : ButtonState) w = kInputOff;
    DialogueState = DialogueStateData{};
  }

  static int LiveShots() {
    int n = 0;
    for (const PlayerShot& s : PlayerShots) n += s.active;
    return n;
  }

  // `units` units of formation `type` already docked at their places.
  static void DockedUnits(int type, int units) {
    PlayerState.formationType = static_cast<uint8_t>(type);
    for (int i = 0; i < units; ++i) AddOption();
    for (int i = 0; i < units; ++i) {
      PlayerOption& o = PlayerOptions[i];
      float ta;
      PlaceOption(i, &o.x, &o.y, &ta);
      o.docked = 1;
      o.timer = 5;
    }
  }
};

TEST_F(ShotPassTest, ShotsLeaveTheFieldAtItsBounds) {
  struct Case {
    float x, y;
    bool stays;
  };
  // clang-format off
  const Case cases[] = {
      {80.0f, 200.0f, true},  {79.9f, 200.0f, false}, {560.0f, 200.0f, true},
      {560.1f, 200.0f, false}, {300.0f, -40.0f, true}, {300.0f, -40.1f, false},
      {300.0f, 520.0f, true},  {300.0f, 520.1f, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    PlayerShot& s = PlayerShots[3];
    s.active = 1;
    s.x = c.x;
    s.y = c.y;
    s.life = 50;
    UpdatePlayerShots();
    EXPECT_EQ(s.active == 1, c.stays) << c.x << ", " << c.y;
  }
}

TEST_F(ShotPassTest, ShotsMoveAlongTheirHeadingAndSpin) {
  FirePlayerShot(0, 320.0f, 400.0f, kUp);
  UpdatePlayerShots();
  EXPECT_NEAR(PlayerShots[2].x, 325.0f, 1e-4);
  EXPECT_FLOAT_EQ(PlayerShots[2].y, 378.0f);
  EXPECT_EQ(PlayerShots[2].life, 99);

  SetUp();
  FirePlayerShot(2, 300.0f, 300.0f, 1.0f);
  UpdatePlayerShots();
  EXPECT_EQ(PlayerShots[0].x, 300.0f) << "a spot stays where it was fired";
  EXPECT_FLOAT_EQ(PlayerShots[0].drawAngle, 1.3f);
  EXPECT_EQ(PlayerShots[0].heading, 1.0f);
}

TEST_F(ShotPassTest, AStillShotLivesExactlyItsLife) {
  for (int16_t type : {2, 4}) {
    SetUp();
    FirePlayerShot(type, 300.0f, 300.0f, kUp);
    const int life = PlayerShots[0].life;
    int frames = 0;  // collision passes that see it: the firing frame, then each update it survives
    while (PlayerShots[0].active && frames < 100) {
      ++frames;
      UpdatePlayerShots();
    }
    EXPECT_EQ(frames, life) << "type " << type;
  }
}

TEST_F(ShotPassTest, AddOptionStopsAtTen) {
  for (int i = 0; i < 12; ++i) AddOption();
  EXPECT_EQ(PlayerState.options, 10);
  EXPECT_EQ(PlayerOptions[9].active, 1);
  EXPECT_EQ(PlayerOptions[10].active, 0);
  EXPECT_EQ(PlayerOptions[0].x, 320.0f);
  EXPECT_EQ(PlayerOptions[0].speed, 5.4f);
  EXPECT_EQ(PlayerOptions[0].fireAngle, 1.5707964f);
}

TEST_F(ShotPassTest, AUnitDocksWithin18PixelsAndFiresFromTheNextMultipleOfItsInterval) {
  // Formation 0, one unit: its place is 50 pixels straight above the ship, 5.4 a frame away.
  PlayerState.formationType = 0;
  AddOption();
  ButtonState[kButtonShot] = kInputHeld;
  const PlayerOption& o = PlayerOptions[0];
  int dockFrame = 0;
  std::vector<int> fired;  // the ship frames on which the unit fired
  for (int16_t frame = 11; frame <= 44; ++frame) {
    PlayerState.frame = frame;
    const int before = LiveShots();
    UpdateOptions();
    if (!dockFrame && o.docked) {
      dockFrame = frame;
      EXPECT_EQ(o.timer, 0);
      EXPECT_NEAR(o.y, 400.0f - 6 * 5.4f, 1e-3) << "17.6 pixels short of its place";
    }
    if (LiveShots() > before) fired.push_back(frame);
  }
  EXPECT_EQ(dockFrame, 16);
  EXPECT_EQ(fired, (std::vector<int>{22, 33, 44}));
  EXPECT_NEAR(o.y, 350.0f, 1e-3) << "a docked unit follows its place exactly";
  // The shot: formation 0 fires type 1 along the unit's angle, 270 degrees.
  EXPECT_EQ(PlayerShots[0].kind, 1);
  EXPECT_NEAR(PlayerShots[0].heading, kUp, 1e-5);
  EXPECT_NEAR(PlayerShots[0].y, 345.0f, 1e-3);
}

TEST_F(ShotPassTest, AUnitDockingOnAMultipleOfItsIntervalWaitsForTheNext) {
  PlayerState.formationType = 0;
  AddOption();
  ButtonState[kButtonShot] = kInputHeld;
  // The unit docks on its sixth pass; make that pass a multiple of 11.
  for (int16_t frame = 17; frame <= 22; ++frame) {
    PlayerState.frame = frame;
    UpdateOptions();
  }
  ASSERT_EQ(PlayerOptions[0].docked, 1);
  EXPECT_EQ(LiveShots(), 0) << "no shot in the docking frame (timer 0)";
}

TEST_F(ShotPassTest, FireConditions) {
  struct Case {
    const char* what;
    void (*change)();
    bool fires;
  };
  // clang-format off
  const Case cases[] = {
      {"all met", [] {}, true},
      {"shot only pressed", [] { ButtonState[kButtonShot] = kInputPressed; }, false},
      {"shot released", [] { ButtonState[kButtonShot] = kInputReleased; }, false},
      {"ship out of lives", [] { PlayerState.state = kShipOutOfLives; }, false},
      {"frame not a multiple", [] { PlayerState.frame = 23; }, false},
      {"flying", [] { PlayerOptions[0].docked = 0; }, false},
      {"dialogue active", [] { DialogueState.active = 1; }, false},
      {"empty row 21", [] { PlayerState.formationType = 21; }, false},
      {"empty row 22", [] { PlayerState.formationType = 22; }, false},
      {"part outside the table", [] { PlayerState.formationType = 24; }, false},
      {"type 23 at frame 2000", [] {
         PlayerState.formationType = 23;
         PlayerState.frame = 2000;
       }, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    DockedUnits(0, 1);
    PlayerState.frame = 22;
    ButtonState[kButtonShot] = kInputHeld;
    c.change();
    UpdateOptions();
    EXPECT_EQ(LiveShots() > 0, c.fires) << c.what;
  }
}

TEST_F(ShotPassTest, EmptyRowsParkTheUnitsOnTheShip) {
  for (int type : {21, 22, 24}) {
    SetUp();
    PlayerState.formationType = static_cast<uint8_t>(type);
    for (int i = 0; i < 6; ++i) AddOption();
    PlayerState.x = 200.0f;  // the ship moved off after the units were made
    ButtonState[kButtonShot] = kInputHeld;
    for (int16_t f = 1; f <= 60; ++f) {
      PlayerState.frame = f;
      UpdateOptions();
    }
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(PlayerOptions[i].docked, 1) << type;
      EXPECT_EQ(PlayerOptions[i].x, 200.0f) << type;
      EXPECT_EQ(PlayerOptions[i].fireAngle, kUp) << type;
    }
    EXPECT_EQ(LiveShots(), 0) << type;
  }
}

TEST_F(ShotPassTest, Type9RegathersAfter400FramesDocked) {
  DockedUnits(9, 3);
  PlayerState.anchorX = 100.0f;
  PlayerState.anchorY = 100.0f;
  PlayerOptions[0].timer = 399;
  PlayerOptions[1].timer = 50;
  PlayerOptions[11].docked = 1;
  UpdateOptions();
  EXPECT_EQ(PlayerOptions[0].docked, 1) << "400 is not past 400";
  EXPECT_EQ(PlayerState.anchorX, 100.0f);
  UpdateOptions();
  EXPECT_EQ(PlayerState.anchorX, 320.0f);
  EXPECT_EQ(PlayerState.anchorY, 400.0f);
  // Every record is undocked, the unused ones too; the units after the first fly in the same
  // pass, and as they sat at their places they dock again at once with a fresh timer.
  EXPECT_EQ(PlayerOptions[0].docked, 0);
  EXPECT_EQ(PlayerOptions[0].timer, 0);
  EXPECT_EQ(PlayerOptions[1].timer, 0);
  EXPECT_EQ(PlayerOptions[2].timer, 0);
  EXPECT_EQ(PlayerOptions[11].docked, 0);

  // Another formation never regathers.
  SetUp();
  DockedUnits(0, 1);
  PlayerOptions[0].timer = 800;
  UpdateOptions();
  EXPECT_EQ(PlayerOptions[0].docked, 1);
}

TEST_F(ShotPassTest, UnitPositionsAreClampedFlyingAndDocked) {
  // Flying: x to 0..640, y to -100..580.
  PlayerState.formationType = 0;
  AddOption();
  PlayerOptions[0].x = -50.0f;
  PlayerOptions[0].y = 700.0f;
  UpdateOptions();
  EXPECT_EQ(PlayerOptions[0].x, 0.0f);
  EXPECT_EQ(PlayerOptions[0].y, 580.0f);

  // Docked: a row of ten at the field's right edge reaches past 640.
  SetUp();
  PlayerState.x = 520.0f;
  DockedUnits(9, 10);
  UpdateOptions();
  EXPECT_EQ(PlayerOptions[9].x, 640.0f);
  EXPECT_EQ(PlayerOptions[8].x, 520.0f - 135.0f + 240.0f);

  // Docked at the top: a place above the field is clamped to 0 by the placement.
  SetUp();
  PlayerState.y = 10.0f;
  DockedUnits(9, 1);
  UpdateOptions();
  EXPECT_EQ(PlayerOptions[0].y, 0.0f);
}

TEST_F(ShotPassTest, TimerPast1000GoesOnAt101) {
  DockedUnits(0, 2);
  PlayerOptions[0].timer = 1000;
  PlayerOptions[1].timer = 999;
  UpdateOptions();
  EXPECT_EQ(PlayerOptions[0].timer, 101);
  EXPECT_EQ(PlayerOptions[1].timer, 1000);
}

}  // namespace
