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
  vorn_trace::Hit(driver);
  bool leave = g_leave;
  if (ScreenInitPending == 1) {
    vorn_trace::Hit((name + ".load").c_str());
    ScreenInitPending = 0;
    // Until the screen is built, its first item is taken at once.
    leave = true;
  }
  if (leave) {
    g_leave = false;
    vorn_trace::Hit((name + ".release").c_str());
    if (release) release();
    LeaveScreen(nextState);
  }
  UpdateBgm();
}
