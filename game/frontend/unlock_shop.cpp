// The unlock shop.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateUnlockShop() { RunPlaceholderScreen("UpdateUnlockShop", kScreenTitle); }
