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

void RunPlaceholderScreen(const char* driver, uint32_t nextState) {
  const std::string name(driver);
  VornTrace::Hit(driver);
  if (ScreenInitPending == 1) {
    VornTrace::Hit((name + ".load").c_str());
    ScreenInitPending = 0;
  }
  if (g_leave) {
    g_leave = false;
    VornTrace::Hit((name + ".release").c_str());
    LeaveScreen(nextState);
  }
  UpdateBgm();
}
