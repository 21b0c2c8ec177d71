// Replay select: with no replay loaded it returns to the title.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateReplaySelect() { RunPlaceholderScreen("UpdateReplaySelect", kScreenTitle); }
