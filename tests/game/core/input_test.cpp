#include "game/core/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/input.h"
#include "engine/core/input_state.h"
#include "engine/core/input_window_fixture.h"
#include "game/data/config.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

namespace pt = platform::testing;

using Update = void (*)();

class ButtonMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(input_window::Open("mapping", DefWindowProcA, 0, 0, 0));
    SetDefaultKeyConfig();
    ResetInputMapping();
  }
  void TearDown() override {
    VornInput::Finalize();
    ResetInputMapping();
    input_window::Close();
  }

  // Starts the engine's input, with a joystick 0 when asked for.
  void StartInput(bool joystick) {
    if (joystick) pt::AddVirtualJoystick("pad", 2, 16, 0);
    ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  }

  // Makes joystick 0 report its hardware position unscaled (-32768..32767), so that stick
  // values can be put exactly on a threshold.
  static void IdentityStick() {
    VornJoystickRecord& r = vorn_input::S().joysticks[0];
    r.centerX = r.centerY = 32768;
    r.halfRangeX = r.halfRangeY = 65535;
  }

  // Sets the keys of one frame as held (all others up), as the window's key messages would.
  void HoldKeys(const std::vector<int>& keys) { held_.Hold(keys); }

  static std::string Words() {
    std::string s;
    for (uint32_t w : ButtonState) s += static_cast<char>('0' + w);
    return s;
  }

  input_window::HeldKeys held_;
};

TEST_F(ButtonMappingTest, KeyScriptsMoveTheWordsOfEachLayout) {
  StartInput(false);
  struct Frame {
    std::vector<int> keys;
    const char* words;  // ButtonState 0-9 after the frame
  };
  struct Script {
    const char* name;
    Update update;
    std::vector<Frame> frames;
  };
  // clang-format off
  const Script scripts[] = {
      {"menu: Z decides, X cancels, directions",
       UpdateMenuInput,
       {{{'Z'}, "2000000000"},
        {{'Z'}, "1000000000"},
        {{}, "3000000000"},
        {{'Z'}, "2000000000"},  // pressed again the frame after the release
        {{'X', VK_LEFT, VK_DOWN}, "3200002002"},
        {{'C', 'A', 'S', 'D', VK_SHIFT}, "0300003003"},
        {{VK_RIGHT, VK_UP}, "0000000220"},
        {{}, "0000000330"}}},
      {"layout A: Z shot, X bomb, C formation, Shift slow",
       UpdateLayoutAInput,
       {{{'Z', 'X'}, "2000200000"},
        {{'C', VK_SHIFT}, "3200320000"},
        {{'A', 'S', 'D'}, "0300030000"},
        {{VK_UP, VK_DOWN}, "0000000022"}}},
      {"layout B: Z shot, X bomb, A/S/D parts, Shift slow",
       UpdateLayoutBInput,
       {{{'A'}, "0200000000"},
        {{'S', 'D'}, "0322000000"},
        {{'X', VK_SHIFT, 'C'}, "0033220000"},
        {{'Z', VK_LEFT, VK_RIGHT}, "2000332200"}}},
  };
  // clang-format on
  for (const Script& script : scripts) {
    HoldKeys({});
    ResetInputMapping();
    int frame = 0;
    for (const Frame& f : script.frames) {
      HoldKeys(f.keys);
      script.update();
      EXPECT_EQ(Words(), f.words) << script.name << ", frame " << frame;
      ++frame;
    }
  }
}

TEST_F(ButtonMappingTest, WordsAMappingDoesNotWriteKeepTheirValue) {
  StartInput(false);
  HoldKeys({'Z', 'A', 'S', 'D', 'X', VK_SHIFT});
  UpdateLayoutBInput();
  EXPECT_EQ(Words(), "2222220000");
  HoldKeys({'Z'});
  UpdateMenuInput();  // leaves 2-5 as layout B left them
  EXPECT_EQ(Words(), "1322220000");
  UpdateLayoutAInput();  // leaves 2 and 3; a Z held across the switch stays held
  EXPECT_EQ(Words(), "1022330000");
}

TEST_F(ButtonMappingTest, StickAgainstTheDeadZoneThreshold) {
  struct Case {
    uint32_t deadZone;
    bool identity;  // stick reported unscaled (else the engine's normal scaling)
    int32_t x, y;
    const char* directions;  // words 6-9: left, right, up, down
  };
  // clang-format off
  const Case cases[] = {
      // 65536 - 20 x 1700 = 31536, inclusive.
      {1700, true, 0, -31536, "0020"},
      {1700, true, 0, -31535, "0000"},
      {1700, true, 31536, 31536, "0202"},
      {1700, true, -31536, 0, "2000"},
      {1700, true, -31535, 31535, "0000"},
      // The default 500: full deflection counts, half does not.
      {500, false, 32767, -32768, "0220"},
      {500, false, 16383, -16384, "0000"},
      // 0 puts the threshold out of reach.
      {0, false, -32768, 32767, "0000"},
      // Dead zones past 65536 / 20 clamp the threshold to 1: a centred stick is in no direction.
      {5000, true, 0, 0, "0000"},
      {5000, true, 1, -1, "0220"},
      {0xFFFFFFFFu, true, 0, 0, "0000"},
  };
  // clang-format on
  pt::AddVirtualJoystick("pad", 2, 16, 0);
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  const VornJoystickRecord calibrated = vorn_input::S().joysticks[0];
  for (const Update update : {UpdateMenuInput, UpdateLayoutAInput, UpdateLayoutBInput}) {
    for (const Case& c : cases) {
      ResetInputMapping();
      ConfigData.stickDeadZoneY = c.deadZone;
      ConfigData.stickDeadZoneX = c.deadZone;
      VornJoystickRecord& r = vorn_input::S().joysticks[0];
      r.centerX = calibrated.centerX;
      r.centerY = calibrated.centerY;
      r.halfRangeX = calibrated.halfRangeX;
      r.halfRangeY = calibrated.halfRangeY;
      if (c.identity) IdentityStick();
      pt::SetJoystickAxis(0, 0, c.x);
      pt::SetJoystickAxis(0, 1, c.y);
      update();
      EXPECT_EQ(Words().substr(6), c.directions)
          << "dead zone " << c.deadZone << ", stick " << c.x << "," << c.y;
    }
  }
}

