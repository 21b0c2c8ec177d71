// Spawning effects: the kind table, the random draws in their order, the side effects.
#include "game/pools/effects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/items.h"
#include "game/pools/stage_clocks.h"

namespace {

// Spawns effects into the shared Effects pool and reads back the slot, the sound flags, the shake
// timer and the notices that the spawn touched. SetUp empties the pool, seeds the random numbers
// and gives the sound flags back, so a test's first spawn lands in slot 0 and a used-up flag can
// only come from the test itself. A second fixture further down repeats part of this inside a
// running stage, where sound effects really play and can be listed.
class SpawnEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEffects();
    RunState = RunStateData{};
    RunState.soundOn = 1;
    ShakeTimer = 0;
    ResetSePlayFlags();
    SeedRandom(4321);
  }
  // Without a sound device a request still uses up the effect's flag for the frame: that is how
  // these tests see which effects were requested.
  static bool Requested(int id) { return SePlayFlags[id] == 0; }
  static int LiveEffects() {
    int n = 0;
    // The active flag is added as a number, so this is a count only while a live slot holds
    // exactly 1.
    for (const Effect& e : Effects) n += e.active;
    return n;
  }
};

// The requested number is not always the kind that gets stored. Request 14 makes a kind 2 effect
// with a faster scale rate and a life of 48 instead of 32, 22 is a slower-growing 9, and 19, 24
// and 26 all store kind 100 and differ in their other values.
TEST_F(SpawnEffectTest, EachRequestedKindMakesItsRow) {
  struct Row {
    int requested;
    uint8_t kind;
    int16_t cell;
    float scale, scaleRate, alpha, alphaRate;
    int16_t life;
    float spin;
  } rows[] = {
      {1, 1, 1, 1.0f, 0.2f, 0.8f, 0.0f, 8, 0},
      {2, 2, 5, 1.0f, 0.08f, 0.96f, -0.02f, 32, 0},
      {3, 3, 13, 0.5f, 0.1f, 1.0f, -0.04f, 25, 0.02f},
      {4, 4, 14, 0.5f, 0.1f, 1.0f, -0.025f, 40, 0},
      {9, 9, 18, 0.5f, 0.1f, 1.0f, -0.025f, 40, 0},
      {10, 10, 19, 1.0f, 0.06f, 0.5f, -0.01f, 50, 0},
      {11, 11, 20, 0.5f, 0.1f, 1.0f, -0.025f, 40, 0},
      {12, 12, 21, 0.8f, 0.1f, 1.0f, -0.04f, 25, 0.1f},
      {13, 13, 22, 0.8f, 0.1f, 0.5f, -0.01f, 5, 0},
      {14, 2, 5, 1.0f, 0.1f, 0.96f, -0.02f, 48, 0},
      {15, 15, 23, 1.0f, 0.005f, 1.0f, -0.01f, 100, 0},
      {16, 16, 23, 1.0f, 0.03f, 1.0f, -0.02f, 50, 0},
      {17, 17, 24, 0.5f, 0.1f, 1.0f, -0.05f, 20, 0},
      {18, 18, 25, 0.8f, 0.2f, 0.9f, -0.06f, 15, 0},
      {19, 100, 29, 1.0f, 0.08f, 1.0f, -0.0125f, 80, 0},
      {20, 19, 26, 1.0f, 0.2f, 1.0f, -0.2f, 5, 0},
      {21, 20, 27, 0.8f, 0.15f, 1.0f, -0.05f, 20, 0},
      {22, 9, 18, 0.5f, 0.05f, 1.0f, -0.025f, 40, 0},
      {24, 100, 28, 0.5f, 0.15f, 1.0f, -0.025f, 40, 1.0f},
      {25, 20, 27, 0.5f, 0.05f, 1.0f, -0.05f, 20, 0},
      {26, 100, 28, 0.5f, 0.08f, 1.0f, -0.025f, 40, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.requested);
    // Emptying the pool for each row keeps the result in slot 0 and lets the live count of 1 show
    // that a request makes no second effect.
    InitEffects();
    // The last argument is a start delay: -3 must come back unchanged as the timer of every row in
    // the table.
    SpawnEffect(r.requested, 200.0f, 300.0f, 0.0f, -3);
    const Effect& e = Effects[0];
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.kind, r.kind);
    EXPECT_EQ(e.cell, r.cell);
    EXPECT_EQ(e.scale, r.scale);
    EXPECT_EQ(e.scaleRate, r.scaleRate);
    EXPECT_EQ(e.alpha, r.alpha);
    EXPECT_EQ(e.alphaRate, r.alphaRate);
    EXPECT_EQ(e.life, r.life);
    EXPECT_EQ(e.spin, r.spin);
    EXPECT_EQ(e.timer, -3);
    EXPECT_EQ(LiveEffects(), 1);
  }
}

