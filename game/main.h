// The top of the game: its configuration for the engine, its main loop and screen-state
// machine, and the keys that work on every screen.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

// Called by the engine before its window exists: the game's settings.
void ConfigureApplication();
// Called by the engine once it is up; runs the game until the engine reports the end.
int GameMain(int argc, char** argv);
// WM_KEYDOWN handler: Escape quits, Space saves a screenshot.
uint32_t OnHotKey(uint32_t wParam, uint32_t lParam);
// One frame of the driver of `state`; false when no driver belongs to it.
bool RunScreenDriver(uint32_t state);

// The program's entry after the process start: hands over to the engine.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
