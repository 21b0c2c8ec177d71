// The unlock shop.
#include "game/core/main.h"
#include "game/frontend/screen_placeholder.h"
#include "game/frontend/screens.h"

void UpdateUnlockShop() { RunPlaceholderScreen("UpdateUnlockShop", kScreenTitle); }
