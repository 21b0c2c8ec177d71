// The ranking view.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateRankingView() { RunPlaceholderScreen("UpdateRankingView", kScreenTitle); }
