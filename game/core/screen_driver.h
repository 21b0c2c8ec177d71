// The contract every screen driver keeps. The main loop calls a driver once a frame while
// ScreenState holds its number; in that frame the driver
//   1. loads its screen first when ScreenInitPending is 1, then clears the flag;
//   2. runs and draws its own scene (nothing of another screen's);
//   3. when it is done, runs its release step: frees what it loaded and names the next screen
//      through LeaveScreen;
//   4. ends with UpdateBgm, last of all.
#pragma once

#include <cstdint>

// The step that ends a screen: the next frame runs `nextState`'s driver, which loads first.
void LeaveScreen(uint32_t nextState);
