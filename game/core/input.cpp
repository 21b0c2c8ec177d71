#include "game/core/input.h"

#include <cstring>

#include "engine/core/input.h"
#include "game/data/config.h"
#include "platform/win32.h"

uint32_t ButtonState[kButtonCount];

namespace {

// The stick thresholds of one update function: the deflection (of 65535) from which a direction
// counts. 65536 - 20 x dead zone, in 64 bits and at least 1, so that no dead zone, however
// large, lets a centred stick count as both directions at once; 0 gives 65536, out of reach.
struct Thresholds {
  bool ready;
  int64_t vertical;
  int64_t horizontal;
};

Thresholds g_menu, g_layoutA, g_layoutB;

int64_t ThresholdOf(uint32_t deadZone) {
  const int64_t t = 65536 - 20 * static_cast<int64_t>(deadZone);
  return t < 1 ? 1 : t;
}

const Thresholds& Ready(Thresholds& t) {
  if (!t.ready) {
    t.vertical = ThresholdOf(ConfigData.stickDeadZoneY);
    t.horizontal = ThresholdOf(ConfigData.stickDeadZoneX);
    t.ready = true;
  }
  return t;
}

bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void Move(uint32_t word, bool down) {
  ButtonState[word] = StepButtonState(ButtonState[word], down);
}

// Joystick 0 as this frame reports it; without one, a centred stick and no button.
struct Pad {
  int64_t x;
  int64_t y;
  uint8_t buttons[16];

  // A configured number outside the 16 buttons names no button: never pressed.
  bool Button(uint32_t number) const { return number < 16 && buttons[number] != 0; }
};

Pad ReadPad() {
  VornInput::Refresh();
  VornJoystickState state;
  Pad pad{};
  if (VornInput::GetJoystickData(0, &state)) {
    pad.x = state.x;
    pad.y = state.y;
    std::memcpy(pad.buttons, state.buttons, sizeof(pad.buttons));
  }
  return pad;
}

void MoveDirections(const Pad& pad, const Thresholds& t) {
  Move(kButtonUp, KeyDown(VK_UP) || pad.y <= -t.vertical);
  Move(kButtonDown, KeyDown(VK_DOWN) || pad.y >= t.vertical);
  Move(kButtonLeft, KeyDown(VK_LEFT) || pad.x <= -t.horizontal);
  Move(kButtonRight, KeyDown(VK_RIGHT) || pad.x >= t.horizontal);
}

}  // namespace

void UpdateMenuInput() {
  const Pad pad = ReadPad();
  MoveDirections(pad, Ready(g_menu));
  Move(kButtonDecide, KeyDown('Z') || pad.Button(ConfigData.menuDecide));
  Move(kButtonCancel, KeyDown('X') || pad.Button(ConfigData.menuCancel));
}

void UpdateLayoutAInput() {
  const Pad pad = ReadPad();
  MoveDirections(pad, Ready(g_layoutA));
  Move(kButtonShot, KeyDown('Z') || pad.Button(ConfigData.layoutAShot));
  Move(kButtonBomb, KeyDown('X') || pad.Button(ConfigData.layoutABomb));
  Move(kButtonFormation, KeyDown('C') || pad.Button(ConfigData.layoutAFormation));
  Move(kButtonSlow, KeyDown(VK_SHIFT) || pad.Button(ConfigData.layoutASlow));
}

void UpdateLayoutBInput() {
  const Pad pad = ReadPad();
  MoveDirections(pad, Ready(g_layoutB));
  Move(kButtonShot, KeyDown('Z') || pad.Button(ConfigData.layoutBShot));
  Move(kButtonBomb, KeyDown('X') || pad.Button(ConfigData.layoutBBomb));
  Move(kButtonFormation, KeyDown('A') || pad.Button(ConfigData.layoutBPart1));
  Move(kButtonPart2, KeyDown('S') || pad.Button(ConfigData.layoutBPart2));
  Move(kButtonPart3, KeyDown('D') || pad.Button(ConfigData.layoutBPart3));
  Move(kButtonSlow, KeyDown(VK_SHIFT) || pad.Button(ConfigData.layoutBSlow));
}

void ResetInputMapping() {
  std::memset(ButtonState, 0, sizeof(ButtonState));
  g_menu = g_layoutA = g_layoutB = Thresholds{};
}
