// Motion through the template steps: step lengths and scripts, step entry, the motion modes,
// homing and the ends of a template.
#include <cmath>

#include "enemy_motion_fixture.h"

namespace {

// Each test writes step arrays straight into one template, spawns a single enemy of that kind into
// an empty pool and drives the passes by hand, so one MoveEnemies call is one frame of motion.
// Where scripts matter, RunEnemyScripts follows and the recorder shows what it called. Templates
// are global and are read while the enemy lives, so a change after the spawn still counts. Tests
// that loop over cases reset the pool before each spawn, which puts every case's enemy in a fresh
// slot.
constexpr float kPi = 3.1415927f;

class EnemyStepsTest : public EnemyMotionTest {
 protected:
  // Kind 1 (template 301), whose steps the tests fill.
  static EnemyTemplate& Kind() { return EnemyTemplates[301]; }
  // Returns a reference into the pool, not a copy, so a test can go on reading the slot after the
  // enemy has ended.
  static Enemy& Spawn(float x = 300.0f, float y = 200.0f, float angle = 0.0f,
                      float moveAngle = 0.0f) {
    return Enemies[SpawnEnemy(1, x, y, angle, moveAngle, -1)];
  }
};

TEST_F(EnemyStepsTest, AStepOfLengthThreeLastsFourFramesAndItsScriptSeesOneToThree) {
  EnemyTemplate& t = Kind();
  t.length[0] = 3;
  t.scriptId[0] = 7;
  t.length[1] = 2;
  t.scriptId[1] = 8;
  t.length[2] = 0;
  Enemy& e = Spawn();
  struct Expected {
    int8_t step;
    int16_t t;
    // A step is left when its timer would pass its length. Length 3 gives timers 1, 2 and 3, and
    // the fourth frame enters step 1 with timer 0, when no script runs. Length 2 then takes three
    // frames, so the enemy ends in frame 7.
    int16_t script;  // 0: no call this frame
  } frames[] = {{0, 1, 7}, {0, 2, 7}, {0, 3, 7}, {1, 0, 0}, {1, 1, 8}, {1, 2, 8}, {2, 0, 0}};
  for (size_t f = 0; f < std::size(frames); ++f) {
    SCOPED_TRACE(f + 1);
    RecordedScripts().clear();
    MoveEnemies();
    RunEnemyScripts();
    const Expected& want = frames[f];
    if (want.step == 2) {
      EXPECT_EQ(e.active, 0) << "a step of length 0 ends the enemy";
      EXPECT_EQ(e.x, 800.0f);
      EXPECT_TRUE(RecordedScripts().empty());
      continue;
    }
    EXPECT_EQ(e.step, want.step);
    EXPECT_EQ(e.stepTimer, want.t);
    if (want.script == 0) {
      EXPECT_TRUE(RecordedScripts().empty());
    } else {
      ASSERT_EQ(RecordedScripts().size(), 1u);
      // Slot 10 is where the first enemy spawned into an empty pool lands.
      EXPECT_EQ(RecordedScripts()[0], (ScriptCall{10, want.script, 0, want.t, 1}));
    }
  }
}

TEST_F(EnemyStepsTest, EachFrameFadesScalesAgesAndMovesAlongTheHeading) {
  EnemyTemplate& t = Kind();
  t.length[0] = 100;
  t.speed[0] = 2.0f;
  // The spawn passes a heading of 0, so the downward movement checked below comes from this step 0
  // value.
  t.moveAngle[0] = kPi / 2;
  t.alphaRate[0] = 0.3f;
  t.scaleRate[0] = -0.4f;
  t.alpha = 0.5f;
  t.scale = 1.0f;
  Enemy& e = Spawn(300.0f, 200.0f);
  MoveEnemies();
  EXPECT_FLOAT_EQ(e.alpha, 0.8f);
  EXPECT_FLOAT_EQ(e.scale, 0.6f);
  EXPECT_EQ(e.timer, 1);
  EXPECT_NEAR(e.x, 300.0f, 1e-4);
  EXPECT_FLOAT_EQ(e.y, 202.0f);
  MoveEnemies();
  MoveEnemies();
  // Three frames would take alpha to 0.5 + 0.9 = 1.4 and scale to 1.0 - 1.2 = -0.2; both are held
  // within 0 to 1.
  EXPECT_EQ(e.alpha, 1.0f);
  EXPECT_EQ(e.scale, 0.0f);
  // The age restarts at 1 after 10000 instead of counting on to 10001.
  e.timer = 10000;
  MoveEnemies();
  EXPECT_EQ(e.timer, 1);
  // The rate is changed in the table after the spawn and works on the next frame, because the
  // enemy keeps no copy of it.
  t.alphaRate[0] = -5.0f;
  MoveEnemies();
  EXPECT_EQ(e.alpha, 0.0f);
}

TEST_F(EnemyStepsTest, StepEntryAnglesReplaceReverseOrKeepTheField) {
  struct Case {
    float entry;
    float want;  // from a field of 1.0
  } cases[] = {{-1.0f, 1.0f}, {0.0f, 0.0f}, {2.5f, 2.5f}, {7.0f, 1.0f + kPi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    InitEnemyKinds();
    InitEffects();
    EnemyTemplate& t = Kind();
    t.length[0] = 1;
    t.length[1] = 50;
    t.moveAngle[1] = c.entry;
    t.angle[1] = c.entry;
    t.speed[1] = 1.5f;
    t.stepEffect[1] = 4;
    Enemy& e = Spawn(300.0f, 200.0f, 1.0f, 1.0f);
    // Empties the effect pool after the spawn, so that slot 0 can only hold what the two moves
    // below create.
    InitEffects();
    MoveEnemies();
    MoveEnemies();
    ASSERT_EQ(e.step, 1);
    EXPECT_FLOAT_EQ(e.moveAngle, c.want);
    EXPECT_FLOAT_EQ(e.angle, c.want);
    EXPECT_EQ(e.speed, 1.5f);
    EXPECT_EQ(Effects[0].active, 1) << "the step's effect";
    EXPECT_EQ(Effects[0].kind, 4);
    EXPECT_EQ(Effects[0].x, e.x);
  }
}

TEST_F(EnemyStepsTest, FlyingToAPointSetsTheHeadingAndTheSpeedThatCoverTheDistanceInTheStep) {
  for (int16_t mode : {int16_t{4}, int16_t{5}}) {
    SCOPED_TRACE(mode);
    InitEnemyKinds();
    EnemyTemplate& t = Kind();
    t.length[0] = 1;
    t.length[1] = 60;
    t.motionMode[1] = mode;
    // In the flying modes turn and moveTurn hold the target's x and y instead of turning rates.
    // The offset (72, 96) from the start is 120 pixels long, and 120 over 60 frames gives speed 2,
    // which replaces the template's 9.
    t.turn[1] = 200.0f + 72.0f;  // the target, 120 pixels away
    t.moveTurn[1] = 100.0f + 96.0f;
    t.angle[1] = 0.3f;
    t.speed[1] = 9.0f;
    Enemy& e = Spawn(200.0f, 100.0f, 2.0f, 1.0f);
    MoveEnemies();
    MoveEnemies();
    ASSERT_EQ(e.step, 1);
    EXPECT_FLOAT_EQ(e.speed, 2.0f);
    EXPECT_FLOAT_EQ(e.moveAngle, std::atan2(96.0f, 72.0f));
    // Mode 4 faces along the flight, while mode 5 keeps the step's own entry angle.
    EXPECT_FLOAT_EQ(e.angle, mode == 4 ? e.moveAngle : 0.3f);
    // No turning while flying.
    const float heading = e.moveAngle, facing = e.angle;
    MoveEnemies();
    EXPECT_EQ(e.moveAngle, heading);
    EXPECT_EQ(e.angle, facing);
  }
}

TEST_F(EnemyStepsTest, TheModesTurnHeadingAndFacingTheirOwnWay) {
  // The ship lies straight down (aim pi/2) from the enemy; homing limits of 7 always snap.
  struct Case {
    int16_t mode;
    float wantMoveAngle, wantAngle;
  } cases[] = {
      {0, 1.0f + 0.1f, 2.0f + 0.2f}, {1, kPi / 2, kPi / 2}, {2, 1.0f + 0.1f, kPi / 2},
      {3, kPi / 2, 2.0f + 0.2f},     {6, 1.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    InitEnemyKinds();
    EnemyTemplate& t = Kind();
    t.length[0] = 100;
    t.motionMode[0] = c.mode;
    t.moveTurn[0] = 0.1f;
    t.turn[0] = 0.2f;
    // Homing takes its limit from the turning rate of the angle it steers: moveTurn for the
    // heading, turn for the facing. In mode 1 the facing copies the heading, so the 0.2 in turn
    // has no effect.
    if (c.mode == 1 || c.mode == 3) t.moveTurn[0] = 7.0f;
    if (c.mode == 2) t.turn[0] = 7.0f;
    Enemy& e = Spawn(320.0f, 100.0f, 2.0f, 1.0f);
    MoveEnemies();
    EXPECT_FLOAT_EQ(e.moveAngle, c.wantMoveAngle);
    EXPECT_FLOAT_EQ(e.angle, c.wantAngle);
  }
}

TEST_F(EnemyStepsTest, HomingOvershootsByTheLimitThenSnapsOntoTheAim) {
  const float aim = 1.0f;
  PlayerState.x = 300.0f + std::cos(aim) * 100.0f;
  PlayerState.y = 200.0f + std::sin(aim) * 100.0f;
  // Recomputed from the stored floats, since rounding the ship's position shifts the aim slightly
  // from 1.0 and the snap below is compared exactly.
  const float exactAim = std::atan2(PlayerState.y - 200.0f, PlayerState.x - 300.0f);
  EnemyTemplate& t = Kind();
  t.length[0] = 100;
  t.motionMode[0] = 1;
  t.moveTurn[0] = 0.05f;
  Enemy& e = Spawn(300.0f, 200.0f, 1.0f, exactAim - 0.02f);
  MoveEnemies();
  // The lead over the aim is measured from 0 to a full turn. Here it is 2 pi - 0.02, beyond the
  // limit and beyond half a turn, so the heading goes forward by 0.05 and ends 0.03 ahead. That is
  // within the limit, so the next frame snaps.
  EXPECT_NEAR(e.moveAngle, exactAim + 0.03f, 1e-5) << "0.02 short is almost a turn ahead";
  EXPECT_EQ(e.angle, e.moveAngle);
  MoveEnemies();
  EXPECT_EQ(e.moveAngle, exactAim);

  // Ahead by less than half a turn: back by the limit. A negative heading is first wrapped.
  e.moveAngle = exactAim + 0.5f;
  MoveEnemies();
  EXPECT_NEAR(e.moveAngle, exactAim + 0.45f, 1e-5);
  e.moveAngle = -0.5f;
  MoveEnemies();
  // -0.5 wraps to about 5.78, some 4.78 ahead of the aim and so over half a turn, which sends it
  // forward by 0.05.
  EXPECT_NEAR(e.moveAngle, 2.0f * kPi - 0.45f, 1e-5);
}

TEST_F(EnemyStepsTest, NegativeLengthsJumpAndEveryPathOffTheStepsEndsTheEnemy) {
  {
    SCOPED_TRACE("a jump back loops");
    EnemyTemplate& t = Kind();
    t.length[0] = 1;
    t.length[1] = 2;
    t.speed[1] = 1.0f;
    // A negative length names the step to go to, so -1 returns to step 1.
    t.length[2] = -1;
    Enemy& e = Spawn();
    for (int f = 0; f < 50; ++f) MoveEnemies();
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.step, 1);
  }
  struct Case {
    const char* what;
    int steps;     // steps 0..steps-1 of length 1
    int16_t last;  // then this length in step `steps` (if below 20)
  } cases[] = {{"past step 19", 20, 0}, {"a jump past 19", 3, -20}, {"a jump to 25", 1, -25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitEnemyKinds();
    // Starts each case from a blank template, so that only its own lengths decide the path.
    std::memset(&Kind(), 0, sizeof(EnemyTemplate));
    EnemyTemplate& t = Kind();
    for (int s = 0; s < c.steps; ++s) t.length[s] = 1;
    if (c.steps < 20) t.length[c.steps] = c.last;
    Enemy& e = Spawn();
    // A step of length 1 takes two frames, so this allows every step to finish with two frames to
    // spare.
    for (int f = 0; f < 2 * c.steps + 2 && e.active; ++f) MoveEnemies();
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.x, 800.0f);
  }
}

TEST_F(EnemyStepsTest, AStepWrittenFromOutsideTakesEffectWithoutTheStepEntry) {
  EnemyTemplate& t = Kind();
  t.length[0] = 100;
  t.speed[0] = 1.0f;
  t.length[2] = 3;
  t.speed[2] = 9.0f;
  t.angle[2] = 2.0f;
  t.moveAngle[2] = 2.0f;
  t.stepEffect[2] = 4;
  t.scriptId[2] = 12;
  t.length[3] = 50;
  Enemy& e = Spawn(300.0f, 200.0f, 0.5f, 0.25f);
  MoveEnemies();
  InitEffects();
  e.step = 2;
  e.stepTimer = 0;
  for (int f = 1; f <= 4; ++f) {
    MoveEnemies();
    // The fourth frame is left out because it enters step 3 in the normal way, and that entry sets
    // speed and angles again.
    if (f <= 3) {
      EXPECT_EQ(e.step, 2);
      EXPECT_EQ(e.speed, 1.0f);
      EXPECT_EQ(e.angle, 0.5f);
      EXPECT_EQ(e.moveAngle, 0.25f);
    }
  }
  EXPECT_EQ(e.step, 3);
  EXPECT_EQ(Effects[0].active, 0) << "no step effect";
}

// The field is 120 < x < 520 and 0 < y < 480 with the edges excluded. Ids 61 and 122 run anywhere,
// but 62 does not. Id 0 is still called, while a stepTimer of 0 stops the call even inside the
// field.
TEST_F(EnemyStepsTest, ScriptsRunStrictlyInsideTheFieldExceptTwoIds) {
  struct Case {
    float x, y;
    int16_t id;
    int16_t stepTimer;
    bool runs;
  } cases[] = {
      {120.0f, 200.0f, 5, 1, false}, {121.0f, 200.0f, 5, 1, true},  {520.0f, 200.0f, 5, 1, false},
      {519.5f, 200.0f, 5, 1, true},  {300.0f, 0.0f, 5, 1, false},   {300.0f, 480.0f, 5, 1, false},
      {300.0f, 0.5f, 5, 1, true},    {0.0f, -50.0f, 61, 1, true},   {900.0f, 900.0f, 122, 1, true},
      {0.0f, 0.0f, 62, 1, false},    {300.0f, 200.0f, 5, 0, false}, {300.0f, 200.0f, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " id " << c.id);
    InitEnemyKinds();
    Kind().scriptId[0] = c.id;
    Kind().length[0] = 100;
    Enemy& e = Spawn(c.x, c.y);
    // Set by hand because MoveEnemies, which would advance the timer, is not called here.
    e.stepTimer = c.stepTimer;
    RecordedScripts().clear();
    RunEnemyScripts();
    if (c.runs) {
      ASSERT_EQ(RecordedScripts().size(), 1u);
      EXPECT_EQ(RecordedScripts()[0].id, c.id);
      EXPECT_EQ(RecordedScripts()[0].mode, 0);
    } else {
      EXPECT_TRUE(RecordedScripts().empty());
    }
  }
}

}  // namespace
