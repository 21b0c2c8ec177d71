// Formation select: confirmed, the story game opens with the movie and practice starts the stage.
// Its first item is the first saved formation with the saved control type; nothing is saved.
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/data/replay_record.h"
#include "game/data/system_data.h"
#include "game/frontend/screens.h"

namespace {

constexpr uint8_t kEmptyFormation = 23;

void StartRun() {
  RunStateData& run = RunState;
  run.lives = 5;
  run.options = 6;
  run.credits = run.gameMode == 1 ? 0 : 3;
  run.extendCount = 1;
  run.continuesUsed = 0;
  run.score = 0;
  run.maxChain = 0;
  run.points = 0;
  run.rankingHighlight = 20;
  run.controlType = SystemData.controlType;
  bool empty = false;
  for (int i = 0; i < 3; ++i) {
    run.formation[i] = SystemData.savedFormations[0][i];
    empty = empty || run.formation[i] == kEmptyFormation;
  }
  if (empty)
    for (uint8_t& part : run.formation) part = kEmptyFormation;
  ResetReplayRecord();
}

}  // namespace

void UpdateFormSelect() {
  RunPlaceholderScreen("UpdateFormSelect",
                       RunState.gameMode == 0 ? kScreenOpeningMovie : kScreenGame, StartRun);
}
