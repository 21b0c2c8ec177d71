// Whole stages played by the boss bot in the stage fixture: no draws recorded and none
// rasterized (a test turns rasterizing on for a picture it wants), the demo conversations read
// for the probe.
#pragma once

#include "game/harness/boss_bot.h"
#include "game/harness/stage_fixture.h"
#include "stage_events_probe.h"

class BossRunFixture : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    platform::testing::RecordDraws(false);
    platform::testing::SkipRasterizing(true);
    ASSERT_TRUE(probe_.ReadConversations());
  }
  void TearDown() override {
    platform::testing::SkipRasterizing(false);
    StageFixture::TearDown();
  }

  StageEventsProbe probe_;
  BossBot bot_{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
};
