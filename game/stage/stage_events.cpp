#include "game/stage/stage_events.h"

#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/pools/enemies.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/stage_event_steps.h"
#include "game/stage/stage_events_tables.h"
#include "game/stage/stage_state.h"

namespace {

// The steps every stage shares: the start wait, the end of the timeline, the closing
// conversation and the way out after the result panel. Stage 5 leaves its timeline in its own
// way.
void RunOutline(EventVariant variant) {
  switch (StagePhase) {
    case kPhaseStart:
      if (StageBanner.active) return;
      StagePhase = kPhaseTimeline;
      ClearField();
      return;
    case kPhaseTimeline:
      if (RunState.stage == 5) {
        RunStage5TimelineWait();
        return;
      }
      if (PlayerState.state != kShipPlaying || TimelineIndex != TemplateUsedCount ||
          TimelineLiveCount != 0)
        return;
      StartBossWarning();
      return;
    case kPhaseDialogueAfter:
      if (variant == EventVariant::kStory && DialogueEndedIn(kPhaseDialogueAfter))
        OpenStageResult();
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

void RunStageEvents(EventVariant variant) {
  RunOutline(variant);
  RunBossRows(RunState.stage, variant);
}

}  // namespace

void RunStageEventsA() { RunStageEvents(EventVariant::kStory); }

void RunStageEventsB() {
  // In practice the sequencer stands still once the ship has no lives left.
  if (PlayerState.lives <= 0) return;
  RunStageEvents(EventVariant::kPractice);
}
