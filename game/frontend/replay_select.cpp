// Replay select: with no replay loaded it returns to the title.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateReplaySelect() { RunPlaceholderScreen("UpdateReplaySelect", kScreenTitle); }
