/*
 * Closes a stage: it frees the pictures, adds the stage bonus to the ship's score, carries the
 * ship's totals into the run and the replay record, and leaves for the screen the run state calls
 * for. TallyStage has to come before NextScreen, which reads the lives the tally stored and may
 * advance the stage number the tally uses to pick its replay block.
 */
#include "game/stage/stage_finish.h"

#include <cstring>

#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/data/replay_record.h"
#include "game/data/system_data.h"
#include "game/pools/player.h"
#include "game/stage/stage_pictures.h"

namespace {

// The pause panel writes this number into RunState.stage to quit; being above 6, it also skips the
// tally.
constexpr int8_t kQuitStage = 100;

void TallyStage() {
  RunStateData& run = RunState;
  const PlayerStateData& p = PlayerState;
  const int stage = run.stage;
  const int lives = p.lives;
  run.lives = static_cast<uint8_t>(p.lives);
  run.options = static_cast<uint8_t>(p.options);
  run.score = p.score;
  // A best chain of 150 with 6 options gives 150 / 50 + 2 * 6 = 15 points.
  run.points += p.maxChain / 50 + 2u * static_cast<uint32_t>(p.options);
  // Difficulty 2, 3 lives and stage 4 add 2 * (20 + 3 + 4) = 54; with no lives left nothing is
  // added.
  if (lives > 0) run.points += 2u * static_cast<uint32_t>(10 * run.difficulty + lives + stage);
  if (p.maxChain > run.maxChain) run.maxChain = p.maxChain;
  run.lastStageMaxChain = p.maxChain;
  if (lives > 0 && stage < 6 && SystemData.highestClearedStage < stage)
    SystemData.highestClearedStage = static_cast<uint8_t>(stage);

  LiveReplayBlock.complete = ReplayFrame < kReplayRecordedFrames ? 1 : 0;
  LiveReplayBlock.maxChain = p.maxChain;
  LiveReplayBlock.endScore = run.score;
  // Only the blocks of the six stages exist in the record.
  if (stage >= 1 && stage <= 6)
    std::memcpy(&ReplayData.stages[stage - 1], &LiveReplayBlock, sizeof(ReplayStageBlock));
  ReplayData.maxChain = run.maxChain;
  ReplayData.difficulty = run.difficulty;
  ReplayData.gameMode = run.gameMode;
  ReplayData.controlType = run.controlType;
  std::memcpy(ReplayData.formation, run.formation, sizeof(ReplayData.formation));
  ReplayData.score = run.score;
}

uint32_t NextScreen() {
  RunStateData& run = RunState;
  if (run.stage == kQuitStage) return kScreenTitle;
  if (run.stageChain == 1 && run.stage < 6 && run.lives != 0) {
    ++run.stage;
    return kScreenGame;
  }
  if (run.stageChain == 2) return kScreenReplaySelect;
  if (run.stage == 6 && run.lives != 0 && run.gameMode == 0) {
    // A run that used a continue has choice 3 lowered to 2, so it gets kScreenEndingB, not
    // kScreenEndingA.
    if (run.continuesUsed > 0 && run.endingChoice == 3) run.endingChoice = 2;
    if (run.endingChoice == 1) return kScreenBadEnding;
    if (run.endingChoice == 2) return kScreenEndingB;
    return kScreenEndingA;
  }
  return kScreenResult;
}

}  // namespace

void FinishStage() {
  ReleaseStagePictures();
  PlayerState.score += PlayerState.stageBonus;
  if (RunState.stage <= 6) TallyStage();
  EndReplayStage();
  LeaveScreen(NextScreen());
}
