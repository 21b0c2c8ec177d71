#include "game/stage/stage_events.h"

#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/stage_state.h"

namespace {

// Bullets removed, then every enemy but the boss bodies destroyed.
void ClearField() {
  ClearEnemyBullets();
  DestroyAllEnemies();
}

// The steps every stage shares: the start wait, the end of the timeline, and the way out
// after the result panel. Stage 5 leaves its timeline in its own way.
void RunOutline() {
  switch (StagePhase) {
    case kPhaseStart:
      if (StageBanner.active) return;
      StagePhase = kPhaseTimeline;
      ClearField();
      return;
    case kPhaseTimeline:
      if (RunState.stage == 5) return;
      if (PlayerState.state != kShipPlaying || TimelineIndex != TemplateUsedCount ||
          TimelineLiveCount != 0)
        return;
      ClearField();
      StageBanner.active = 1;
      StageBanner.timer = 0;
      StageBanner.kind = 1;
      StagePhase = kPhaseWarning;
      EventCountdown = kEventHold;
      return;
    case kPhaseResult:
      if (StageResultPanel.shown != 0) return;
      TimelineIndex = 0;
      StagePhase = kPhaseLeaving;
      StartFade(4, 0.02f, 120.0f, 0.0f, 400.0f, 480.0f);
      return;
    default: return;
  }
}

}  // namespace

void RunStageEventsA() { RunOutline(); }

void RunStageEventsB() {
  // In practice the sequencer stands still once the ship has no lives left.
  if (PlayerState.lives <= 0) return;
  RunOutline();
}
