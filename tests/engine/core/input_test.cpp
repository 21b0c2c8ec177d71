/*
 * Drives the engine's keyboard, mouse and joystick input through simulated devices and checks what
 * its accessors report. A test plugs in its joysticks, calls Initialize, changes the devices, and
 * sees the change only after Refresh, which copies the device states into the shared input state
 * that the accessors read. Mouse messages also have to be pumped through the window before the
 * refresh. Failures are injected at start-up, in single reads and by taking the focus away, to
 * show that lost devices read as zero and come back when they can.
 */
#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/input_state.h"
#include "engine/core/input_window_fixture.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

namespace pt = platform::testing;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without CS_DBLCLKS in its class a window gets no double-click messages, and the mouse test
    // needs them.
    ASSERT_NO_FATAL_FAILURE(
        input_window::Open("inputtest", VornApp::WindowProc, CS_DBLCLKS, 100, 100));
  }
  void TearDown() override {
    VornInput::Finalize();
    input_window::Close();
  }

  // The state is filled with 0xCD first, so a field that GetJoystickData leaves unwritten shows up
  // as garbage and cannot pass for a zero.
  static VornJoystickState Joystick(uint32_t index, uint32_t expectedResult = 1) {
    VornJoystickState s;
    std::memset(&s, 0xCD, sizeof(s));
    EXPECT_EQ(VornInput::GetJoystickData(index, &s), expectedResult) << "joystick " << index;
    return s;
  }

  static void Pump() { input_window::Pump(); }
};

TEST_F(InputTest, MissingDirectInputIsReported) {
  pt::MessageBoxCapture boxes;
  // The first code makes DirectInput's creation fail, which brings up the message box. The second,
  // used further down, fails a later step: Initialize gives 0 again, but the box count stays at 1.
  pt::FailDirectInput(REGDB_E_CLASSNOTREG, S_OK);
  EXPECT_EQ(VornInput::Initialize(nullptr), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
  EXPECT_EQ(boxes.Boxes()[0].text, "DirectX8.1が正しくインストールされていない可能性があります");
  EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONSTOP);

  pt::FailDirectInput(S_OK, DIERR_NOTINITIALIZED);
  EXPECT_EQ(VornInput::Initialize(nullptr), 0);
  EXPECT_EQ(boxes.Boxes().size(), 1u);

  // Devices of a failed start read as nothing.
  VornInput::Refresh();
  EXPECT_EQ(VornInput::IsKeyDown(DIK_Z), 0u);
  Joystick(0, 0);
}

TEST_F(InputTest, JoystickRefreshNormalisesAxesHatsAndButtons) {
  pt::AddVirtualJoystick("pad", 2, 16, 2);
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  const VornJoystickRecord& r = vorn_input::S().joysticks[0];
  EXPECT_EQ(r.centerX, 32767);
  EXPECT_EQ(r.halfRangeX, 32768);
  EXPECT_EQ(r.polled, 1u);

  // Hardware position -> device value 0..65535 -> engine value around the centre.
  struct {
    // The range 0 to 65535 has its centre at 32767, one step nearer the low end, so the results
    // are lopsided. Position -32768 is device value 0, and -32767 * 65535 / 32768 is cut to
    // -65533; position 0 is device value 32768, one step from the centre, and gives 1.
    int32_t position;
    int32_t expected;
  } const axes[] = {{32767, 65535}, {-32768, -65533}, {0, 1}, {-1, 0}};
  for (const auto& c : axes) {
    pt::SetJoystickAxis(0, 0, c.position);
    pt::SetJoystickAxis(0, 1, c.position);
    VornInput::Refresh();
    const VornJoystickState s = Joystick(0);
    EXPECT_EQ(s.x, c.expected) << c.position;
    EXPECT_EQ(s.y, c.expected) << c.position;
  }

  // The hat is set in hundredths of a degree and read back in whole degrees: 9000 becomes 90.
  pt::SetJoystickHat(0, 0, 9000);
  pt::SetJoystickButton(0, 3, true);
  pt::SetJoystickButton(0, 12, true);
  VornInput::Refresh();
  const VornJoystickState s = Joystick(0);
  EXPECT_EQ(s.pov[0], 90u);
  EXPECT_EQ(s.pov[1], 0xFFFFFFFFu);  // centred
  EXPECT_EQ(s.pov[2], 0xFFFFFFFFu);  // no such hat
  // A pressed button is not the same value everywhere: 1 for button 3, 0x80 for button 12. Code
  // reading this array should test for non-zero.
  EXPECT_EQ(s.buttons[3], 1);
  EXPECT_EQ(s.buttons[12], 0x80);
  EXPECT_EQ(s.buttons[0], 0);
  EXPECT_EQ(s.z, 0);

  Joystick(1, 0);
  Joystick(99, 0);
}