TEST_F(SpawnEffectTest, RandomDrawsComeInTheirOrder) {
  // 14: x offset, then y offset.
  SeedRandom(77);
  // The expected values are drawn first, then the same seed is set again so that the spawn draws
  // the same numbers. This works only while the calls here have the same ranges and order as those
  // in SpawnEffect; an extra or swapped draw there makes the test fail.
  const int32_t dx = GetRandomRange(-50, 50);
  const int32_t dy = GetRandomRange(-50, 50);
  SeedRandom(77);
  SpawnEffect(14, 200.0f, 300.0f, 0.0f, 0);
  EXPECT_EQ(Effects[0].x, 200.0f + static_cast<float>(dx));
  EXPECT_EQ(Effects[0].y, 300.0f + static_cast<float>(dy));
  EXPECT_TRUE(Requested(13));

  // 6: its cell, then its turn; the delay is ignored.
  SeedRandom(78);
  const int32_t cell = GetRandomRange(13, 16);
  const float turn = DegToRad(GetRandomRange(0, 360));
  SeedRandom(78);
  SpawnEffect(6, 10.0f, 20.0f, 0.0f, -25);
  // The pool is not emptied between the parts of this test, so the four spawns take slots 0, 1, 2
  // and 3 in turn.
  EXPECT_EQ(Effects[1].cell, cell);
  EXPECT_EQ(Effects[1].angle, turn);
  EXPECT_EQ(Effects[1].timer, 0);

  // 3: a random turn plus the given angle; 1: the given angle alone.
  SeedRandom(79);
  const float turn3 = DegToRad(GetRandomRange(0, 360));
  SeedRandom(79);
  SpawnEffect(3, 0.0f, 0.0f, 0.5f, 0);
  // Exact comparison is possible because the expected angle goes through the same float conversion
  // and the same addition.
  EXPECT_EQ(Effects[2].angle, turn3 + 0.5f);
  SpawnEffect(1, 0.0f, 0.0f, 0.75f, 0);
  EXPECT_EQ(Effects[3].angle, 0.75f);
}

// The position passed in, (10, 20), must be ignored: these two requests use the middle of the 640
// by 480 screen.
TEST_F(SpawnEffectTest, FlashesSitAtTheScreenCentre) {
  for (int kind : {15, 16}) {
    InitEffects();
    SpawnEffect(kind, 10.0f, 20.0f, 0.0f, 0);
    EXPECT_EQ(Effects[0].x, 320.0f) << kind;
    EXPECT_EQ(Effects[0].y, 240.0f) << kind;
  }
}