TEST_F(ButtonMappingTest, ThresholdsAreFixedAtEachFunctionsFirstCall) {
  StartInput(true);
  IdentityStick();
  ConfigData.stickDeadZoneY = 1700;  // threshold 31536
  pt::SetJoystickAxis(0, 1, 20000);
  UpdateMenuInput();
  EXPECT_EQ(ButtonState[kButtonDown], kInputOff);
  ConfigData.stickDeadZoneY = 3000;  // threshold 5536: too late for the menus
  UpdateMenuInput();
  EXPECT_EQ(ButtonState[kButtonDown], kInputOff);
  UpdateLayoutAInput();  // its first call sees the new value
  EXPECT_EQ(ButtonState[kButtonDown], kInputPressed);
}

TEST_F(ButtonMappingTest, JoystickButtonsFromTheConfiguration) {
  StartInput(true);
  // Defaults: menu decide 0, cancel 1; layout A shot 0, bomb 1, formation 2, slow 5; layout B
  // shot 0, bomb 4, parts 1-3, slow 5.
  struct Case {
    Update update;
    int button;
    const char* words;
  };
  // clang-format off
  const Case cases[] = {
      {UpdateMenuInput, 0, "2000000000"},    {UpdateMenuInput, 1, "0200000000"},
      {UpdateMenuInput, 4, "0000000000"},    {UpdateLayoutAInput, 1, "0000200000"},
      {UpdateLayoutAInput, 2, "0200000000"}, {UpdateLayoutAInput, 5, "0000020000"},
      {UpdateLayoutBInput, 4, "0000200000"}, {UpdateLayoutBInput, 1, "0200000000"},
      {UpdateLayoutBInput, 3, "0002000000"}, {UpdateLayoutBInput, 5, "0000020000"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ResetInputMapping();
    for (int b = 0; b < 16; ++b) pt::SetJoystickButton(0, b, b == c.button);
    c.update();
    EXPECT_EQ(Words(), c.words) << "button " << c.button;
  }

  // Buttons 8-15 keep the device's byte; any non-zero byte is down.
  ResetInputMapping();
  ConfigData.menuDecide = 12;
  for (int b = 0; b < 16; ++b) pt::SetJoystickButton(0, b, b == 12);
  UpdateMenuInput();
  EXPECT_EQ(ButtonState[kButtonDecide], kInputPressed);

  // A number past the sixteen buttons names none: never pressed.
  for (uint32_t number : {16u, 255u, 0xFFFFFFFFu}) {
    ResetInputMapping();
    ConfigData.menuDecide = number;
    for (int b = 0; b < 16; ++b) pt::SetJoystickButton(0, b, true);
    UpdateMenuInput();
    EXPECT_EQ(ButtonState[kButtonDecide], kInputOff) << number;
  }
}

TEST_F(ButtonMappingTest, KeyboardAndJoystickTogetherAreOneButton) {
  StartInput(true);
  struct Step {
    std::vector<int> keys;
    bool button0;
    uint32_t shot;
  };
  const Step steps[] = {
      {{'Z'}, true, kInputPressed}, {{}, true, kInputHeld},    {{'Z'}, false, kInputHeld},
      {{}, false, kInputReleased},  {{}, true, kInputPressed}, {{}, false, kInputReleased},
  };
  int frame = 0;
  for (const Step& s : steps) {
    HoldKeys(s.keys);
    pt::SetJoystickButton(0, 0, s.button0);
    UpdateLayoutAInput();
    EXPECT_EQ(ButtonState[kButtonShot], s.shot) << "frame " << frame++;
  }
}

TEST_F(ButtonMappingTest, AFailingJoystickLeavesTheKeys) {
  StartInput(true);
  pt::SetJoystickButton(0, 0, true);
  UpdateMenuInput();
  ASSERT_EQ(ButtonState[kButtonDecide], kInputPressed);
  pt::UnplugJoystick(0);
  HoldKeys({VK_UP});
  UpdateMenuInput();
  EXPECT_EQ(ButtonState[kButtonDecide], kInputReleased);
  EXPECT_EQ(ButtonState[kButtonUp], kInputPressed);
}

}  // namespace
