// Module storage of VornInput (internal; the pad layer builds on the same records).
#pragma once

#include <cstdint>

#include "engine/core/input.h"

// One joystick: its device, its last state and the pad layer built on it.
struct VornJoystickRecord {
  IDirectInputDevice8A* device;  // null when absent or released
  VornJoystickState state;
  uint32_t polled;         // the device needs Poll before a read
  uint32_t forceFeedback;  // DIDC_FORCEFEEDBACK
  int32_t centerX;
  int32_t centerY;
  int32_t halfRangeX;
  int32_t halfRangeY;
  // Pad layer: disabled mask, trigger, release, hold, repeat, current, previous words, repeat
  // counters, button and key assignments of the 12 pad bits.
  uint32_t padMask;
  uint32_t padTrigger;
  uint32_t padRelease;
  uint32_t padHold;
  uint32_t padRepeat;
  uint32_t padCurrent;
  uint32_t padPrevious;
  int32_t padRepeatCount[12];
  uint32_t padButton[12];
  uint32_t padKey[12];
};

namespace vorn_input {

// Pad settings of the module (ConfigurePads).
struct PadConfig {
  uint32_t count;
  uint32_t keyboard;
  int32_t repeatDelay;
  int32_t repeatInterval;
};

struct Storage {
  IDirectInput8A* input;
  IDirectInputDevice8A* keyboard;
  uint32_t maxJoysticks;   // joyGetNumDevs, at most 16
  uint32_t joystickCount;  // devices created
  uint8_t keys[256];       // 1 down, 0 up, by DIK code
  DIDEVICEOBJECTDATA events[VornInput::kKeyboardBufferSize];
  uint32_t eventCount;
  uint32_t eventIndex;
  VornMouseState mouse;
  uint32_t pendingLeftDouble;
  uint32_t pendingRightDouble;
  uint32_t pendingMiddleDouble;
  VornJoystickRecord joysticks[VornInput::kMaxJoysticks];
  PadConfig pads;
};

Storage& S();

// The engine's joystick data format (VornJoystickState, absolute axes, every object optional).
extern const DIDATAFORMAT kJoystickFormat;

}  // namespace vorn_input
