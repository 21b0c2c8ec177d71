// The places of the formation types, worked out by hand from degrees, and the turning of the
// formations with the keys.
#include "game/pools/formations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "game/core/input.h"
#include "game/data/angle.h"
#include "game/pools/options.h"
#include "game/pools/player.h"

namespace {

// Works out unit places by hand in degrees and compares them with PlaceOption, then calls
// SpinFormation and checks how the formation's angle and radius change. Both read the global
// PlayerState, PlayerOptions and ButtonState, so a test first picks the formation with Use, then
// sets keys, units or radius, and only then asks for a place or a turn. SetUp puts the ship at
// (320, 400) and the anchor at (250, 300), which tells a formation around one from a formation
// around the other. Tests that loop over cases call SetUp again to start afresh.
constexpr double kDeg = M_PI / 180.0;
// Straight up is 270 degrees, one and a half times pi, because y grows downwards on the screen.
constexpr float kUp = 4.712389f;

// Angles stay in degrees and in double precision until ExpectPlace compares them, so the expected
// values can be read as they were worked out.
struct Spot {
  double x, y, angleDeg;
};

class FormationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerState = PlayerStateData{};
    PlayerState.state = kShipPlaying;
    PlayerState.x = 320.0f;
    PlayerState.y = 400.0f;
    PlayerState.anchorX = 250.0f;
    PlayerState.anchorY = 300.0f;
    for (PlayerOption& o : PlayerOptions) o = PlayerOption{};
    for (uint32_t& w : ButtonState) w = kInputOff;
  }
  // The button states are global, so keys held by a test are released for whatever runs next.
  void TearDown() override {
    for (uint32_t& w : ButtonState) w = kInputOff;
  }

  static PlayerOption UnitAt(float x, float y, uint8_t docked) {
    PlayerOption o{};
    o.active = 1;
    o.docked = docked;
    o.x = x;
    o.y = y;
    return o;
  }

  // Leaving out phi sets the formation's angle back to 0. The radius and the buttons are not
  // touched, so values set earlier in the same test still apply.
  static void Use(int type, int units, float phi = 0.0f) {
    PlayerState.formationType = static_cast<uint8_t>(type);
    PlayerState.options = static_cast<int8_t>(units);
    PlayerState.optionAngle = phi;
  }

  // Unit i's place against (x, y) and its fire angle in degrees, modulo a turn.
  static void ExpectPlace(int i, const Spot& want) {
    float tx, ty, ta;
    PlaceOption(i, &tx, &ty, &ta);
    EXPECT_NEAR(tx, want.x, 2e-3) << "unit " << i;
    EXPECT_NEAR(ty, want.y, 2e-3) << "unit " << i;
    // Angles that differ by whole turns are equal here: the difference is expressed in turns and
    // has to be close to an integer. An expected 490 degrees thus matches a result of 130.
    const double turns = (ta - want.angleDeg * kDeg) / (2 * M_PI);
    EXPECT_NEAR(turns, std::round(turns), 1e-6) << "unit " << i << " angle " << ta;
  }

  // A unit at `deg` degrees and `r` pixels from (cx, cy), firing along `fire` degrees.
  static Spot Around(double cx, double cy, double r, double deg, double fire) {
    return {cx + r * std::cos(deg * kDeg), cy + r * std::sin(deg * kDeg), fire};
  }
};

