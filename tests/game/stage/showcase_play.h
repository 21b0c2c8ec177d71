// What the whole-stage runs of the demo data share: which stages have their boss fights and so
// run to FinishStage, where a stage without its fight stops, and the stage fixture with the
// draws unrecorded and the rasterizing off (tens of thousands of frames).
#pragma once

#include "game/data/enemy_template.h"
#include "game/harness/emit_log.h"
#include "game/harness/stage_fixture.h"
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

class Fixture : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    platform::testing::RecordDraws(false);
    platform::testing::SkipRasterizing(true);
  }
  void TearDown() override {
    emit_log::Stop();
    platform::testing::SkipRasterizing(false);
    StageFixture::TearDown();
  }
};

}  // namespace showcase_play
