// The game's buttons: ten words refreshed once a frame from the keyboard (the window system's
// key state) and joystick 0, with one mapping for menus and one for each in-game control layout.
// Everything that reacts to input reads only ButtonState, so a replay can drive the game by
// rewriting these words.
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

extern uint32_t ButtonState[kButtonCount];

// Each refreshes the engine's input, reads joystick 0 and moves its words. The stick thresholds
// of each function come from ConfigData at that function's first call and stay for the run.
void UpdateMenuInput();     // words 0, 1, 6-9
void UpdateLayoutAInput();  // words 0, 1, 4-9 (control type 1)
void UpdateLayoutBInput();  // all ten words (control type 0)

// Returns the words and the thresholds to their state at program start. The program never
// calls it; tests do between cases.
void ResetInputMapping();