// The blocks share one set-up, so a button state written in one block is still there in the next.
TEST_F(FormationTest, HandWorkedPlaces) {
  {
    SCOPED_TRACE("type 0: a fan above the ship centred on straight up");
    Use(0, 4);
    int i = 0;
    // Four units stand 16 degrees apart, and their mean is 270. Each fires along the line from the
    // ship to itself.
    for (double a : {294, 278, 262, 246}) ExpectPlace(i++, Around(320, 400, 50, a, a));
  }
  {
    SCOPED_TRACE("type 2: two interleaved rings, the second shifted 10 degrees");
    Use(2, 5);
    int i = 0;
    // The first three units stand 120 degrees apart from 0. The fourth and fifth start over at 360
    // + 10 and 480 + 10 degrees, and all fire a quarter turn ahead of their place.
    for (double a : {0, 120, 240, 370, 490}) ExpectPlace(i++, Around(320, 400, 50, a, a + 90));
    Use(2, 5, DegToRad(30));
    // The formation's own angle is added to both values: unit 3 moves from 370 to 400 degrees and
    // fires at 490.
    ExpectPlace(3, Around(320, 400, 50, 400, 490));
  }
  {
    SCOPED_TRACE("type 13: a ring around the anchor");
    Use(13, 3);
    for (int i = 0; i < 3; ++i) ExpectPlace(i, Around(250, 300, 45, 120 * i + 270, 120 * i + 270));
    Use(13, 4);
    // Up to three units share a radius of 45 in this test, but four alternate between an inner 35
    // and an outer 50.
    const double radii[] = {35, 50, 35, 50};
    for (int i = 0; i < 4; ++i)
      ExpectPlace(i, Around(250, 300, radii[i], 90 * i + 270, 90 * i + 270));
  }
  {
    SCOPED_TRACE("type 23: a row waiting at the bottom, clamped to 480");
    Use(23, 5);
    int i = 0;
    // Five units stand 30 pixels apart and centred on the ship's x of 320, which puts the first at
    // 260.
    for (double x : {260, 290, 320, 350, 380}) ExpectPlace(i++, {x, 480, 270});
  }
  {
    SCOPED_TRACE("type 9: a row above the ship");
    Use(9, 3);
    for (int i = 0; i < 3; ++i) ExpectPlace(i, {290.0 + 30 * i, 360, 270});
  }
  {
    SCOPED_TRACE("type 3 narrows while slow is held");
    Use(3, 2);
    // Unit 0 lies on an ellipse 20 wide and 100 high whose centre is 60 below the ship, at about
    // (322.8, 361). Holding slow halves the width alone, so x drops to about 321.4 and y stays.
    ExpectPlace(0, {320 + 20 * std::cos(278 * kDeg), 400 + 100 * std::sin(278 * kDeg) + 60, 270});
    ButtonState[kButtonSlow] = kInputHeld;
    ExpectPlace(0, {320 + 10 * std::cos(278 * kDeg), 400 + 100 * std::sin(278 * kDeg) + 60, 270});
    ButtonState[kButtonSlow] = kInputPressed;  // only held counts
    ExpectPlace(0, {320 + 20 * std::cos(278 * kDeg), 400 + 100 * std::sin(278 * kDeg) + 60, 270});
  }
  {
    SCOPED_TRACE("type 17: a ring of the formation's radius");
    Use(17, 4, DegToRad(10));
    PlayerState.optionRadius = 70.0f;
    // Unit 1 of four is a quarter turn on, so the angle of 10 degrees puts it at 100 and its fire
    // angle at 190.
    ExpectPlace(1, Around(320, 400, 70, 100, 190));
  }
  {
    SCOPED_TRACE("type 11 bends with the keys; up wins over down");
    Use(11, 4);
    // The fire angle of this type depends on where the unit is now, so the unit needs a known
    // place before PlaceOption is called.
    PlayerOptions[2] = UnitAt(320.0f, 350.0f, 1);  // straight up from the ship
    ButtonState[kButtonUp] = ButtonState[kButtonDown] = kInputHeld;
    ButtonState[kButtonRight] = kInputHeld;
    // j = 1: radius 25, a = 60 + 20; fire angle from the unit's current place plus 20 - 10.
    ExpectPlace(2, {320 + 25 * std::cos(80 * kDeg), 400 + 25 * std::sin(80 * kDeg), 270 + 10});
  }
  {
    SCOPED_TRACE("type 20: mirrored arms");
    Use(20, 2, DegToRad(90));
    // The two arms hang on points at x 340 and x 300 and turn in opposite directions. At a quarter
    // turn both point straight up and end at y 366.
    ExpectPlace(0, {320 + 20 + 24 * std::cos(270 * kDeg), 390 + 24 * std::sin(270 * kDeg), 270});
    ExpectPlace(1, {300 + 24 * std::cos(-90 * kDeg), 390 + 24 * std::sin(-90 * kDeg), 270});
  }
}

