// The ranking view.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateRankingView() { RunPlaceholderScreen("UpdateRankingView", kScreenTitle); }
