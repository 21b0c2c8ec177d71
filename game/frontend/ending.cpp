// The two regular endings and the bad ending; each leads to the result screen.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateEndingA() { RunPlaceholderScreen("UpdateEndingA", kScreenResult); }
void UpdateEndingB() { RunPlaceholderScreen("UpdateEndingB", kScreenResult); }
void UpdateBadEnding() { RunPlaceholderScreen("UpdateBadEnding", kScreenResult); }