TEST_F(FormationTest, EmptyAndUnknownTypesSitOnTheShip) {
  for (int type : {21, 22, 24, 29, 255}) {
    SCOPED_TRACE(type);
    Use(type, 6);
    for (int i = 0; i < 6; ++i) ExpectPlace(i, {320, 400, 270});
  }
  // Type 24 is read as 22, whereas 23 stays itself.
  EXPECT_EQ(FormationTypeOf(24), 22);
  EXPECT_EQ(FormationTypeOf(23), 23);
  struct Speed {
    int type, options;
    float speed;
  };
  // Type 0 has a ship speed of 4.6 with six units and 4.2 with none, while types 21, 22 and 24
  // stay at 4.2 even with six.
  for (const Speed& s : {Speed{0, 6, 4.6f}, Speed{0, 0, 4.2f}, Speed{13, 1, 5.0f},
                         Speed{21, 6, 4.2f}, Speed{22, 6, 4.2f}, Speed{24, 6, 4.2f}}) {
    // The formation parts are filled here because this fixture's SetUp does not do it.
    FillFormationParts();
    EXPECT_EQ(FormationShipSpeed(s.type, s.options), s.speed) << s.type << " " << s.options;
  }
}

// Runs 25 types with 1 to 10 units, all buttons off or held and two gauge states: 1000 set-ups and
// 5500 places. It checks limits rather than exact positions.
TEST_F(FormationTest, EveryTypeGivesFinitePlacesOnTheField) {
  const std::initializer_list<uint32_t> keyStates = {kInputOff, kInputHeld};
  for (int type = 0; type <= 24; ++type) {
    for (int n = 1; n <= 10; ++n) {
      for (uint32_t keys : keyStates) {
        for (uint8_t gauge : {0, 2}) {
          SetUp();
          Use(type, n, 5.5f);
          // 150 is the largest radius that holding slow reaches in the test below, so the places
          // are tried at full spread.
          PlayerState.optionRadius = 150.0f;
          PlayerState.gaugeState = gauge;
          for (uint32_t& w : ButtonState) w = keys;
          for (int i = 0; i < n; ++i) {
            // The unit stands exactly on the ship, so a direction measured from one to the other
            // has no length. The angle must still come out finite.
            PlayerOptions[i] = UnitAt(320.0f, 400.0f, 0);
            float tx, ty, ta;
            PlaceOption(i, &tx, &ty, &ta);
            ASSERT_TRUE(std::isfinite(tx) && std::isfinite(ty) && std::isfinite(ta))
                << "type " << type << " n " << n << " i " << i;
            // Only the height is held to the field, from 0 to 480; x merely has to be finite.
            ASSERT_GE(ty, 0.0f);
            ASSERT_LE(ty, 480.0f);
          }
        }
      }
    }
  }
}

TEST_F(FormationTest, Type17RadiusGrowsWithSlowAndThenAlternates) {
  Use(17, 4, 0.0f);
  PlayerState.optionRadius = 50.0f;
  ButtonState[kButtonSlow] = kInputHeld;
  std::vector<float> radii;
  for (int f = 0; f < 53; ++f) {
    SpinFormation();
    radii.push_back(PlayerState.optionRadius);
  }
  // From 50 the radius grows by 2 a call and reaches 150 on the fiftieth. After that it steps back
  // to 148 and up again instead of stopping.
  for (int f = 0; f < 50; ++f) ASSERT_EQ(radii[f], 52.0f + 2 * f) << f;
  EXPECT_EQ(radii[50], 148.0f);
  EXPECT_EQ(radii[51], 150.0f);
  EXPECT_EQ(radii[52], 148.0f);
  ButtonState[kButtonSlow] = kInputOff;
  // The radius is 148 here. At 2 a call it would need 49 calls to get back to 50, so the rest of
  // the sixty show that it goes no lower.
  for (int f = 0; f < 60; ++f) SpinFormation();
  EXPECT_EQ(PlayerState.optionRadius, 50.0f) << "shrinks back to 50 and stays";
}

