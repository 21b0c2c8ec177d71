// The ship's per-frame pass and its hit: movement, main shot, formation switch, counters,
// gauge and bomb, lost lives and extra lives.
#include "game/stage/player_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/core/fade.h"
#include "game/core/game_math.h"
#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/pools/pools.h"
#include "game/stage/stage_state.h"

namespace {

// Everything under test lives in global state, so the fixture puts those globals into a known
// stage start. Tests that run through a table call SetUp() again for each row, so it must reset
// whatever an earlier row may have changed, not only what differs from a fresh program.
class PlayerPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState = RunStateData{};
    RunState.lives = 3;
    RunState.credits = 2;
    // The next extra life is due above extendCount * 500000 points, so 1 puts the first at 500000,
    // out of the way of the tests that score less.
    RunState.extendCount = 1;
    RunState.soundOn = 1;
    RunState.formation[0] = 0;
    RunState.formation[1] = 5;
    RunState.formation[2] = 13;
    for (uint32_t& b : ButtonState) b = kInputOff;
    ClearItems();
    for (EnemyBullet& b : EnemyBullets) b = EnemyBullet{};
    for (Notice& n : Notices) n = Notice{};
    ContinuePanel = PanelState{};
    StagePhase = kPhaseTimeline;
    EventCountdown = 0;
    StageMissCount = 0;
    FadeMode = 0;
    // Comes after the RunState fields are filled, because the stage start takes the ship's lives
    // and parts from them; the first test expects the same 3 lives and formation 0 in PlayerState.
    ResetStageState();
    ResetSePlayFlags();
  }
  // The globals outlive the fixture, so held buttons, a running fade and hand-placed bullets are
  // cleared for whichever test comes next.
  void TearDown() override {
    for (uint32_t& b : ButtonState) b = kInputOff;
    FadeMode = 0;
    InitEnemyBullets();
  }

  // Writes the record straight into the given slot, so a test decides the slot order itself.
  // Fields not passed get their defaults. A negative timer stands for a bullet still waiting at
  // its origin.
  static void SetBullet(int slot, int16_t kind, float x, float y, int16_t timer,
                        uint8_t active = 1) {
    EnemyBullet& b = EnemyBullets[slot];
    b = EnemyBullet{};
    b.active = active;
    b.kind = kind;
    b.x = x;
    b.y = y;
    b.timer = timer;
  }

  // One pass with fresh sound flags; true when sound `id` was requested.
  bool PassSounds(int id) {
    ResetSePlayFlags();
    UpdatePlayerPass();
    // A request sets the flag to 0 and the reset makes it nonzero, so without the reset before the
    // pass a sound from an earlier frame would count as this one's. Each call also moves the game
    // on by one frame.
    return SePlayFlags[id] == 0;
  }

  // Kinds come in slot order, so comparing the whole list checks both which notices are up and
  // that there are no others.
  static std::vector<int> NoticeKindsShown() {
    std::vector<int> kinds;
    for (const Notice& n : Notices)
      if (n.active) kinds.push_back(n.kind);
    return kinds;
  }
};

TEST_F(PlayerPassTest, StageStartPutsTheShipAtTheBottomWithTheFirstPart) {
  const PlayerStateData& p = PlayerState;
  EXPECT_EQ(p.state, kShipPlaying);
  EXPECT_EQ(p.x, 320.0f);
  EXPECT_EQ(p.y, 400.0f);
  EXPECT_EQ(p.anchorX, 320.0f);
  EXPECT_EQ(p.anchorY, 400.0f);
  EXPECT_EQ(p.optionRadius, 60.0f);
  // 4.712389 is 3π/2, three quarters of a turn; a formation switch returns to the same angle but
  // with radius 50 instead of 60.
  EXPECT_FLOAT_EQ(p.optionAngle, 4.712389f);
  EXPECT_EQ(p.formationType, 0);
  EXPECT_EQ(p.partIndex, 0);
  EXPECT_EQ(p.lives, 3);
  EXPECT_EQ(p.frame, 0);
  EXPECT_EQ(p.gauge, 0);
  EXPECT_EQ(p.gaugeState, kGaugeCharging);
}

