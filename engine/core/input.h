// VornInput: keyboard, joysticks and mouse. A set of static functions over one block of module
// storage: the keyboard and up to 16 joysticks through DirectInput, the mouse through the window
// system. Refresh once a frame; everything runs on the main thread.
#pragma once

#include <cstdint>

#include "platform/dinput8.h"
#include "platform/win32_types.h"

// A joystick as the engine's data format lays it out (136 bytes). After a refresh X and Y are
// centred on 0 with full deflection at +-65535, each hat is -1 (centred) or whole degrees, and
// buttons 0-7 read 0 or 1 while buttons 8-15 keep the device's byte (0x80 pressed).
struct VornJoystickState {
  int32_t x;
  int32_t y;
  int32_t z;
  int32_t rx;
  int32_t ry;
  int32_t rz;
  int32_t velocity[6];      // of X, Y, Z, Rx, Ry, Rz
  int32_t acceleration[6];  // of the same
  int32_t force[6];         // of the same
  int32_t slider[2];
  uint32_t pov[4];
  uint8_t buttons[16];
};
static_assert(sizeof(VornJoystickState) == 136, "the joystick data format is 136 bytes");

// The mouse: cursor in client coordinates of the main window, the running sum of wheel deltas,
// the three buttons (0/1) and their double clicks (1 for the one refresh after the click).
struct VornMouseState {
  int32_t x;
  int32_t y;
  int32_t wheel;
  int32_t left;
  int32_t right;
  int32_t middle;
  int32_t leftDoubleClick;
  int32_t rightDoubleClick;
  int32_t middleDoubleClick;
};

class VornInput {
 public:
  static constexpr uint32_t kMaxJoysticks = 16;
  static constexpr uint32_t kKeyboardBufferSize = 32;

  // Module start (option bit 0x02, after the main window exists) and stop. Initialize clears
  // the module storage and returns 0 when the DirectInput object cannot be made or initialised;
  // keyboard and joystick set-up failures only disable that device.
  static int32_t Initialize(HINSTANCE instance);
  static void Finalize();
  static void InitializeKeyboard();
  static void InitializeJoystick();
  // Calibrates the X and Y axes of the joystick record given as ref.
  static BOOL CALLBACK EnumAxisCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID ref);

  // Once a frame: joysticks, keyboard state, keyboard event buffer, mouse.
  static void Refresh();
  static void RefreshJoystick();
  static void RefreshKeyboard();
  static void ReadKeyboardBuffer();
  static void ClearKeyboardBuffer();
  static void RefreshMouse();

  // Copies the record's state (zeros past the last record) and returns 1 when it has a device.
  static uint32_t GetJoystickData(uint32_t index, VornJoystickState* out);
  // 1 while the key (DIK code) is down.
  static uint32_t IsKeyDown(uint32_t key);
  // Next buffered event: returns 0 at the end of the buffer; a key press stores its key code in
  // *key; returns whether *key is non-zero (a release leaves it as it was, so clear it first).
  static uint32_t GetKeyboardEvent(uint32_t* key);
  static void GetMouseData(VornMouseState* out);

  // Window-procedure hooks: wheel movement (signed, 120 a notch) and double clicks.
  static void AddMouseWheel(int16_t delta);
  static void SetLeftDoubleClick();
  static void SetRightDoubleClick();
  static void SetCenterDoubleClick();
};