TEST_F(SpawnEffectTest, SoundsShakeAndKindsThatMakeNothing) {
  SpawnEffect(9, 0, 0, 0, 0);
  EXPECT_TRUE(Requested(9));
  // Both requests ask for sound 9, so the flag has to be given back in between or the second check
  // would pass on the first spawn's request.
  ResetSePlayFlags();
  SpawnEffect(11, 0, 0, 0, 0);
  EXPECT_TRUE(Requested(9));

  // The big blast shakes the screen and, in the story game only, posts its notice.
  for (uint8_t mode : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(mode));
    InitEffects();
    // Notices are emptied by hand so that one found in slot 0 comes from this spawn. In mode 1 the
    // slot must still be empty afterwards.
    for (Notice& n : Notices) n = Notice{};
    ResetSePlayFlags();
    ShakeTimer = 0;
    RunState.gameMode = mode;
    SpawnEffect(19, 100.0f, 200.0f, 0, 0);
    EXPECT_EQ(ShakeTimer, 40);
    EXPECT_TRUE(Requested(26));
    EXPECT_EQ(Notices[0].active, mode == 0 ? 1 : 0);
    if (mode == 0) {
      EXPECT_EQ(Notices[0].kind, 8);
      EXPECT_EQ(Notices[0].x, 155.0f);
      EXPECT_EQ(Notices[0].y, 145.0f);
      EXPECT_EQ(Notices[0].vx, 0.0f);
      EXPECT_EQ(Notices[0].vy, 0.0f);
    }
  }
  // The mode loop ends with 1, so the story game is set again for the requests below.
  RunState.gameMode = 0;

  // Requests 23 and 27 make a sound but no effect; the others make neither. The list has gaps
  // inside the table's range, values past its end, a negative one, and 100, which is a stored kind
  // but not a valid request.
  for (int kind : {23, 27, 0, 5, 7, 8, 28, 100, -1}) {
    SCOPED_TRACE(kind);
    InitEffects();
    ResetSePlayFlags();
    SpawnEffect(kind, 100.0f, 100.0f, 0, 0);
    EXPECT_EQ(LiveEffects(), 0);
    // Comparing with the condition checks both ways: sound 20 must be asked for by 23 and must
    // stay silent for the other requests.
    EXPECT_EQ(Requested(20), kind == 23);
    EXPECT_EQ(Requested(25), kind == 27);
  }
}

TEST_F(SpawnEffectTest, AFullPoolReplacesSlotZero) {
  // The x of each effect is its slot number, which shows who was overwritten: the extra spawn
  // replaces slot 0, while slot 1 still holds x 1.
  for (int i = 0; i < kEffectCount; ++i) SpawnEffect(2, static_cast<float>(i), 0.0f, 0, 0);
  EXPECT_EQ(LiveEffects(), kEffectCount);
  SpawnEffect(4, 999.0f, 0.0f, 0, 0);
  EXPECT_EQ(Effects[0].kind, 4);
  EXPECT_EQ(Effects[0].x, 999.0f);
  EXPECT_EQ(Effects[1].x, 1.0f);
}

}  // namespace

namespace {

// Enters a real stage so that sounds have voices, which lets a test tell a sound that plays from
// one that was merely requested.
class SpawnEffectSoundTest : public StageFixture {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up ends this one too, so no stage is entered on a half-built
    // fixture.
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
    RunState.soundOn = 1;
    // The flags are given back after the stage's first frame, since a sound requested in that
    // frame would otherwise have used up its flag.
    ResetSePlayFlags();
  }
  bool Playing(int id) const {
    const auto ids = PlayingSoundEffects();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

TEST_F(SpawnEffectSoundTest, TheBigBlastSoundsEvenAfterItsSoundPlayedThisFrame) {
  PlayRequestedSe(26);
  ASSERT_TRUE(Playing(26));
  // Stopping the voices silences the sound but does not give its flag back, which is why the next
  // request stays silent. The blast must therefore get past the flag to be heard.
  StopSoundSlot(SoundEffectHandles[26], kSoundAllVoices);
  ASSERT_FALSE(Playing(26));
  PlayRequestedSe(26);
  ASSERT_FALSE(Playing(26)) << "once a frame";
  SpawnEffect(19, 300.0f, 200.0f, 0.0f, 0);
  EXPECT_TRUE(Playing(26));

  // The hit spark's sound keeps the once-a-frame rule.
  PlayRequestedSe(13);
  // With the flag used and the voices stopped, a playing sound 13 could only come from the spawn
  // that follows.
  StopSoundSlot(SoundEffectHandles[13], kSoundAllVoices);
  SpawnEffect(14, 300.0f, 200.0f, 0.0f, 0);
  EXPECT_FALSE(Playing(13));
}

}  // namespace
