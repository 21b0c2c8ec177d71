// Test controls of the input hardware that DirectInput devices read: a virtual keyboard and
// virtual joysticks, read failures and unplugging.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

namespace platform::testing {

// Returns the input hardware to its start: no virtual joystick, every virtual key up, no failure
// pending, 16 joystick slots, and the display's own keyboard and joysticks hidden, so that
// devices see only what the test feeds (call it before creating devices).
void ResetInput();

// Presses or releases a key of the virtual keyboard by its key code (DIK_*). Acquired keyboard
// devices see the new state and, when buffered, one event.
void SetInputKey(int dik, bool down);

// Plugs in a virtual joystick with this many axes (X, Y, Z, Rx, Ry, Rz, then two sliders; at
// most 8), buttons (at most 128) and hats (at most 4). Returns its number (0, 1, ...), which is
// also its place in device enumeration. Axes start centred, buttons up, hats centred.
int AddVirtualJoystick(const char* name, int axes, int buttons, int hats);

// Axis position as the hardware reports it, -32768 (left/up) to 32767 (right/down). A device
// scales it linearly onto its range: -32768 gives the minimum, 32767 the maximum.
void SetJoystickAxis(int joystick, int axis, int32_t position);
void SetJoystickButton(int joystick, int button, bool down);
// Hat direction in hundredths of a degree clockwise from up (0, 4500, ..., 31500), or -1 centred.
void SetJoystickHat(int joystick, int hat, int32_t direction);
// The range a device of this joystick starts with for that axis (the default is 0..65535).
void SetJoystickAxisRange(int joystick, int axis, int32_t minimum, int32_t maximum);
// Makes the next `count` reads of this joystick fail as a lost device would.
void FailJoystickReads(int joystick, int count);
// Unplugs the joystick: reads fail, acquisition fails, enumeration skips it.
void UnplugJoystick(int joystick);

// The slot count joyGetNumDevs reports.
void SetJoystickSlots(UINT slots);

// Makes the next CoCreateInstance of the input object fail with `create` (S_OK: succeed), or
// its Initialize fail with `initialize`, until ResetInput.
void FailDirectInput(HRESULT create, HRESULT initialize);

}  // namespace platform::testing
