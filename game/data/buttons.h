// The game's ten button words: which word holds which button, and the four states a word steps
// through. Input writes them, replays store them, the data generator records them.
#pragma once

#include <cstdint>

// Word indices. In menus word 0 decides and word 1 cancels; menus write 0, 1 and 6-9 only.
enum : uint32_t {
  kButtonShot = 0,       // Z: shot, dialogue advance; menus: decide
  kButtonFormation = 1,  // layout A: C cycles the parts; layout B: A picks part 1; menus: cancel
  kButtonPart2 = 2,      // layout B: S
  kButtonPart3 = 3,      // layout B: D
  kButtonBomb = 4,       // X
  kButtonSlow = 5,       // Shift
  kButtonLeft = 6,
  kButtonRight = 7,
  kButtonUp = 8,
  kButtonDown = 9,
  kButtonCount = 10,
  kButtonDecide = kButtonShot,
  kButtonCancel = kButtonFormation,
};

// Word states.
enum : uint32_t {
  kInputOff = 0,       // up
  kInputHeld = 1,      // down on this frame and the last
  kInputPressed = 2,   // went down this frame
  kInputReleased = 3,  // went up this frame
};

// The state of a word after a frame in which its button is (`down`) or is not down.
constexpr uint32_t StepButtonState(uint32_t current, bool down) {
  const bool wasDown = current == kInputHeld || current == kInputPressed;
  if (down) return wasDown ? kInputHeld : kInputPressed;
  return wasDown ? kInputReleased : kInputOff;
}
