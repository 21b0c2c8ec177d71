#include "game/core/screen_driver.h"

#include <string>

#include "engine/core/app_trace.h"
#include "game/core/music.h"
#include "game/core/run_state.h"

namespace {
bool g_leave = false;
}

void LeaveScreen(uint32_t nextState) {
  ScreenInitPending = 1;
  ScreenState = nextState;
}

void RequestScreenLeave() { g_leave = true; }

void RunPlaceholderScreen(const char* driver, uint32_t nextState, void (*release)()) {
  const std::string name(driver);
  VornTrace::Hit(driver);
  bool leave = g_leave;
  if (ScreenInitPending == 1) {
    VornTrace::Hit((name + ".load").c_str());
    ScreenInitPending = 0;
    // Until the screen is built, its first item is taken at once.
    leave = true;
  }
  if (leave) {
    g_leave = false;
    VornTrace::Hit((name + ".release").c_str());
    if (release) release();
    LeaveScreen(nextState);
  }
  UpdateBgm();
}
