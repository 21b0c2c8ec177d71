/*
 * Changes screens by setting the load flag together with the new state.
 */
#include "game/core/screen_driver.h"

#include "game/core/run_state.h"

void LeaveScreen(uint32_t nextState) {
  ScreenInitPending = 1;
  ScreenState = nextState;
}
