#include "game/stage/game.h"

#include "game/core/run_state.h"
#include "game/core/screen_driver.h"

// Until stage play is built, a finished stage goes to the result screen.
void UpdateGame() { RunPlaceholderScreen("UpdateGame", kScreenResult); }
