// The passes a stage frame calls, as one table of pointers: UpdateGame and DrawGame call every
// pass through it, so a test can put recorders in its place and see which passes run in which
// order.
#pragma once

#include <cstdint>

using StagePass = void (*)();

struct StagePassTable {
  // Update passes, by the phases they run in.
  StagePass tickStageBanner;
  StagePass moveEnemies;
  StagePass runEnemyScripts;
  StagePass runStageTimeline;
  StagePass updatePlayerPass;
  StagePass updatePlayerShots;
  StagePass updateEnemyBullets;
  StagePass updateOptions;
  StagePass updateEffects;
  StagePass updateItems;
  StagePass updateScorePopups;
  StagePass requestStageEnd;
  StagePass collideEnemies;
  StagePass updateStageResult;
  StagePass updateDialogue;
  StagePass updateNotices;
  StagePass updateContinuePanel;
  StagePass updateCutIn;
  // The event sequencers of the story game and of practice.
  StagePass runStageEventsA;
  StagePass runStageEventsB;
  // Draw passes, in DrawGame's order.
  StagePass drawEffectsBelow;
  StagePass drawScorePopups;
  StagePass drawEnemiesPass3;
  StagePass drawNotices;
  StagePass drawItems;
  StagePass drawEnemies;
  StagePass drawPlayer;
  StagePass drawNoticesTop;
  StagePass drawEffects;
  StagePass drawPlayerShots;
  StagePass drawEnemyBullets;
  StagePass drawEnemiesPass2;
  StagePass drawGauges;
  StagePass drawScore;
  StagePass drawCutIn;
  StagePass drawDialogueWindow;
  StagePass drawStageResult;
  StagePass drawPausePanel;
  StagePass drawContinuePanel;
  StagePass drawFade;
};

// The game's own passes.
extern const StagePassTable kStagePasses;
// The table the stage frame calls through; kStagePasses unless a test swapped it.
extern StagePassTable StagePasses;

// The update passes of `phase`, in their order (none for a phase without passes).
void RunPhasePasses(int8_t phase);
