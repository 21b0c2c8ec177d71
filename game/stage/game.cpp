#include "game/stage/game.h"

#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"

// Until stage play is built, a finished stage goes to the result screen.
void UpdateGame() { RunPlaceholderScreen("UpdateGame", kScreenResult); }
