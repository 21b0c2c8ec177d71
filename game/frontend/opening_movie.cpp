// The opening movie.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateOpeningMovie() { RunPlaceholderScreen("UpdateOpeningMovie", kScreenGame); }
