// The title menu: start leads to formation select.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateTitle() { RunPlaceholderScreen("UpdateTitle", kScreenFormSelect); }
