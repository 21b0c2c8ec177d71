// What the whole-stage runs of the demo data share: which stages have their boss fights and so
// run to FinishStage, and where a stage without its fight stops.
#pragma once

#include "game/data/enemy_template.h"
#include "game/pools/enemies.h"
#include "game/pools/stage_clocks.h"

namespace showcase_play {

// Stages 1 to this one run through their boss fights to FinishStage; the later ones stop where
// their timeline leaves them.
constexpr int kStagesWithFights = 4;

inline bool FightBuilt(int stage) { return stage <= kStagesWithFights; }

// Where a stage without its fight stops: the boss warning; stage 5 runs on in its timeline after
// the last record, so there the field clear of the timeline's enemies.
inline bool TimelineOver(int stage) {
  if (stage != 5) return StagePhase == kPhaseWarning;
  return TimelineIndex == TemplateUsedCount && TimelineLiveCount == 0;
}

}  // namespace showcase_play
