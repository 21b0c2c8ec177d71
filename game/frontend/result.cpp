// Result and name entry.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateResult() { RunPlaceholderScreen("UpdateResult", kScreenRankingView); }
