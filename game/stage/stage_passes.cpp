/*
 * Decides which update passes run in each phase of a stage and in what order, calling them through
 * the StagePasses table. RunPhasePasses picks the sequence by phase; the timeline, fight, leaving
 * and result phases share RunPlayTail for the part from the player's shots to the notices. The
 * continue panel and the cut-in run alone, so the rest of the stage stands still behind them.
 */
#include "game/stage/stage_passes.h"

#include "game/core/fade.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/bullet_pass.h"
#include "game/stage/collisions.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/dialogue.h"
#include "game/stage/effect_passes.h"
#include "game/stage/enemy_draw.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/field_draw.h"
#include "game/stage/hud_draw.h"
#include "game/stage/item_passes.h"
#include "game/stage/player_pass.h"
#include "game/stage/shot_passes.h"
#include "game/stage/stage_events.h"
#include "game/stage/stage_panels.h"

// Filled by position, so the order must match the fields of StagePassTable. All entries have the
// same type, and the compiler accepts two swapped ones without a word.
const StagePassTable kStagePasses = {
    TickStageBanner,    MoveEnemies,         RunEnemyScripts,  RunStageTimeline,  UpdatePlayerPass,
    UpdatePlayerShots,  UpdateEnemyBullets,  UpdateOptions,    UpdateEffects,     UpdateItems,
    UpdateScorePopups,  RequestStageEnd,     CollideEnemies,   UpdateStageResult, UpdateDialogue,
    UpdateNotices,      UpdateContinuePanel, UpdateCutIn,      RunStageEventsA,   RunStageEventsB,
    DrawEffectsBelow,   DrawScorePopups,     DrawEnemiesPass3, DrawNotices,       DrawItems,
    DrawEnemies,        DrawPlayer,          DrawNoticesTop,   DrawEffects,       DrawPlayerShots,
    DrawEnemyBullets,   DrawEnemiesPass2,    DrawGauges,       DrawScore,         DrawCutIn,
    DrawDialogueWindow, DrawStageResult,     DrawPausePanel,   DrawContinuePanel, DrawFade,
};

// A writable copy. It is defined below kStagePasses because objects in one file are initialised
// from top to bottom.
StagePassTable StagePasses = kStagePasses;

namespace {

// The passes every fighting phase ends with, from the player's shots on; `beforeCollide` and
// `afterCollide` (when given) are the phase's own steps around the collisions.
void RunPlayTail(StagePass beforeCollide, StagePass afterCollide) {
  const StagePassTable& t = StagePasses;
  t.updatePlayerShots();
  t.updateEnemyBullets();
  t.updateOptions();
  t.updateEffects();
  t.updateItems();
  t.updateScorePopups();
  if (beforeCollide) beforeCollide();
  // Collisions come after the shots, bullets, options and items, so they work on what those passes
  // left this frame.
  t.collideEnemies();
  if (afterCollide) afterCollide();
  t.updateNotices();
}

}  // namespace

void RunPhasePasses(int8_t phase) {
  const StagePassTable& t = StagePasses;
  switch (phase) {
    case 1:
    case 2:
    case 3:
      // Enemies, their scripts and their bullets get no pass in these phases, though the player
      // already does.
      t.tickStageBanner();
      t.updatePlayerPass();
      t.updatePlayerShots();
      t.updateOptions();
      t.updateEffects();
      t.updateItems();
      t.updateScorePopups();
      t.collideEnemies();
      t.updateNotices();
      break;
    case kPhaseSecondTimeline:
    case kPhaseTimeline:
      t.moveEnemies();
      t.runEnemyScripts();
      // Runs after the move and script passes, so what the timeline changes reaches those two on
      // the next frame.
      t.runStageTimeline();
      t.updatePlayerPass();
      RunPlayTail(nullptr, nullptr);
      break;
    case kPhaseBoss:
    case kPhaseMidBoss:
    case kPhaseLastFight:
    case kPhaseLeaving:
      t.moveEnemies();
      t.runEnemyScripts();
      t.updatePlayerPass();
      // While leaving, the request is tried every frame but only takes hold once FadeMode is 0, so
      // the phase lasts as long as the fade.
      RunPlayTail(phase == kPhaseLeaving ? t.requestStageEnd : nullptr, nullptr);
      break;
    case kPhaseResult:
      t.moveEnemies();
      // The enemy scripts are left out here, while the enemies still move.
      t.updatePlayerPass();
      RunPlayTail(nullptr, t.updateStageResult);
      break;
    case kPhaseContinue: t.updateContinuePanel(); break;
    case kPhaseCutIn: t.updateCutIn(); break;
    case kPhaseDialogueBefore:
    case kPhaseDialogueAfter:
    case kPhaseDialogueBetween:
    case kPhaseDialogueFinal:
      // In a conversation the player, enemy and enemy-bullet passes pause, while shots, effects
      // and items carry on.
      t.updatePlayerShots();
      t.updateOptions();
      t.updateEffects();
      t.updateItems();
      t.updateScorePopups();
      t.updateDialogue();
      t.collideEnemies();
      t.updateNotices();
      break;
    default: break;
  }
}
