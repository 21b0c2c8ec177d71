/*
 * Provides storage for the run-wide state, zero or null at start.
 */
#include "game/core/run_state.h"

uint32_t ScreenState = 0;
uint8_t ScreenInitPending = 0;
RunStateData RunState = {};
HWND GameWindowHandle = nullptr;
char GameDirectory[256] = {};
