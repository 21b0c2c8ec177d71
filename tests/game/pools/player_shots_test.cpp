// Firing into the player shot pool: the twelve shot types, the damage falloff of the units, the
// main volley's weave and what a full pool does.
#include "game/pools/player_shots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/input.h"
#include "game/data/angle.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"

namespace {

// Fires each shot type into the PlayerShots pool and checks the values stored, the slots taken and
// the damage. FirePlayerShot is given a type, a place and a heading, but much of the result comes
// from globals: the gauge state selects the powered values, the formation and its unit count
// reduce the damage, left and right strengthen type 2, and WaveAngle bends the main volley. SetUp
// resets all of these and fills the formation parts, and the tests call it again before each case.
// What a shot does after firing is not examined.
constexpr float kUp = 4.712389f;

class PlayerShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PlayerShot& s : PlayerShots) s = PlayerShot{};
    InitPlayerShots();
    FillFormationParts();
    PlayerState = PlayerStateData{};
    for (uint32_t& w : ButtonState) w = kInputOff;
    WaveAngle = 0;
  }
  void TearDown() override {
    for (uint32_t& w : ButtonState) w = kInputOff;
    WaveAngle = 0;
  }

  // Returns the indexes of the live shots in rising order, so its size is also the number of shots
  // fired.
  static std::vector<int> LiveSlots() {
    std::vector<int> live;
    for (int i = 0; i < kPlayerShotCount; ++i)
      if (PlayerShots[i].active) live.push_back(i);
    return live;
  }
};

// One expected result for a type and gauge state. The y value is an offset from the firing point,
// and the values after the shot count have no meaning when that count is 0.
struct TypeCase {
  int16_t type;
  uint8_t gaugeState;
  int shots;
  float dy;
  float speed;
  int16_t damage;
  int16_t life;
  int8_t kind;
  uint8_t vanishes;
  float spin;
};

// Gauge states 2 and 3 give the powered values and 1 does not, as the last row shows. Type 0 fires
// four shots at once, types 1 to 5 fire one, and type 6 fires none.
TEST_F(PlayerShotTest, EachTypeFiresItsShotsWithTheirValues) {
  // No units out, so no falloff; the powered set comes from the gauge, not the caller.
  // clang-format off
  const TypeCase cases[] = {
      {0, 0, 4, -10, 12, 8, 100, 1, 1, 0},     {0, 2, 4, -10, 12, 12, 100, 7, 1, 0},
      {1, 0, 1, -5, 12, 16, 200, 1, 1, 0},     {1, 3, 1, -5, 12, 22, 200, 7, 1, 0},
      {2, 0, 1, 0, 0, 12, 5, 2, 1, 0.3f},      {2, 2, 1, 0, 0, 16, 10, 8, 1, 0.3f},
      {3, 0, 1, -5, 5, 16, 200, 1, 1, 0},      {3, 2, 1, -5, 5, 22, 200, 7, 1, 0},
      {4, 0, 1, 0, 0, 20, 2, 2, 1, 0},         {4, 2, 1, 0, 0, 25, 3, 8, 1, 0},
      {5, 0, 1, -5, 14, 16, 200, 9, 0, 0},     {5, 2, 1, -5, 14, 20, 200, 10, 0, 0},
      {6, 0, 0, 0, 0, 0, 0, 0, 0, 0},          {1, 1, 1, -5, 12, 16, 200, 1, 1, 0},
  };
  // clang-format on
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " gauge " << int(c.gaugeState));
    SetUp();
    PlayerState.gaugeState = c.gaugeState;
    FirePlayerShot(c.type, 200.0f, 300.0f, 1.0f);
    const std::vector<int> live = LiveSlots();
    ASSERT_EQ(static_cast<int>(live.size()), c.shots);
    for (int slot : live) {
      const PlayerShot& s = PlayerShots[slot];
      EXPECT_FLOAT_EQ(s.y, 300.0f + c.dy);
      EXPECT_EQ(s.speed, c.speed);
      EXPECT_EQ(s.damage, c.damage);
      EXPECT_EQ(s.life, c.life);
      EXPECT_EQ(s.kind, c.kind);
      EXPECT_EQ(s.vanishes, c.vanishes);
      EXPECT_EQ(s.drawAngleRate, c.spin);
      // The drawn angle starts out equal to the heading even for type 2, whose rate of 0.3 is
      // there to turn it afterwards.
      EXPECT_EQ(s.drawAngle, s.heading);
    }
    // A single shot keeps the x and heading it was given. The volley spreads both, so its shots
    // are checked in a test of their own.
    if (c.shots == 1) {
      EXPECT_EQ(PlayerShots[0].x, 200.0f);
      EXPECT_EQ(PlayerShots[0].heading, 1.0f);
    }
  }
}

// Either key is enough. The plain damage goes from 12 to 24, but the powered one goes from 16 to
// 30, so it is a value of its own and not twice the first.
TEST_F(PlayerShotTest, SpotDamageDoublesWhileLeftOrRightIsHeld) {
  struct Case {
    uint8_t gaugeState;
    uint32_t left, right;
    int16_t damage;
  };
  // clang-format off
  const Case cases[] = {
      {0, kInputOff, kInputOff, 12},    {0, kInputHeld, kInputOff, 24},
      {0, kInputOff, kInputHeld, 24},   {0, kInputPressed, kInputOff, 12},  // pressed is not held
      {2, kInputOff, kInputOff, 16},    {2, kInputOff, kInputHeld, 30},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    PlayerState.gaugeState = c.gaugeState;
    ButtonState[kButtonLeft] = c.left;
    ButtonState[kButtonRight] = c.right;
    FirePlayerShot(2, 300.0f, 200.0f, kUp);
    EXPECT_EQ(PlayerShots[0].damage, c.damage)
        << "gauge " << int(c.gaugeState) << " left " << c.left << " right " << c.right;
  }
}