TEST_F(PlayerPassTest, MainShotOnEveryFifthFrameWhileHeldNotOnThePress) {
  // Units can silence the main shot: row 14 fires without units but not with two, and row 16 does
  // not with one, while row 13 fires even with four.
  struct Case {
    uint8_t formation;
    int options;
    bool fires;
  } cases[] = {{0, 0, true}, {14, 0, true}, {14, 2, false}, {16, 1, false}, {13, 4, true}};
  for (const Case& c : cases) {
    SetUp();
    PlayerState.formationType = c.formation;
    PlayerState.options = static_cast<int8_t>(c.options);
    std::vector<int> fired;
    // The counter starts at 0 and each pass adds one before the shot is tested, so pass f sees
    // frame f and 21 passes cover the multiples 5, 10, 15 and 20.
    for (int f = 1; f <= 21; ++f) {
      ButtonState[kButtonShot] = f == 1 ? kInputPressed : kInputHeld;
      if (PassSounds(7)) fired.push_back(PlayerState.frame);
    }
    EXPECT_EQ(fired, c.fires ? std::vector<int>({5, 10, 15, 20}) : std::vector<int>())
        << int(c.formation) << " " << c.options;
  }
  // The press itself never fires, even on a multiple of 5.
  SetUp();
  // The pass turns 4 into 5, so only the pressed state, as opposed to held, can stop the shot
  // here.
  PlayerState.frame = 4;
  ButtonState[kButtonShot] = kInputPressed;
  EXPECT_FALSE(PassSounds(7));
  // The frame counter runs 1..2000 and starts again at 1.
  PlayerState.frame = 1999;
  // 1999 becomes 2000, a multiple of 5, and fires. The wrap goes to 1, not 0, so the next shot
  // falls on 5, again five frames later, and the rhythm has no gap.
  ButtonState[kButtonShot] = kInputHeld;
  EXPECT_TRUE(PassSounds(7));
  EXPECT_EQ(PlayerState.frame, 2000);
  EXPECT_FALSE(PassSounds(7));
  EXPECT_EQ(PlayerState.frame, 1);
}

TEST_F(PlayerPassTest, MovementOrderSpeedsAndCaps) {
  // Speed of a ship without units; the slow button halves whichever speed applies, as in 5.0 to
  // 2.5 for row 13.
  const float v = 4.2f;
  // The field is x 120 to 520 and y 0 to 480, capped after each step. Down and up from 478 gives
  // 482.2, capped to 480, then 475.8; with up first it would end at 478. Right and left from 518
  // likewise ends at 515.8, not 518.
  struct Case {
    std::vector<uint32_t> down;
    uint32_t state;
    int options;
    uint8_t formation;
    float x0, y0, x, y;
  } cases[] = {
      {{kButtonRight}, kInputPressed, 0, 0, 320, 400, 320 + v, 400},
      {{kButtonRight, kButtonSlow}, kInputHeld, 0, 0, 320, 400, 320 + v * 0.5f, 400},
      {{kButtonLeft}, kInputHeld, 0, 0, 320, 400, 320 - v, 400},
      {{kButtonUp}, kInputHeld, 0, 0, 320, 400, 320, 400 - v},
      {{kButtonDown}, kInputHeld, 0, 0, 320, 400, 320, 400 + v},
      // Diagonals are not normalised.
      {{kButtonRight, kButtonDown}, kInputHeld, 0, 0, 320, 400, 320 + v, 400 + v},
      // With units the formation row sets the speed: 3.2 for row 2, 5.0 for row 13.
      {{kButtonUp}, kInputHeld, 2, 2, 320, 400, 320, 400 - 3.2f},
      {{kButtonLeft, kButtonSlow}, kInputHeld, 2, 13, 320, 400, 320 - 2.5f, 400},
      // Caps, and the order down, up, right, left: down to 480 first, then up from there.
      {{kButtonDown}, kInputHeld, 0, 0, 320, 478, 320, 480},
      {{kButtonUp}, kInputHeld, 0, 0, 320, 2, 320, 0},
      {{kButtonRight}, kInputHeld, 0, 0, 518, 400, 520, 400},
      {{kButtonLeft}, kInputHeld, 0, 0, 122, 400, 120, 400},
      {{kButtonDown, kButtonUp}, kInputHeld, 0, 0, 320, 478, 320, 480 - v},
      {{kButtonRight, kButtonLeft}, kInputHeld, 0, 0, 518, 400, 520 - v, 400},
      // Released keys do not move the ship.
      {{kButtonRight}, kInputReleased, 0, 0, 320, 400, 320, 400},
  };
  for (const Case& c : cases) {
    SetUp();
    PlayerState.options = static_cast<int8_t>(c.options);
    PlayerState.formationType = c.formation;
    PlayerState.x = c.x0;
    PlayerState.y = c.y0;
    for (uint32_t b : c.down) ButtonState[b] = c.state;
    UpdatePlayerPass();
    // Exact equality works because the table builds its values with the same single-precision
    // steps as the pass; regrouping the arithmetic on either side can change the last bit.
    EXPECT_EQ(PlayerState.x, c.x) << c.x0 << "," << c.y0 << " buttons " << c.down.size();
    EXPECT_EQ(PlayerState.y, c.y) << c.x0 << "," << c.y0 << " buttons " << c.down.size();
  }
}

