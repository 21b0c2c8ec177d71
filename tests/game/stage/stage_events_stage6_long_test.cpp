// Stage 6 of a story game on the demo data, played through its three fights by the boss bot
// (hits off) to each of the three endings: a clean run to the last fight and ending A, a run
// after a continue to ending B, and a run that loses three lives against the main boss to the
// bad ending. The timeline is passed over, and the fixture keeps each part of a fight short by
// lowering the gauge to a little above the next threshold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/harness/picture_pixels.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "boss_bot_run.h"
#include "stage_events_probe.h"

namespace {

enum class Way { kEndingA, kEndingB, kBadEnding };

struct Stage6Run {
  std::vector<int> phases;  // each phase as it was entered, cut-ins left out
  std::set<int> blocks;     // conversations loaded
  std::set<int> cutIns;
  bool picturesAtResult = false;  // the sheets and background the fights swapped in
  int16_t slowestLastFightScroll = 99;
  int16_t fastestLastFightScroll = 0;
  int frames = 0;
};

uint32_t LiveObjects() {
  return VornTexture::List().GetCount() + VornSurface::List().GetCount() +
         VornFont::List().GetCount();
}

class Stage6BotTest : public boss_runs::BossBotTest {
 protected:
  // The gauge at most this far above the threshold the fight waits for next.
  static void ShortenFight() {
    constexpr int32_t kMargin = 400;
    int32_t next = 0;
    if (StagePhase == kPhaseMidBoss && Enemies[0].template_ == 450) next = 12000;
    if (StagePhase == kPhaseBoss && Enemies[0].template_ == 479) next = 9000;
    if (StagePhase == kPhaseBoss && Enemies[0].template_ == 471) next = 2000;
    // The second boss keeps its gauge until its conversation; the last fight keeps its whole
    // gauge: its field speeds up as the gauge falls.
    if (Enemies[0].template_ == 426 || Enemies[0].template_ == 460) return;
    if (BossGauge.hp > next + kMargin) BossGauge.hp = next + kMargin;
  }

  bool PicturesAtResult(Way way) const {
    const char* sheet = way == Way::kEndingA ? "enemy06b" : "enemy06";
    const char* cutIn = way == Way::kEndingB ? "cutin_07" : "cutin_09";
    return ShowsEntry(StagePictures.enemy, "stg3.dat", sheet) &&
           ShowsEntry(StagePictures.background, "stg3.dat", "bgp_06") &&
           ShowsEntry(StagePictures.cutIn, "stg5.dat", cutIn);
  }

  Stage6Run Play(Way way) {
    Stage6Run run;
    RunState.hitDetection = 0;
    RunState.continuesUsed = way == Way::kEndingB ? 1 : 0;
    int8_t phase = 0;
    uint8_t talking = 0;
    int16_t cutInTimer = 0;
    bool shot = false;
    for (int f = 0; f < kFrameLimit && ScreenState == kScreenGame; ++f) {
      bot_.Drive(f);
      const bool loading = ScreenInitPending != 0;
      if (StagePhase == kPhaseLastFight && !shot && BossGauge.hp <= 2000) {
        // One picture of the last fight, drawn in full.
        platform::testing::SkipRasterizing(false);
        RunFrame();
        WritePresented("stage6_last_fight");
        platform::testing::SkipRasterizing(true);
        shot = true;
      } else {
        RunFrame();
      }
      if (loading) TimelineIndex = TemplateUsedCount;
      ++run.frames;
      if (ScreenState != kScreenGame) break;
      ShortenFight();
      if (way == Way::kBadEnding && StagePhase == kPhaseBoss && Enemies[0].template_ == 471)
        StageMissCount = 3;
      if (StagePhase == kPhaseLastFight) {
        run.slowestLastFightScroll = std::min(run.slowestLastFightScroll, ScrollSpeed);
        run.fastestLastFightScroll = std::max(run.fastestLastFightScroll, ScrollSpeed);
      }
      if (StagePhase != phase && StagePhase != kPhaseCutIn) {
        phase = StagePhase;
        if (phase == kPhaseResult) run.picturesAtResult = PicturesAtResult(way);
        if (run.phases.empty() || run.phases.back() != phase) run.phases.push_back(phase);
      }
      if (DialogueState.active && !talking) run.blocks.insert(probe_.LoadedBlock());
      // A cut-in that follows another in the next frame shows as a timer that starts again.
      if (CutIn.active && CutIn.timer > cutInTimer)
        run.cutIns.insert(StageEventsProbe::RunningCutIn());
      talking = DialogueState.active;
      cutInTimer = CutIn.active ? CutIn.timer : 0;
    }
    return run;
  }

  static constexpr int kFrameLimit = 9000;
};

TEST_F(Stage6BotTest, EachWayThroughTheMainBossReachesItsEnding) {
  struct Expect {
    Way way;
    const char* what;
    std::vector<int> phases;
    std::set<int> blocks, cutIns;
    uint32_t screen;
  } expected[] = {
      {Way::kEndingA,
       "ending A",
       {1, 5, 2, 9, 8, 21, 8, 24, 90, 11, 10},
       {15, 17},
       {10, 13},
       kScreenEndingA},
      {Way::kEndingB, "ending B", {1, 5, 2, 9, 8, 21, 8, 11, 10}, {15}, {}, kScreenEndingB},
      {Way::kBadEnding,
       "bad ending",
       {1, 5, 2, 9, 8, 21, 8, 23, 8, 11, 10},
       {15, 16},
       {7, 8, 9, 12},
       kScreenBadEnding},
  };
  for (const Expect& want : expected) {
    SCOPED_TRACE(want.what);
    ReleaseStagePictures();
    bot_.Reset();
    const uint32_t live = LiveObjects();
    EnterStage(6);
    const Stage6Run run = Play(want.way);
    std::printf("%s: %d frames\n", want.what, run.frames);
    EXPECT_EQ(run.phases, want.phases);
    EXPECT_EQ(run.blocks, want.blocks);
    EXPECT_EQ(run.cutIns, want.cutIns);
    EXPECT_TRUE(run.picturesAtResult) << "the sheets and background swapped in";
    ASSERT_EQ(ScreenState, want.screen);
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(LiveObjects(), live) << "every picture of the stage released";
    if (want.way == Way::kEndingA) {
      EXPECT_EQ(run.slowestLastFightScroll, 3);
      EXPECT_EQ(run.fastestLastFightScroll, 5);
    }
  }
}

}  // namespace