TEST_F(InputTest, AnAxisWithoutWidthReadsZero) {
  pt::AddVirtualJoystick("flat", 2, 4, 0);
  // With both ends at 500 the half range is 0 and cannot be a divisor, so x reads 0. The y axis
  // keeps its normal range.
  pt::SetJoystickAxisRange(0, 0, 500, 500);
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  pt::SetJoystickAxis(0, 0, 32767);
  pt::SetJoystickAxis(0, 1, 32767);
  VornInput::Refresh();
  const VornJoystickState s = Joystick(0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 65535);
}

TEST_F(InputTest, EachJoystickFailsAlone) {
  pt::AddVirtualJoystick("first", 2, 4, 0);
  pt::AddVirtualJoystick("second", 2, 4, 0);
  pt::AddVirtualJoystick("third", 2, 4, 0);
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  for (int j = 0; j < 3; ++j) pt::SetJoystickButton(j, 0, true);

  // A failed read of the second blanks the second only, and re-acquires it for the next frame.
  pt::FailJoystickReads(1, 1);
  VornInput::Refresh();
  EXPECT_EQ(Joystick(0).buttons[0], 1);
  EXPECT_EQ(Joystick(1).buttons[0], 0);
  EXPECT_EQ(Joystick(2).buttons[0], 1);
  // The injected failure covers one read, so the second joystick's button is back in the next
  // refresh.
  VornInput::Refresh();
  EXPECT_EQ(Joystick(1).buttons[0], 1);

  // A record that lost its device (a failed set-up) reads zeros without blanking the others.
  VornJoystickRecord& first = vorn_input::S().joysticks[0];
  // The test gives up the record's reference itself and clears the pointer, so Finalize does not
  // release the device a second time.
  first.device->Release();
  first.device = nullptr;
  VornInput::Refresh();
  // The accessor reports failure with 0 but still writes zeros over the 0xCD filling.
  EXPECT_EQ(Joystick(0, 0).buttons[0], 0);
  EXPECT_EQ(Joystick(1).buttons[0], 1);
  EXPECT_EQ(Joystick(2).buttons[0], 1);

  // Unplugged: zeros every frame, the others go on.
  pt::UnplugJoystick(2);
  VornInput::Refresh();
  VornInput::Refresh();
  EXPECT_EQ(Joystick(2).buttons[0], 0);
  EXPECT_EQ(Joystick(1).buttons[0], 1);
}

TEST_F(InputTest, JoystickCountFollowsTheSlots) {
  for (int j = 0; j < 3; ++j) pt::AddVirtualJoystick("pad", 2, 4, 0);
  // Three joysticks are plugged in, but with two slots only indices 0 and 1 exist.
  pt::SetJoystickSlots(2);
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  EXPECT_EQ(vorn_input::S().joystickCount, 2u);
  Joystick(1, 1);
  Joystick(2, 0);
  VornInput::Finalize();
  pt::SetJoystickSlots(0);
  // No slots is no error: Initialize still succeeds, with a count of 0.
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  EXPECT_EQ(vorn_input::S().joystickCount, 0u);
  Joystick(0, 0);
}

