// The title menu: its first item starts a story game of the whole chain on the easiest
// difficulty, through formation select.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/frontend/screens.h"

namespace {

void StartStoryGame() {
  RunState.stageChain = 1;
  RunState.stage = 1;
  RunState.gameMode = 0;
  RunState.difficulty = 0;
}

}  // namespace

void UpdateTitle() { RunPlaceholderScreen("UpdateTitle", kScreenFormSelect, StartStoryGame); }
