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

  // Pads: for each of the first N joystick records a 12-bit word of logical buttons (bit 0 up,
  // 1 down, 2 left, 3 right, 4-11 buttons 1-8) fed by the stick, assigned joystick buttons and,
  // when enabled, assigned keys, with edge, hold and auto-repeat words. Nothing happens until
  // ConfigurePads gives a count (at most 16). Pad, bit, word and button numbers out of range
  // are ignored (IsPad reads 0).
  static constexpr uint32_t kPadBits = 12;
  static constexpr uint32_t kPadWordTrigger = 0, kPadWordRelease = 1, kPadWordHold = 2,
                            kPadWordRepeat = 3, kPadWordCurrent = 4, kPadWordPrevious = 5;
  static constexpr int32_t kCursorNone = 13;
  static constexpr uint32_t kMaxRecordPages = 256;

  // The repeat word pulses on the second frame of a press, then every `interval` frames once
  // the counter has passed `delay`; an interval of 0 gives no pulse after the first.
  static void ConfigurePads(uint32_t count, int32_t keyboard, int32_t delay, int32_t interval);
  // Refresh, then every pad.
  static void RefreshPad();
  static void SetPadButton(uint32_t pad, uint32_t bit, uint32_t button);
  static void SetPadKey(uint32_t pad, uint32_t bit, uint32_t key);
  // Bits cleared from trigger, release, hold and repeat (not from current and previous).
  static void SetPadMask(uint32_t pad, uint32_t mask);
  static void SetPadState(uint32_t pad, uint32_t word, uint32_t value);
  static uint32_t IsPad(uint32_t pad, uint32_t word, uint32_t bit);

  // Menu cursors driven by the repeat word. Up (left) is looked at first and hides down
  // (right). Results: 0 up, 1 down, 2 left, 3 right, kCursorNone when the index did not move.
  static int32_t CursorWrapVertical(uint32_t pad, int32_t* index, int32_t count);
  static int32_t CursorClampVertical(uint32_t pad, int32_t* index, int32_t count);
  static int32_t CursorClampHorizontal(uint32_t pad, int32_t* index, int32_t count);
  static int32_t CursorWrapHorizontal(uint32_t pad, int32_t* index, int32_t count);

  // Recordings of a pad's four result words, a page of `frames` frames each. All pages of a
  // pad share one frame position; it advances once a frame while any page records or plays.
  // Pages at or above the page count are ignored.
  static void InitializeRecord(uint32_t pad, uint32_t pages, uint32_t frames);
  static void StartRecord(uint32_t pad, uint32_t page, int32_t rewind);
  static void StopRecord(uint32_t pad, uint32_t page);
  static void StartPlay(uint32_t pad, uint32_t page, int32_t rewind);
  static void StopPlay(uint32_t pad, uint32_t page);
  // "PAD" files, relative to the program's folder. Saving writes the file whole. Loading
  // takes a file only when its header is sound (magic, 1-256 pages, sizes that add up to the
  // file's length); otherwise the recording stays as it was. 1 done, 0 not.
  static uint32_t SaveRecord(uint32_t pad, const char* path);
  static uint32_t LoadRecord(uint32_t pad, const char* path);

  // Window-procedure hooks: wheel movement (signed, 120 a notch) and double clicks.
  static void AddMouseWheel(int16_t delta);
  static void SetLeftDoubleClick();
  static void SetRightDoubleClick();
  static void SetCenterDoubleClick();
};