TEST_F(PlayerPassTest, FormationSwitchByControlType) {
  // Control type 0 has one key per part, and each picks its index whatever the current one is.
  // Type 1 steps 0, 1, 2 and back to 0 with the formation key alone.
  struct Case {
    uint8_t controlType;
    uint8_t startIndex;
    std::vector<uint32_t> pressed;
    int index;  // -1: no switch
  } cases[] = {
      {0, 2, {kButtonFormation}, 0},
      {0, 0, {kButtonPart2}, 1},
      {0, 0, {kButtonPart3}, 2},
      {0, 0, {kButtonFormation, kButtonPart3}, 2},  // the last tested wins
      {0, 0, {kButtonFormation, kButtonPart2}, 1},
      {1, 0, {kButtonFormation}, 1},
      {1, 1, {kButtonFormation}, 2},
      {1, 2, {kButtonFormation}, 0},
      {1, 0, {kButtonPart2}, -1},  // the cycling layout has no part keys
      {0, 0, {}, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    RunState.controlType = c.controlType;
    PlayerState.partIndex = c.startIndex;
    // formationType repeats parts[partIndex], so both are set together to start from a state the
    // game could be in.
    PlayerState.formationType = PlayerState.parts[c.startIndex];
    // Position and angle are moved away from their stage-start values so that a switch shows: the
    // anchor either jumps to 200, 300 or stays at 320, 400, and the angle either resets or stays
    // at 1.
    PlayerState.x = 200.0f;
    PlayerState.y = 300.0f;
    PlayerState.optionAngle = 1.0f;
    // No units are added here, yet every record is marked, because a switch clears docked and
    // timer in all of them and not just those in use.
    for (PlayerOption& o : PlayerOptions) {
      o.docked = 1;
      o.timer = 7;
    }
    for (uint32_t b : c.pressed) ButtonState[b] = kInputPressed;
    UpdatePlayerPass();
    const PlayerStateData& p = PlayerState;
    const int index = c.index < 0 ? c.startIndex : c.index;
    EXPECT_EQ(p.partIndex, index) << int(c.controlType) << " from " << int(c.startIndex);
    EXPECT_EQ(p.formationType, p.parts[index]);
    const bool switched = c.index >= 0;
    EXPECT_EQ(p.optionRadius, switched ? 50.0f : 60.0f);
    EXPECT_FLOAT_EQ(p.optionAngle, switched ? 4.712389f : 1.0f);
    EXPECT_EQ(p.anchorX, switched ? 200.0f : 320.0f);
    EXPECT_EQ(p.anchorY, switched ? 300.0f : 400.0f);
    for (const PlayerOption& o : PlayerOptions) {
      EXPECT_EQ(o.docked, switched ? 0 : 1);
      EXPECT_EQ(o.timer, switched ? 0 : 7);
    }
  }
}

TEST_F(PlayerPassTest, ShownScoreStepsTowardTheScoreInUnsignedArithmetic) {
  // The largest of 1000, 100 and 10 for which shown + step is strictly below the score is taken,
  // else 1 while shown is below it. A gap of exactly 1000 therefore moves by 100, and a shown
  // score above the real one stays put.
  struct Case {
    uint32_t shown, score, next;
  } cases[] = {{0, 5000, 1000},
               {0, 1000, 100},
               {0, 1001, 1000},
               {0, 101, 100},
               {0, 100, 10},
               {0, 11, 10},
               {0, 10, 1},
               {7, 7, 7},
               {9, 3, 9},
               // Near the top, shown + 1000 wraps below the score and the step is taken.
               {4294967040u, 4294967295u, 744u}};
  for (const Case& c : cases) {
    SetUp();
    RunState.extendCount = 127;
    PlayerState.shownScore = c.shown;
    PlayerState.score = c.score;
    UpdatePlayerPass();
    EXPECT_EQ(PlayerState.shownScore, c.next) << c.shown << " -> " << c.score;
  }
}

// The chain is cleared in the pass that brings the timer from 1 to 0, so a chain of 5 still stands
// at timer 1. While EventCountdown is nonzero the timer holds.
TEST_F(PlayerPassTest, ChainTimerWaitsForEventsAndItsEndBreaksTheChain) {
  PlayerStateData& p = PlayerState;
  p.chain = 5;
  p.chainTimer = 2;
  EventCountdown = 3;
  UpdatePlayerPass();
  EXPECT_EQ(p.chainTimer, 2);
  EventCountdown = 0;
  UpdatePlayerPass();
  EXPECT_EQ(p.chainTimer, 1);
  EXPECT_EQ(p.chain, 5u);
  UpdatePlayerPass();
  EXPECT_EQ(p.chainTimer, 0);
  EXPECT_EQ(p.chain, 0u);
  // A timer already at 0 leaves a chain alone.
  p.chain = 4;
  UpdatePlayerPass();
  EXPECT_EQ(p.chain, 4u);
}

TEST_F(PlayerPassTest, GaugeChargesOnTheEasiestLevelOnlyAndBecomesReady) {
  for (uint8_t difficulty : {0, 1, 3}) {
    SetUp();
    RunState.difficulty = difficulty;
    // The gauge gains one point per six passes: 1439 passes give 239, and the 1440th gives 240,
    // the value at which it turns ready.
    for (int f = 0; f < 1439; ++f) UpdatePlayerPass();
    EXPECT_EQ(PlayerState.gauge, difficulty == 0 ? 239 : 0);
    EXPECT_EQ(PlayerState.gaugeState, kGaugeCharging);
    UpdatePlayerPass();
    if (difficulty == 0) {
      EXPECT_EQ(PlayerState.gauge, 240);
      EXPECT_EQ(PlayerState.gaugeState, kGaugeReady);
      EXPECT_EQ(PlayerState.shownGauge, 5);  // the ready step ran in the same frame
    } else {
      EXPECT_EQ(PlayerState.gaugeState, kGaugeCharging);
    }
  }
}

TEST_F(PlayerPassTest, GaugeStatesReadyBombAndHeldFull) {
  PlayerStateData& p = PlayerState;
  // On this level the gauge does not charge by itself, so each change below comes from the gauge
  // state being tested.
  RunState.difficulty = 1;
  p.gaugeState = kGaugeReady;
  p.gauge = 252;
  p.shownGauge = 240;
  UpdatePlayerPass();
  // The shown gauge climbs by 5 a pass and is capped at the real one: 240, 245, 250, then 252 and
  // not 255.
  EXPECT_EQ(p.shownGauge, 245);
  UpdatePlayerPass();
  EXPECT_EQ(p.shownGauge, 250);
  UpdatePlayerPass();
  EXPECT_EQ(p.shownGauge, 252);

  // A bomb drains one point a pass and keeps refilling the chain timer to 180, so the chain cannot
  // run out during it. The pass that reaches 0 also returns the gauge to charging.
  p.gaugeState = kGaugeBomb;
  p.gauge = 2;
  p.chainTimer = 10;
  UpdatePlayerPass();
  EXPECT_EQ(p.gauge, 1);
  EXPECT_EQ(p.chainTimer, 180);
  EXPECT_EQ(p.gaugeState, kGaugeBomb);
  UpdatePlayerPass();
  EXPECT_EQ(p.gauge, 0);
  EXPECT_EQ(p.gaugeState, kGaugeCharging);

  // Held full overwrites the gauge with 360 in a single pass, whatever it was, and does not drain.
  p.gaugeState = kGaugeHeldFull;
  p.gauge = 12;
  p.chainTimer = 3;
  UpdatePlayerPass();
  EXPECT_EQ(p.gauge, 360);
  EXPECT_EQ(p.chainTimer, 180);
  EXPECT_EQ(p.gaugeState, kGaugeHeldFull);
}

TEST_F(PlayerPassTest, BombTurnsFlyingBulletsInReachIntoItemsInSlotOrder) {
  PlayerStateData& p = PlayerState;
  p.gaugeState = kGaugeReady;
  p.gauge = 300;  // reach 210 plus the bullet's radius
  // The radii are set here so the limits are known: kind 1 is caught up to 210 + 4 = 214 from the
  // ship and kind 2 up to 210. Bullets 0 and 4 lie exactly on their limits and count, while 214.5
  // is out.
  BulletKinds[1].radius = 4.0f;
  BulletKinds[2].radius = 0.0f;
  SetBullet(0, 1, 320.0f + 214.0f, 400.0f, 0);   // just inside 214
  SetBullet(1, 1, 320.0f, 400.0f - 214.5f, 3);   // just outside
  SetBullet(2, 1, 330.0f, 400.0f, -5);           // waiting at its origin
  SetBullet(3, 1, 320.0f, 400.0f, 0, 0);         // not live
  SetBullet(4, 2, 320.0f, 400.0f + 210.0f, 12);  // on the edge of a radius-0 kind
  SetBullet(5, 1, 300.0f, 390.0f, 1);
  // With slot 0 taken, the new items must land in slots 1, 2 and 3.
  Items[0].active = 1;
  Items[0].state = kItemFalling;
  Items[9].state = kItemFalling;
  ButtonState[kButtonBomb] = kInputPressed;
  SeedRandom(41);
  UpdatePlayerPass();
  // Reseeding repeats the draws the pass made: one start frame per converted bullet, in slot order
  // 0, 4, 5. An extra draw before or between them, even for a skipped bullet, would shift the
  // values.
  SeedRandom(41);
  const int16_t f1 = static_cast<int16_t>(GetRandomRange(0, 50));
  const int16_t f2 = static_cast<int16_t>(GetRandomRange(0, 50));
  const int16_t f3 = static_cast<int16_t>(GetRandomRange(0, 50));

  EXPECT_EQ(p.gaugeState, kGaugeBomb);
  EXPECT_EQ(p.gauge, 299);  // the bomb's first frame already drains
  // Every item record homes, live or not.
  EXPECT_EQ(Items[0].state, kItemHoming);
  EXPECT_EQ(Items[9].state, kItemHoming);
  struct Made {
    int slot;
    float x, y;
    int16_t frame;
  } made[] = {{1, 534.0f, 400.0f, f1}, {2, 320.0f, 610.0f, f2}, {3, 300.0f, 390.0f, f3}};
  for (const Made& m : made) {
    const Item& it = Items[m.slot];
    EXPECT_EQ(it.active, 1) << m.slot;
    EXPECT_EQ(it.kind, 2);
    // Still popping, not homing, so the sweep that sets every item homing has to come before the
    // new items are made.
    EXPECT_EQ(it.state, kItemPopping);
    EXPECT_EQ(it.x, m.x);
    EXPECT_EQ(it.y, m.y);
    EXPECT_EQ(it.vx, 0.0f);
    EXPECT_EQ(it.vy, -2.0f);
    EXPECT_EQ(it.gravity, 0.05f);
    EXPECT_EQ(it.angle, 0);
    EXPECT_EQ(it.frame, m.frame) << m.slot;
  }
  EXPECT_EQ(Items[4].active, 0);
  for (int slot : {0, 4, 5}) {
    EXPECT_EQ(EnemyBullets[slot].active, 0) << slot;
    EXPECT_EQ(EnemyBullets[slot].x, -810.0f);
    EXPECT_EQ(EnemyBullets[slot].timer, 0);
  }
  EXPECT_EQ(EnemyBullets[1].active, 1);
  EXPECT_EQ(EnemyBullets[2].active, 1);
  EXPECT_EQ(EnemyBullets[2].timer, -5);
  ASSERT_EQ(NoticeKindsShown(), std::vector<int>({5}));
  // The notice sits 70 right of and 70 above the ship at 320, 400; a hit's notice uses 55 instead,
  // giving 375, 345.
  EXPECT_EQ(Notices[0].x, 390.0f);
  EXPECT_EQ(Notices[0].y, 330.0f);
}

TEST_F(PlayerPassTest, BombNeedsAFreshPressAndAReadyGauge) {
  // Each row breaks one condition: a ready gauge with a key that is only held, then a fresh press
  // in two other gauge states. The gauge is 300, as in the bomb test, so the amount is not what
  // refuses it.
  struct Case {
    uint8_t gaugeState;
    uint32_t button;
  } cases[] = {
      {kGaugeReady, kInputHeld}, {kGaugeCharging, kInputPressed}, {kGaugeHeldFull, kInputPressed}};
  for (const Case& c : cases) {
    SetUp();
    PlayerState.gaugeState = c.gaugeState;
    PlayerState.gauge = 300;
    ButtonState[kButtonBomb] = c.button;
    UpdatePlayerPass();
    EXPECT_NE(PlayerState.gaugeState, kGaugeBomb) << int(c.gaugeState);
    EXPECT_TRUE(NoticeKindsShown().empty());
  }
}

TEST_F(PlayerPassTest, HitCostsALifeAndTwoUnitsOrEndsTheBomb) {
  // Two units go only when more than two are out, so 3 leaves 1 but 2 stays 2. A running bomb
  // takes the hit instead: lives, units and the miss count are untouched.
  struct Case {
    int options;
    uint8_t gaugeState;
    int lives;
    int optionsAfter, livesAfter;
    uint8_t state;
    int notice;
    int misses;
  } cases[] = {
      {3, kGaugeCharging, 3, 1, 2, kShipPlaying, 1, 1},
      {2, kGaugeCharging, 3, 2, 2, kShipPlaying, 1, 1},
      {10, kGaugeReady, 2, 8, 1, kShipPlaying, 1, 1},
      {4, kGaugeBomb, 3, 4, 3, kShipPlaying, 4, 0},
      {4, kGaugeCharging, 1, 2, 0, kShipOutOfLives, 3, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    PlayerStateData& p = PlayerState;
    for (int i = 0; i < c.options; ++i) AddOption();
    p.lives = static_cast<int8_t>(c.lives);
    p.gaugeState = c.gaugeState;
    p.gauge = 250;
    p.chain = 40;
    p.itemsToOptions = 17.0f;
    p.frame = 33;
    // Far from the ship on purpose, since a hit clears flying bullets at any distance, with or
    // without a bomb.
    SetBullet(7, 1, 100.0f, 100.0f, 0);
    ResetSePlayFlags();
    // Called directly with no pass after it, so the counters are read before a frame can change
    // them.
    PlayerHit();
    EXPECT_EQ(p.invincible, 150);
    EXPECT_EQ(p.options, c.optionsAfter) << c.options;
    // Units are removed from the end, so the ones left fill the first records without holes.
    for (int i = 0; i < kPlayerOptionCount; ++i)
      EXPECT_EQ(PlayerOptions[i].active, i < c.optionsAfter ? 1 : 0) << c.options << " " << i;
    EXPECT_EQ(p.lives, c.livesAfter);
    EXPECT_EQ(p.state, c.state);
    EXPECT_EQ(NoticeKindsShown(), std::vector<int>({c.notice}));
    EXPECT_EQ(Notices[0].x, 375.0f);
    EXPECT_EQ(Notices[0].y, 345.0f);
    EXPECT_EQ(StageMissCount, c.misses);
    EXPECT_EQ(p.chain, 0u);
    EXPECT_EQ(p.frame, 0);
    EXPECT_EQ(EnemyBullets[7].active, 0);
    // Ending the bomb costs the whole gauge and the progress toward the next unit; an ordinary hit
    // leaves both as they were.
    const bool bomb = c.gaugeState == kGaugeBomb;
    EXPECT_EQ(p.gaugeState, bomb ? uint8_t{kGaugeCharging} : c.gaugeState);
    EXPECT_EQ(p.gauge, bomb ? 0 : 250);
    EXPECT_EQ(p.itemsToOptions, bomb ? 0.0f : 17.0f);
    EXPECT_EQ(SePlayFlags[bomb ? 5 : 3], 0);
  }
}

TEST_F(PlayerPassTest, DeathCountOpensTheContinuePanelOrEndsTheGame) {
  for (uint8_t credits : {1, 0}) {
    SetUp();
    RunState.credits = credits;
    PlayerState.lives = 1;
    PlayerHit();
    // The hit set the frame counter to 0, and with the ship out of lives it serves as the death
    // count. The game acts on exactly 255, so 254 passes must change nothing.
    for (int f = 0; f < 254; ++f) UpdatePlayerPass();
    EXPECT_EQ(PlayerState.frame, 254);
    EXPECT_EQ(StagePhase, kPhaseTimeline);
    UpdatePlayerPass();
    EXPECT_EQ(PlayerState.frame, 255);
    if (credits > 0) {
      EXPECT_EQ(StagePhase, kPhaseContinue);
      EXPECT_EQ(ContinuePanel.state, kPanelOpen);
      EXPECT_EQ(ContinuePanel.savedPhase, kPhaseTimeline);
      EXPECT_EQ(ContinuePanel.choice, 1);
      EXPECT_EQ(ContinuePanel.alpha, 0);
      EXPECT_EQ(FadeMode, 0);
    } else {
      EXPECT_EQ(StagePhase, kPhaseLeaving);
      EXPECT_EQ(RunState.lives, 0);
      EXPECT_EQ(FadeMode, 4);
      EXPECT_EQ(ContinuePanel.state, kPanelClosed);
    }
    // The count stops at 255 and nothing happens again.
    StagePhase = kPhaseTimeline;
    UpdatePlayerPass();
    EXPECT_EQ(PlayerState.frame, 255);
    EXPECT_EQ(StagePhase, kPhaseTimeline);
  }
}

TEST_F(PlayerPassTest, ExtraLifeOncePerFrameAsTheScorePassesEachHalfMillion) {
  // A life is due when the score is strictly above extendCount * 500000, and one pass handles one
  // threshold. For 1000001 the first pass clears 500000, the second 1000000, and the third finds
  // 1500000 out of reach, leaving 5 lives and a count of 3.
  struct Case {
    uint32_t score;
    int8_t extendCount;
    int lives;
    std::vector<int> livesAfter;  // after each of three passes
    int8_t extendAfter;
  } cases[] = {
      {500001, 1, 3, {4, 4, 4}, 2},
      {500000, 1, 3, {3, 3, 3}, 1},
      {1000001, 1, 3, {4, 5, 5}, 3},
      {1600000, 1, 9, {10, 10, 10}, 4},  // 10 lives at most; the count still advances
  };
  for (const Case& c : cases) {
    SetUp();
    RunState.extendCount = c.extendCount;
    PlayerState.score = c.score;
    PlayerState.shownScore = c.score;
    PlayerState.lives = static_cast<int8_t>(c.lives);
    std::vector<int> lives;
    int sounds = 0;
    for (int f = 0; f < 3; ++f) {
      sounds += PassSounds(22);
      lives.push_back(PlayerState.lives);
    }
    EXPECT_EQ(lives, c.livesAfter) << c.score;
    EXPECT_EQ(RunState.extendCount, c.extendAfter) << c.score;
    // Sound and notice follow the count rather than the lives, so the row capped at 10 lives still
    // gets three of each.
    EXPECT_EQ(sounds, c.extendAfter - c.extendCount);
    EXPECT_EQ(static_cast<int>(NoticeKindsShown().size()), sounds);
    for (int kind : NoticeKindsShown()) EXPECT_EQ(kind, 2);
  }
}

}  // namespace
