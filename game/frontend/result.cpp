// Result and name entry.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateResult() { RunPlaceholderScreen("UpdateResult", kScreenRankingView); }