TEST_F(InputTest, KeyboardStateAndEvents) {
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  // Three events are buffered: Z down, X down, Z up. The refreshed state shows only the outcome, X
  // down, while GetKeyboardEvent still hands out Z's press.
  pt::SetInputKey(DIK_Z, true);
  pt::SetInputKey(DIK_X, true);
  pt::SetInputKey(DIK_Z, false);
  VornInput::Refresh();
  EXPECT_EQ(VornInput::IsKeyDown(DIK_Z), 0u);
  EXPECT_EQ(VornInput::IsKeyDown(DIK_X), 1u);
  EXPECT_EQ(vorn_input::S().keys[DIK_X], 1);

  // Presses store their key; a release leaves the output as it was.
  struct {
    uint32_t before;
    uint32_t result;
    uint32_t key;
  } const steps[] = {{0, 1, DIK_Z}, {0, 1, DIK_X}, {0, 0, 0}, {DIK_C, 0, DIK_C}};
  // The third call takes Z's release and the fourth finds nothing left. Both give 0 and leave the
  // key as it was, so a 0 does not by itself mean that the buffer is empty.
  for (const auto& step : steps) {
    uint32_t key = step.before;
    EXPECT_EQ(VornInput::GetKeyboardEvent(&key), step.result);
    EXPECT_EQ(key, step.key);
  }

  pt::SetInputKey(DIK_A, true);
  VornInput::Refresh();
  // Drops the buffered press of A, so the next call finds no event.
  VornInput::ClearKeyboardBuffer();
  uint32_t key = 0;
  EXPECT_EQ(VornInput::GetKeyboardEvent(&key), 0u);
  EXPECT_EQ(key, 0u);
}

TEST_F(InputTest, DevicesComeBackAfterTheWindowRegainsFocus) {
  pt::AddVirtualJoystick("pad", 2, 4, 0);
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  pt::SetInputKey(DIK_LEFT, true);
  pt::SetJoystickButton(0, 1, true);
  VornInput::Refresh();
  ASSERT_EQ(VornInput::IsKeyDown(DIK_LEFT), 1u);

  // The keys and the button stay down on the devices the whole time; without the focus they read
  // as up.
  pt::SimulateFocus(false);
  for (int frame = 0; frame < 2; ++frame) {
    VornInput::Refresh();
    EXPECT_EQ(VornInput::IsKeyDown(DIK_LEFT), 0u);
    EXPECT_EQ(Joystick(0).buttons[1], 0);
  }
  pt::SetInputKey(DIK_RIGHT, true);  // pressed while away: no event afterwards

  pt::SimulateFocus(true);
  VornInput::Refresh();  // the failing read re-acquires
  EXPECT_EQ(VornInput::IsKeyDown(DIK_LEFT), 0u);
  VornInput::Refresh();
  EXPECT_EQ(VornInput::IsKeyDown(DIK_LEFT), 1u);
  EXPECT_EQ(VornInput::IsKeyDown(DIK_RIGHT), 1u);
  EXPECT_EQ(Joystick(0).buttons[1], 1);
  uint32_t key = 0;
  // RIGHT shows in the state but has no event: what is pressed while the focus is away does not
  // reach the buffer.
  EXPECT_EQ(VornInput::GetKeyboardEvent(&key), 0u);
}

TEST_F(InputTest, MouseButtonsWheelAndDoubleClicks) {
  ASSERT_EQ(VornInput::Initialize(nullptr), 1);
  VornMouseState m{};
  VornInput::Refresh();
  VornInput::GetMouseData(&m);
  // The wheel total is never reset, so the test compares against the value it finds.
  const int32_t wheel = m.wheel;

  pt::MoveMouse(30, 40);
  pt::PostMouseButton(0, true, false);
  pt::PostMouseWheel(1);
  pt::PostMouseWheel(1);
  pt::PostMouseButton(1, true, true);
  // Buttons and wheel reach the engine as window messages, so they have to be pumped before
  // Refresh can pick them up.
  Pump();
  VornInput::Refresh();
  VornInput::GetMouseData(&m);
  EXPECT_EQ(m.x, 30);
  EXPECT_EQ(m.y, 40);
  EXPECT_EQ(m.left, 1);
  EXPECT_EQ(m.right, 1);
  EXPECT_EQ(m.middle, 0);
  // Two notches of 120 each. The right button below was posted as a double click and counts as
  // held down too.
  EXPECT_EQ(m.wheel, wheel + 240);
  EXPECT_EQ(m.rightDoubleClick, 1);
  EXPECT_EQ(m.leftDoubleClick, 0);

  pt::PostMouseButton(0, false, false);
  Pump();
  VornInput::Refresh();
  VornInput::GetMouseData(&m);
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.rightDoubleClick, 0);  // one refresh only
  EXPECT_EQ(m.wheel, wheel + 240);   // never reset
}

}  // namespace
