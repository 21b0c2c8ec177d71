// What the whole-stage runs of the demo data share: the stage fixture with the draws unrecorded
// and the rasterizing off (tens of thousands of frames).
#pragma once

#include "game/harness/emit_log.h"
#include "game/harness/stage_fixture.h"

namespace showcase_play {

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