// Type 10 does not turn step by step: it points away from the keys held, so right gives half a
// turn and down gives straight up, and two keys give the diagonal between. Other types add or
// subtract a fixed step, some of them only while shot or slow is held.
TEST_F(FormationTest, TurningByTypeAndKeys) {
  struct Case {
    const char* what;
    int type;
    float phi;
    std::vector<uint32_t> held;  // buttons in state 1
    float want;
  };
  // Expected values use the same float steps as the turning itself. Wrapping keeps the angle
  // within one turn: 6.28 plus one degree is 6.2975, above 6.2832, and becomes about 0.0143; 0.05
  // minus six degrees is negative and becomes about 6.2285.
  const float d1 = DegToRad(1), d6 = DegToRad(6), d2 = DegToRad(2), d15 = DegToRad(15);
  // clang-format off
  const Case cases[] = {
      {"type 2 turns 1 degree", 2, 1.0f, {}, 1.0f + d1},
      {"type 2 wraps above a turn", 2, 6.28f, {}, 6.28f + d1 - kFullTurn},
      {"type 2 leaves a negative angle", 2, -1.0f, {}, -1.0f + d1},
      {"type 20 turns 3 degrees", 20, 1.0f, {}, 1.0f + DegToRad(3)},
      {"type 17 turns 5 degrees", 17, 1.0f, {}, 1.0f + DegToRad(5)},
      {"type 14 needs the shot held", 14, 1.0f, {kButtonRight}, 1.0f},
      {"type 14 right with shot", 14, 1.0f, {kButtonRight, kButtonShot}, 1.0f + d6},
      {"type 16 left with shot wraps up", 16, 0.05f, {kButtonLeft, kButtonShot},
       0.05f - d6 + kFullTurn},
      {"type 15 needs slow", 15, 1.0f, {kButtonLeft}, 1.0f},
      {"type 15 left with slow wraps up", 15, 0.01f, {kButtonLeft, kButtonSlow},
       0.01f - d2 + kFullTurn},
      {"type 15 right with slow wraps down", 15, 6.27f, {kButtonRight, kButtonSlow},
       6.27f + d2 - kFullTurn},
      {"type 18 right", 18, 6.2f, {kButtonRight}, 6.2f + d15 - kFullTurn},
      {"type 18 left", 18, 0.1f, {kButtonLeft}, 0.1f - d15 + kFullTurn},
      {"type 18 both cancel", 18, 1.0f, {kButtonLeft, kButtonRight}, 1.0f + d15 - d15},
      {"type 10 keeps its direction while firing", 10, 1.0f, {kButtonRight, kButtonShot}, 1.0f},
      {"type 10 right", 10, 1.0f, {kButtonRight}, 3.1415927f},
      {"type 10 left", 10, 1.0f, {kButtonLeft}, 0.0f},
      {"type 10 up", 10, 1.0f, {kButtonUp}, 1.5707964f},
      {"type 10 down", 10, 1.0f, {kButtonDown}, kUp},
      {"type 10 right and up", 10, 1.0f, {kButtonRight, kButtonUp}, 2.3561945f},
      {"type 10 right and down", 10, 1.0f, {kButtonRight, kButtonDown}, 3.926991f},
      {"type 10 left and up", 10, 1.0f, {kButtonLeft, kButtonUp}, 0.7853982f},
      {"type 10 left and down", 10, 1.0f, {kButtonLeft, kButtonDown}, 5.4977875f},
      {"type 0 never turns", 0, 1.0f, {kButtonRight, kButtonShot, kButtonSlow}, 1.0f},
      {"an unknown part never turns", 40, 1.0f, {kButtonRight, kButtonShot}, 1.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Keys and angle left by the case before would change the result, so each case starts from a
    // clean state and makes a single call.
    SetUp();
    Use(c.type, 4, c.phi);
    for (uint32_t b : c.held) ButtonState[b] = kInputHeld;
    SpinFormation();
    EXPECT_FLOAT_EQ(PlayerState.optionAngle, c.want) << c.what;
  }
  // Type 10 with the shot pressed this frame is firing too.
  SetUp();
  Use(10, 4, 1.0f);
  ButtonState[kButtonShot] = kInputPressed;
  // Left alone would set the angle to 0, so an angle still at 1 proves that the shot button held
  // it.
  ButtonState[kButtonLeft] = kInputHeld;
  SpinFormation();
  EXPECT_EQ(PlayerState.optionAngle, 1.0f);
}

}  // namespace
