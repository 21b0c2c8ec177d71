// The opening movie.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateOpeningMovie() { RunPlaceholderScreen("UpdateOpeningMovie", kScreenGame); }
