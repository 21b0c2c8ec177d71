// The start-settings screen.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateStartSettings() { RunPlaceholderScreen("UpdateStartSettings", kScreenGame); }
