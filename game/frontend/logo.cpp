// The logo screen.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateLogo() { RunPlaceholderScreen("UpdateLogo", kScreenTitle); }
