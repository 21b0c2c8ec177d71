// A stage's start and the release of its pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/core/fade.h"
#include "game/core/game_math.h"
#include "game/core/music.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/harness/picture_pixels.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_finish.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_start.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

namespace {

using StageStartTest = StageFixture;

// Loads each stage with both background sets and checks everything a start must set or clear.
// Stage 4 scrolls at 5 instead of 2, and stages 4 and 6 have no streaks.
TEST_F(StageStartTest, EachStageSetsItsPicturesMusicScrollAndStreaks) {
  struct Row {
    uint32_t track;
    int16_t scroll;
    uint8_t ambient;
  } rows[6] = {{2, 2, 1}, {2, 2, 1}, {4, 2, 1}, {4, 5, 0}, {6, 2, 1}, {13, 2, 0}};
  for (int stage = 1; stage <= 6; ++stage) {
    for (uint8_t alt : {0, 1}) {
      RunState.stage = static_cast<int8_t>(stage);
      RunState.altBackgrounds = alt;
      RunState.lives = 4;
      RunState.options = 3;
      RunState.score = 1000;
      // Leftovers from an earlier stage, all nonzero, so that the zero checks after the load prove
      // a reset.
      ShakeTimer = 9;
      StageFrame = 77;
      WaveAngle = 40;
      EventCountdown = 5;
      Effects[3].active = 1;
      CutInGuards[9] = 1;
      LoadStageResources();
      const Row& r = rows[stage - 1];
      EXPECT_EQ(Bgm.requested, r.track) << stage;
      EXPECT_EQ(ScrollSpeed, r.scroll) << stage;
      EXPECT_EQ(AmbientEffects, r.ambient) << stage;
      static const char* const kBackgrounds[2][6] = {
          {"bgp_01", "bgp_02", "bgp_03", "bgp_04", "bgp_05", "bgp_06b"},
          {"bgp_01d", "bgp_02d", "bgp_03d", "bgp_04d", "bgp_05d", "bgp_06bd"}};
      char side[8];
      std::snprintf(side, sizeof side, "side0%d", stage);
      // The expected pictures are loaded separately and compared by content, since the stage holds
      // surfaces of its own. These two belong to the test, which releases them below.
      VornSurface* expectBackground =
          CreateSurface("stg3.dat", kBackgrounds[alt][stage - 1], 1, nullptr);
      VornSurface* expectSide = CreateSurface("stg3.dat", side, 1, nullptr);
      EXPECT_TRUE(SamePicture(StagePictures.background, expectBackground))
          << stage << " " << int(alt);
      EXPECT_TRUE(SamePicture(StagePictures.side, expectSide)) << stage;
      expectBackground->Release();
      expectSide->Release();
      EXPECT_NE(StagePictures.cutIn, nullptr);
      EXPECT_NE(StagePictures.font, nullptr);
      EXPECT_EQ(StagePhase, kPhaseStart);
      EXPECT_EQ(StageBanner.active, 1);
      EXPECT_EQ(StageBanner.kind, stage);
      EXPECT_EQ(ShakeTimer, 0);
      EXPECT_EQ(StageFrame, 0);
      EXPECT_EQ(WaveAngle, 0);
      EXPECT_EQ(EventCountdown, 0);
      EXPECT_EQ(Effects[3].active, 0);
      EXPECT_EQ(CutInGuards[9], 0);
      EXPECT_EQ(FadeMode, 3) << "the tile wipe opens the field";
      // The start hands the run's lives and options to the ship and records the lives and starting
      // score in the live replay block.
      EXPECT_EQ(PlayerState.lives, 4);
      EXPECT_EQ(PlayerState.options, 3);
      EXPECT_EQ(LiveReplayBlock.lives, 4);
      EXPECT_EQ(LiveReplayBlock.startScore, 1000u);
      EXPECT_EQ(ReplayFrame, 0u);
      EXPECT_EQ(EnemyKindRow(1).w, 49) << "the kind table is filled";
      EXPECT_EQ(EffectCellRow(19).x, 1);
      // Every load is paired with a release before the next one replaces the pointers.
      ReleaseStagePictures();
    }
  }
  // The demo pictures of stage 1 are real: the background is the field's full height.
  RunState.stage = 1;
  RunState.altBackgrounds = 0;
  LoadStageResources();
  EXPECT_EQ(StagePictures.background->GetHeight(), 480);
  EXPECT_EQ(StagePictures.side->GetWidth(), 640);
  ReleaseStagePictures();
}

// Stage numbers with no row of their own still load the shared pictures, such as the player's, but
// leave the per-stage pointers null.
TEST_F(StageStartTest, AStageOutsideOneToSixLoadsNoStagePicturesAndKeepsItsSettings) {
  for (int stage : {0, 7, 100}) {
    RunState.stage = static_cast<int8_t>(stage);
    // Values that differ from a usual start, so a default written for an unknown stage would show.
    ScrollSpeed = 5;
    AmbientEffects = 1;
    Bgm.requested = 9;
    LoadStageResources();
    EXPECT_EQ(StagePictures.background, nullptr);
    EXPECT_EQ(StagePictures.side, nullptr);
    EXPECT_EQ(StagePictures.enemy, nullptr);
    EXPECT_EQ(StagePictures.cutIn, nullptr);
    EXPECT_NE(StagePictures.player, nullptr);
    EXPECT_EQ(ScrollSpeed, 5);
    EXPECT_EQ(AmbientEffects, 1);
    EXPECT_EQ(Bgm.requested, 9u);
    ReleaseStagePictures();
    EXPECT_EQ(StagePictures.player, nullptr) << "released and nulled";
  }
}

TEST_F(StageStartTest, PlaybackSeedsFromTheBlockAndALiveStageStoresItsSeed) {
  RunState.stage = 2;
  RunState.stageChain = 2;
  // Blocks are indexed from zero, so stage 2 reads stages[1].
  ReplayData.stages[1].seed = 4711;
  LoadStageResources();
  // The first draw after the load must equal the first draw from the seed itself, so the start may
  // not use up random numbers once it has seeded; the same holds for the live stage below.
  const int32_t played = GetRandomRange(0, 1 << 30);
  SeedRandom(4711);
  EXPECT_EQ(played, GetRandomRange(0, 1 << 30));
  ReleaseStagePictures();

  RunState.stageChain = 0;
  // Cleared first, so the seed used for the comparison has to be one this load stored.
  LiveReplayBlock.seed = 0;
  LoadStageResources();
  const int32_t live = GetRandomRange(0, 1 << 30);
  SeedRandom(LiveReplayBlock.seed);
  EXPECT_EQ(live, GetRandomRange(0, 1 << 30));
  ReleaseStagePictures();
}

// A stage entered from another one starts, as far as the state digest goes, where the same stage
// played back by a fresh program starts: a cut-in that has ended (its timer, the phase it went
// back to, parts not yet faded, its cells) is not read, and notices still flying are cleared.
TEST_F(StageStartTest, WhatTheStageBeforeLeftDoesNotEnterTheDigest) {
  // Gives six digests, one right after the load and one after each of five frames, so a leftover
  // that only shows once play begins is caught too.
  auto start = [this] {
    EnterStage(2);
    LoadStageSeeded(4242);
    std::vector<uint64_t> hashes{StageStateHash()};
    for (int f = 0; f < 5; ++f) {
      RunFrame();
      hashes.push_back(StageStateHash());
    }
    ReleaseStagePictures();
    return hashes;
  };
  // Stands for a fresh program, and its digests are the reference for every leftover below.
  ResetStageGlobals();
  const std::vector<uint64_t> fresh = start();
  const struct {
    const char* what;
    void (*leave)();
  } leftovers[] = {
      {"an ended cut-in",
       [] {
         // The cut-in is inactive but its other fields are not zero, as after one that has run and
         // ended.
         CutIn = CutInStateData{0, -1, 7};
       }},
      {"a part not faded out",
       [] {
         CutInParts[4] =
             CutInPart{1, 3, 20, 40, 200.0f, 100.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
       }},
      {"the cut-in cells filled", [] { std::memset(CutInCells, 0x21, sizeof CutInCells); }},
      {"a notice flying", [] { Notices[2] = Notice{1, 3, 40, 100.0f, 200.0f, 0.0f, -1.0f}; }},
  };
  for (const auto& l : leftovers) {
    SCOPED_TRACE(l.what);
    // Resetting before each leftover keeps the cases apart, so a mismatch belongs to the one named
    // in the trace.
    ResetStageGlobals();
    l.leave();
    EXPECT_EQ(start(), fresh);
  }
}

TEST_F(StageStartTest, SixChainedStagesLeaveNoPictureBehind) {
  // The count before the first load is the baseline to return to after every stage, so even a
  // single picture kept by one stage shows up at that stage.
  const unsigned start = platform::testing::LiveD3D8Resources();
  RunState.stage = 1;
  RunState.stageChain = 1;
  RunState.lives = 3;
  for (int stage = 1; stage <= 6; ++stage) {
    // RunState.stage is set once, before the loop; after that FinishStage moves it on, and this
    // stops the test if the chain breaks.
    ASSERT_EQ(RunState.stage, stage);
    LoadStageResources();
    // Proves that the load created resources, without which the equal count after FinishStage
    // would say nothing.
    EXPECT_GT(platform::testing::LiveD3D8Resources(), start);
    PlayerState.lives = 3;
    // Finishing the stage also releases its pictures, so no ReleaseStagePictures call is needed
    // here. After the sixth stage it leads to the ending screen instead of another stage.
    FinishStage();
    EXPECT_EQ(platform::testing::LiveD3D8Resources(), start) << "after stage " << stage;
  }
  EXPECT_EQ(ScreenState, kScreenEndingA);
}

}  // namespace