// The loss is units times falloff times base damage, cut to a whole number before it is
// subtracted. With 10 units at 0.02 that is 16 - 3 = 13; cutting the finished 12.8 instead would
// give 12.
TEST_F(PlayerShotTest, UnitShotsLoseDamageByTheUnitsOutTruncated) {
  struct Case {
    int formation, options;
    uint8_t gaugeState;
    int16_t type, damage;
  };
  // clang-format off
  const Case cases[] = {
      {0, 10, 0, 1, 13},   // 16 - trunc(10 x 0.02 x 16 = 3.2)
      {0, 10, 2, 1, 18},   // powered 101: 22 - trunc(4.4)
      {15, 5, 2, 5, 17},   // 105: 5 x 0.04 x 20 is just below 4 in the stored falloff
      {4, 5, 0, 3, 13},    // 16 - trunc(3.2)
      {16, 10, 0, 1, 7},   // 16 - trunc(9.6)
      {1, 10, 0, 1, 16},   // no falloff
      {0, 0, 0, 1, 16},    // no units
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    // The falloff belongs to the formation type and is multiplied by the unit count, so both must
    // be set after SetUp and before firing.
    PlayerState.formationType = static_cast<uint8_t>(c.formation);
    PlayerState.options = static_cast<int8_t>(c.options);
    PlayerState.gaugeState = c.gaugeState;
    FirePlayerShot(c.type, 300.0f, 200.0f, kUp);
    EXPECT_EQ(PlayerShots[0].damage, c.damage)
        << "formation " << c.formation << ", " << c.options << " units, type " << c.type;
  }
}

TEST_F(PlayerShotTest, MainVolleyWeavesItsOuterPairWithTheWaveAngle) {
  WaveAngle = 90;
  FirePlayerShot(0, 320.0f, 400.0f, kUp);
  const float weave = 0.19634955f;  // π/16
  struct Expect {
    float x, heading;
  };
  // Slots 0 and 1 hold the outer pair, which leaves from the ship's own x and swings to either
  // side. Slots 2 and 3 fly straight, 5 pixels to the right and left.
  const Expect expect[] = {{320, kUp + weave}, {320, kUp - weave}, {325, kUp}, {315, kUp}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(PlayerShots[i].x, expect[i].x) << i;
    EXPECT_EQ(PlayerShots[i].y, 390.0f) << i;
    EXPECT_FLOAT_EQ(PlayerShots[i].heading, expect[i].heading) << i;
    EXPECT_EQ(PlayerShots[i].drawAngle, PlayerShots[i].heading) << i;
  }
  const double pi = std::acos(-1.0);
  // Checks the heading once more against pi in double precision, so a mistake in the typed float
  // constants would show. The tolerance covers the float rounding.
  EXPECT_NEAR(PlayerShots[0].heading, 1.5 * pi + pi / 16, 1e-5);

  // Emptying the pool sends the second volley to slots 0 to 3 again.
  SetUp();
  WaveAngle = 0;
  FirePlayerShot(0, 320.0f, 400.0f, kUp);
  EXPECT_EQ(PlayerShots[0].heading, kUp) << "no weave at wave angle 0";
  EXPECT_EQ(PlayerShots[1].heading, kUp);
}

TEST_F(PlayerShotTest, AFullPoolOverwritesTheSlotThePreviousShotTook) {
  for (PlayerShot& s : PlayerShots) {
    s.active = 1;
    // Kind 99 marks the shots that were there before, so an overwritten slot is easy to tell.
    s.kind = 99;
  }
  FirePlayerShot(0, 320.0f, 400.0f, kUp);
  // Every shot of the volley lands in slot 0; the last one stays.
  EXPECT_EQ(PlayerShots[0].kind, 1);
  // An x of 315 belongs to the fourth and last shot of the volley, which has replaced the three
  // before it.
  EXPECT_EQ(PlayerShots[0].x, 315.0f);
  for (int i = 1; i < kPlayerShotCount; ++i) ASSERT_EQ(PlayerShots[i].kind, 99) << i;

  // Two free slots: the first two shots take them, the rest overwrite the second.
  for (PlayerShot& s : PlayerShots) {
    s = PlayerShot{};
    s.active = 1;
    s.kind = 99;
  }
  PlayerShots[40].active = 0;
  // Slot 7 is freed after 40 but taken first, because the search goes by slot number.
  PlayerShots[7].active = 0;
  FirePlayerShot(0, 320.0f, 400.0f, kUp);
  EXPECT_EQ(PlayerShots[7].kind, 1);
  EXPECT_EQ(PlayerShots[7].x, 320.0f);
  // The second shot takes slot 40, then the third and fourth land on it as well and leave the last
  // x of 315. Slot 0 stays as it was, since the fallback is the slot of the previous shot and not
  // the start of the pool.
  EXPECT_EQ(PlayerShots[40].x, 315.0f);
  EXPECT_EQ(PlayerShots[0].kind, 99);
}

}  // namespace
