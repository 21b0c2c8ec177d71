// The start-settings screen.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateStartSettings() { RunPlaceholderScreen("UpdateStartSettings", kScreenGame); }
