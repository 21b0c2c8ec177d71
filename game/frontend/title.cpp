// The title menu: start leads to formation select.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateTitle() { RunPlaceholderScreen("UpdateTitle", kScreenFormSelect); }
