// Formation select: confirmed, the story game opens with the movie and practice starts the stage.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

void UpdateFormSelect() { RunPlaceholderScreen("UpdateFormSelect", RunState.gameMode == 0 ? kScreenOpeningMovie : kScreenGame); }
