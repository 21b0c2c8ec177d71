// Stage 5 of a story game on the demo data, played by the boss bot with hits off: the mid-boss
// at record 79, the rest of the timeline, the boss with its last form and the result. The
// timeline up to record 79 and after it is passed over, so that the fights alone take the time.
// The pictures swapped in are the named entries, and every picture the stage made is gone
// once it has finished.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/graphics/font.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/run_state.h"
#include "game/harness/picture_pixels.h"
#include "game/stage/stage_pictures.h"
#include "boss_bot_run.h"

namespace {

using namespace boss_runs;

class StageFiveBotTest : public BossBotTest {
 protected:
  // Up to record 79 at the stage's start, and from where the mid-boss left it to the end.
  void PassOver(bool loaded) override {
    if (loaded) TimelineIndex = 79;
    if (StagePhase == kPhaseSecondTimeline && resumedAt_ < 0) {
      resumedAt_ = TimelineIndex;
      TimelineIndex = TemplateUsedCount;
    }
  }

  static uint32_t LivePictures() {
    return VornTexture::List().GetCount() + VornSurface::List().GetCount() +
           VornFont::List().GetCount();
  }

  int resumedAt_ = -1;
};

TEST_F(StageFiveBotTest, MidBossTimelineBossAndResultWithThePicturesSwappedAndReleased) {
  FreshProgram();
  EnterStage(5);
  RunState.stageChain = 1;
  RunState.hitDetection = 0;
  RunState.altBackgrounds = 1;
  const uint32_t live = LivePictures();

  bool lastFormLook = false, cutInSheet = false, restored = false;
  int8_t seenPhase = 0;
  CutInWatch cutIns;
  const StageRun run = PlayStage(nullptr, [&] {
    // The last form's look as cut-in 5 starts, cut-in 11's sheet as it starts, the stage's own
    // background back as the closing conversation opens.
    if (cutIns.Started()) {
      const int n = StageEventsProbe::RunningCutIn();
      if (n == 5)
        lastFormLook = ShowsEntry(StagePictures.background, "stg3.dat", "bgp_05c") &&
                       ShowsEntry(StagePictures.enemy, "stg3.dat", "enemy05b");
      if (n == 11) cutInSheet = ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_11");
    }
    if (StagePhase == kPhaseDialogueAfter && seenPhase != kPhaseDialogueAfter)
      restored = ShowsEntry(StagePictures.background, "stg3.dat", "bgp_05d");
    seenPhase = StagePhase;
  });
  std::printf("stage 5: %d frames\n", run.frames);

  EXPECT_EQ(run.phases, (std::vector<int>{1, 5, 9, 4, 2, 8, 21, 8, 23, 8, 22, 11, 10}));
  EXPECT_EQ(run.blocks, (std::set<int>{12, 13, 14}));
  EXPECT_EQ(run.cutIns, (std::set<int>{5, 11}));
  EXPECT_EQ(resumedAt_, 79) << "the timeline went on from record 79";
  EXPECT_LE(run.hpAtDefeat, 0) << "the bar emptied by damage";
  EXPECT_TRUE(lastFormLook) << "\"bgp_05c\" and \"enemy05b\" with the last form";
  EXPECT_TRUE(cutInSheet) << "\"cutin_11\" for cut-in 11";
  EXPECT_TRUE(restored) << "\"bgp_05d\" back after the defeat";
  ASSERT_EQ(ScreenState, kScreenGame) << "the run goes on";
  ASSERT_EQ(RunState.stage, 6);
  EXPECT_EQ(LivePictures(), live) << "the finished stage left no picture behind";
}

}  // namespace
