// The game's buttons: ten words refreshed once a frame from the keyboard (the window system's
// key state) and joystick 0, with one mapping for menus and one for each in-game control layout.
// Everything that reacts to input reads only ButtonState, so a replay can drive the game by
// rewriting these words.
#pragma once

#include <cstdint>

#include "game/data/buttons.h"

extern uint32_t ButtonState[kButtonCount];

// Each refreshes the engine's input, reads joystick 0 and moves its words. The stick thresholds
// of each function come from ConfigData at that function's first call and stay for the run.
void UpdateMenuInput();     // words 0, 1, 6-9
void UpdateLayoutAInput();  // words 0, 1, 4-9 (control type 1)
void UpdateLayoutBInput();  // all ten words (control type 0)

// Returns the words and the thresholds to their state at program start. The program never
// calls it; tests do between cases.
void ResetInputMapping();
