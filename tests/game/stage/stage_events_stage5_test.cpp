// Stage 5's rows, one frame of the sequencer at a time on stand-in templates: the mid-boss that
// stops the timeline at record 79, the timeline going on after it, and the boss whose last form
// swaps the background and the enemy sheet and shows two cut-ins in a row.
#include <gtest/gtest.h>

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/data/enemy_template.h"
#include "game/harness/picture_pixels.h"
#include "game/harness/showcase_survey.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/stage_event_steps.h"
#include "game/stage/stage_pictures.h"
#include "stage_events_rows.h"

namespace {

using namespace boss_rows;

class StageFiveTest : public BossRowsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BossRowsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(Begin(5));
    timelineRecords_ = TemplateUsedCount;
  }
  void TearDown() override {
    TemplateUsedCount = timelineRecords_;
    BossRowsTest::TearDown();
  }

  // A frame of the timeline phases: the ship in play, `live` timeline enemies on the field.
  void TimelineFrame(int8_t phase, int16_t index, int16_t live, bool practice = false) {
    // Prepare does not touch the ship's state, the timeline index or the live count, so the lines
    // below must set them. Otherwise a frame would run on what the previous one left.
    Prepare(Row{"", phase, {}});
    PlayerState.state = kShipPlaying;
    TimelineIndex = index;
    TimelineLiveCount = live;
    practice ? RunStageEventsB() : RunStageEventsA();
  }

  // Tells a plain clear from a cancel: both remove the bullet Prepare puts in slot 3, but a cancel
  // leaves an item at its place.
  static bool BulletCleared() { return EnemyBullets[3].active == 0 && !ItemAt(kBulletX, kBulletY); }

  int16_t timelineRecords_ = 0;
};

// Walks the middle of the stage in order: what holds the mid-boss back, its entrance, its health
// rows, the timeline resuming at the same record, and the warning once that timeline is over.
TEST_F(StageFiveTest, MidBossComesAtRecord79OnAClearFieldAndTheTimelineGoesOnAfterIt) {
  // Index 80 is used below as a place where the timeline still runs. With exactly 80 records it
  // would already be the end, and the warning would come too early.
  ASSERT_GT(TemplateUsedCount, 80) << "the demo stage holds more than 80 records";
  struct Wait {
    const char* what;
    int16_t index, live;
    uint8_t shipState;
  } waits[] = {
      {"record 78, field clear", 78, 0, kShipPlaying},
      {"record 79, one enemy left", 79, 1, kShipPlaying},
      {"record 79, ship out of lives", 79, 0, kShipOutOfLives},
      {"timeline over, field clear", TemplateUsedCount, 0, kShipPlaying},
  };
  // The first three cases each break one condition: the index, the clear field or the ship in
  // play. The fourth has passed record 79, and reaching the end does not bring the mid-boss in a
  // timeline this long.
  for (const Wait& w : waits) {
    SCOPED_TRACE(w.what);
    Prepare(Row{"", kPhaseTimeline, {}});
    PlayerState.state = w.shipState;
    TimelineIndex = w.index;
    TimelineLiveCount = w.live;
    RunStageEventsA();
    EXPECT_EQ(StagePhase, kPhaseTimeline);
    EXPECT_EQ(Enemies[0].active, 0);
    EXPECT_EQ(StageBanner.active, 0) << "no warning in the middle of the stage";
  }

  TimelineFrame(kPhaseTimeline, 79, 0);
  EXPECT_EQ(StagePhase, kPhaseMidBoss);
  EXPECT_TRUE(BulletCleared()) << "cleared, not cancelled";
  EXPECT_EQ(BossGauge.hp, 6000);
  EXPECT_EQ(BossGauge.maxHp, 6000);
  EXPECT_EQ(BossGauge.shownHp, 0);
  EXPECT_EQ(BossGauge.bossId, 4);
  EXPECT_EQ(EventCountdown, 300);
  EXPECT_EQ(Enemies[0].active, 1);
  EXPECT_EQ(Enemies[0].template_, 380);
  EXPECT_EQ(Enemies[0].x, 320.0f);
  EXPECT_EQ(Enemies[0].y, 100.0f);
  // The index stays on 79, so that record has not been used up and is the first to come after the
  // fight.
  EXPECT_EQ(TimelineIndex, 79);

  // The rows are driven by the gauge, not by the body's own health, which stays at 30,000. The
  // limit is inclusive: 1,501 changes nothing and 1,500 brings form 381. At -300 the first form
  // passes through 381 and is removed in the same frame, and the countdown of 200 is what the
  // first change left.
  CheckAll({
      {"1,501: no change", kPhaseMidBoss, {{0, 380, 3}}, 1501, 0, false, kPhaseMidBoss},
      {.what = "1,500: the second form, items where it stands",
       .phase = kPhaseMidBoss,
       .forms = {{0, 380, 3}},
       .hp = 1500,
       .phaseAfter = kPhaseMidBoss,
       .want = {{0, 381, 0, 30000, 1}},
       .countdown = 200,
       .dropsAt = {0},
       .bulletsToItems = true},
      {.what = "0: slot 0 taken away, no bonus, the timeline goes on",
       .phase = kPhaseMidBoss,
       .forms = {{0, 381, 2}},
       .hp = 0,
       .phaseAfter = kPhaseSecondTimeline,
       .want = {{0, 0, 0, 0, 0}},
       .dropsAt = {0},
       .bulletsToItems = true},
      {.what = "one big hit on the first form: both rows in one frame",
       .phase = kPhaseMidBoss,
       .forms = {{0, 380, 3}},
       .hp = -300,
       .phaseAfter = kPhaseSecondTimeline,
       .want = {{0, 0, 0, 0, 0}},
       .countdown = 200,
       .dropsAt = {0},
       .bulletsToItems = true},
  });

  // The timeline resumes at record 79 in phase 4.
  Prepare(Row{"", kPhaseSecondTimeline, {}});
  TimelineIndex = 79;
  TimelineLiveCount = 0;
  TimelineWait = 0;
  EnemyTemplates[79] = EnemyTemplates[kTimelineTemplates];
  // A delay above 10,000 waits for a clear field, which the live count of 0 provides. The 2 on top
  // is short enough for the three calls below to get past the record.
  EnemyTemplates[79].delay = 10000 + 2;
  RunStageTimeline();
  RunStageTimeline();
  RunStageTimeline();
  EXPECT_EQ(TimelineIndex, 80);

  // Phase 4 waits for the end of the timeline and a clear field, then the warning.
  TimelineFrame(kPhaseSecondTimeline, 80, 0);
  EXPECT_EQ(StagePhase, kPhaseSecondTimeline);
  // The end of the timeline is not enough while two enemies live; the frame before had the clear
  // field but not the end. Only the third frame has both.
  TimelineFrame(kPhaseSecondTimeline, TemplateUsedCount, 2);
  EXPECT_EQ(StagePhase, kPhaseSecondTimeline);
  TimelineFrame(kPhaseSecondTimeline, TemplateUsedCount, 0);
  EXPECT_EQ(StagePhase, kPhaseWarning);
  EXPECT_EQ(StageBanner.active, 1);
  EXPECT_EQ(StageBanner.kind, 1);
  EXPECT_EQ(StageBanner.timer, 0);
  EXPECT_EQ(EventCountdown, kEventHold);
  EXPECT_TRUE(BulletCleared());
}

// The mid-boss is due at record 79 or at the end of the timeline, whichever comes first. With 40
// records that is index 40: 39 is too early, and 40 still waits for the last enemy to go.
TEST_F(StageFiveTest, ATimelineShorterThan79RecordsStillReachesTheMidBossAndTheBoss) {
  TemplateUsedCount = 40;
  TimelineFrame(kPhaseTimeline, 39, 0);
  EXPECT_EQ(StagePhase, kPhaseTimeline) << "one record still to come";
  TimelineFrame(kPhaseTimeline, 40, 1);
  EXPECT_EQ(StagePhase, kPhaseTimeline) << "an enemy still on the field";
  TimelineFrame(kPhaseTimeline, 40, 0);
  ASSERT_EQ(StagePhase, kPhaseMidBoss);
  EXPECT_EQ(Enemies[0].template_, 380);

  // Its defeat finds the timeline over: the warning follows within the frame.
  Prepare(Row{"", kPhaseMidBoss, {{0, 381, 2}}, 0});
  // These three meet the conditions of the second timeline phase in advance, so the frame that
  // removes the mid-boss can go through that phase and on to the warning.
  PlayerState.state = kShipPlaying;
  TimelineIndex = 40;
  TimelineLiveCount = 0;
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseWarning);
  EXPECT_EQ(StageBanner.active, 1);

  // Practice runs the same rows.
  TimelineFrame(kPhaseTimeline, 40, 0, true);
  EXPECT_EQ(StagePhase, kPhaseMidBoss);

  // With no timeline at all the mid-boss is due at once, but not in the frame the start wait
  // ends in.
  TemplateUsedCount = 0;
  // Prepare sets the countdown to 0, so the start wait ends in this frame. Index 0 already equals
  // the record count, yet the mid-boss comes only with the next call, which carries on from this
  // state without a new Prepare.
  TimelineFrame(kPhaseStart, 0, 0);
  EXPECT_EQ(StagePhase, kPhaseTimeline);
  EXPECT_EQ(Enemies[0].active, 0);
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseMidBoss);
}

// Takes the boss from the end of the warning through the health limits 21,000, 18,000 and 15,000.
// Each change needs the right forms in the slots as well as the health.
TEST_F(StageFiveTest, BossTableFromItsStartToTheMiddleConversation) {
  // With the countdown at 0 the warning is over at once, so a single frame brings the boss body.
  Prepare(Row{"", kPhaseWarning, {}});
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseBoss);
  EXPECT_TRUE(BulletCleared());
  EXPECT_EQ(BossGauge.hp, 29000);
  EXPECT_EQ(BossGauge.maxHp, 29000);
  EXPECT_EQ(BossGauge.shownHp, 0);
  EXPECT_EQ(BossGauge.bossId, 5);
  EXPECT_EQ(Enemies[0].template_, 396);
  EXPECT_EQ(Enemies[0].x, 320.0f);
  EXPECT_EQ(Enemies[0].y, -100.0f);

  // Step 3 is neither 0 nor 4, the steps a change puts a form into, so a slot that was reshaped
  // can be told from one left alone.
  const std::vector<Form> trio = {{0, 399, 3}, {1, 397, 3}, {2, 398, 3}};
  // Rows that give no health run at 20,000, already under the first limit, and show that nothing
  // happens without the trio. At 14,000 the trio falls through all three limits in one frame: slot
  // 1 goes from 397 to 401, back to 397 and is destroyed, slot 2 goes from 398 to 405 and is
  // destroyed, and slot 0 ends as 396 at step 4.
  CheckAll({
      {"body on its way", kPhaseBoss, {{0, 396, 0}}},
      {.what = "body at step 1: opening conversation",
       .phase = kPhaseBoss,
       .forms = {{0, 396, 1}},
       .phaseAfter = kPhaseDialogueBefore,
       .dialogue = 12,
       .bgm = 5},
      {"body back at step 4: no second conversation", kPhaseBoss, {{0, 396, 4}}},
      {"still talking", kPhaseDialogueBefore, {}, 29000, 0, true, kPhaseDialogueBefore},
      {.what = "conversation over: the trio",
       .phase = kPhaseDialogueBefore,
       .forms = {},
       .hp = 29000,
       .want = {{0, 399, 0, 30000, 1}, {1, 397, 0, 30000, 1}, {2, 398, 0, 30000, 1}},
       .countdown = 200},
      {"21,001: no change", kPhaseBoss, trio, 21001},
      {.what = "21,000: the body back at step 4, kind 101 in slot 1",
       .phase = kPhaseBoss,
       .forms = trio,
       .hp = 21000,
       .want = {{0, 396, 4, 30000, 1}, {1, 401, 0, 30000, 1}, {2, 398, 3, 30000, 1}},
       .countdown = 100,
       .dropsAt = {0},
       .bulletsToItems = true},
      {"17,000 needs kind 101 in slot 1 and 105 in slot 2",
       kPhaseBoss,
       {{0, 396, 5}, {1, 397, 3}, {2, 398, 3}},
       17000},
      {.what = "18,000: slot 1 back to 397 at step 2, kind 105 in slot 2",
       .phase = kPhaseBoss,
       .forms = {{0, 396, 5}, {1, 401, 3}, {2, 398, 3}},
       .hp = 18000,
       .want = {{0, 396, 5, 30000, 1}, {1, 397, 2, 30000, 1}, {2, 405, 0, 30000, 1}},
       .countdown = 100,
       .dropsAt = {1},
       .bulletsToItems = true},
      {.what = "15,000: slots 1 and 2 destroyed, the middle conversation",
       .phase = kPhaseBoss,
       .forms = {{0, 396, 5}, {1, 397, 4}, {2, 405, 3}},
       .hp = 15000,
       .phaseAfter = kPhaseDialogueBetween,
       .want = {{0, 396, 5, 30000, 1}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
       .dialogue = 13,
       .dropsAt = {2},
       .bulletsToItems = true},
      {.what = "one big hit from 22,000 to 14,000 runs the whole chain",
       .phase = kPhaseBoss,
       .forms = trio,
       .hp = 14000,
       .phaseAfter = kPhaseDialogueBetween,
       .want = {{0, 396, 4, 30000, 1}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
       .dialogue = 13,
       .countdown = 100,
       .dropsAt = {0},
       .bulletsToItems = true},
  });
  // The trio's places.
  Check({"", kPhaseDialogueBefore, {}, 29000, 0, false, kPhaseBoss, {}, kNone, kNone, kNone, 200},
        false);
  // Verify does not compare positions, so they are read here from the frame just checked. The two
  // side bodies stand 250 to either side of x 320.
  EXPECT_EQ(Enemies[0].x, 320.0f);
  EXPECT_EQ(Enemies[0].y, 100.0f);
  EXPECT_EQ(Enemies[1].x, 570.0f);
  EXPECT_EQ(Enemies[1].y, 200.0f);
  EXPECT_EQ(Enemies[2].x, 70.0f);
  EXPECT_EQ(Enemies[2].y, 200.0f);
}

// Follows the last form from the middle conversation through both cut-ins and back to the fight.
// Both background settings must show the same pictures here, unlike after the defeat.
TEST_F(StageFiveTest, LastFormSwapsThePicturesAndShowsCutIn5ThenCutIn11WithNoPlayFrameBetween) {
  for (uint8_t alt : {0, 1}) {
    SCOPED_TRACE(alt ? "alternative backgrounds" : "normal backgrounds");
    RunState.altBackgrounds = alt;
    VornSurface* const oldBackground = StagePictures.background;
    VornTexture* const oldSheet = StagePictures.enemy;
    // The extra references keep the old pictures alive through the swap, so their counts can still
    // be read afterwards. A count of 1 then means that only the test still holds them.
    oldBackground->AddRef();
    oldSheet->AddRef();
    const uint32_t textures = VornTexture::List().GetCount();
    const uint32_t surfaces = VornSurface::List().GetCount();
    // Set to 1 beforehand, so that the 0 expected below can only come from the change of form.
    AmbientEffects = 1;
    FadeMode = 0;
    Check({.what = "middle conversation over: the last form and cut-in 5",
           .phase = kPhaseDialogueBetween,
           .forms = {{0, 396, 5}},
           .phaseAfter = kPhaseCutIn,
           .want = {{0, 419, 0, 30000, 1},
                    {1, 420, 0, 30000, 1},
                    {4, 430, 0, 30000, 1},
                    {5, 431, 0, 30000, 1}},
           .cutIn = 5,
           .countdown = 500,
           .g0After = 1},
          false);
    EXPECT_EQ(oldBackground->GetRefCount(), 1u) << "the stage let go of the old background";
    EXPECT_EQ(oldSheet->GetRefCount(), 1u) << "and of the old sheet";
    oldBackground->Release();
    oldSheet->Release();
    // Once the test has let go as well, equal totals show that each new picture replaced an old
    // one and none was left behind.
    EXPECT_EQ(VornTexture::List().GetCount(), textures);
    EXPECT_EQ(VornSurface::List().GetCount(), surfaces);
    EXPECT_TRUE(ShowsEntry(StagePictures.background, "stg3.dat", "bgp_05c"));
    EXPECT_TRUE(ShowsEntry(StagePictures.enemy, "stg3.dat", "enemy05b"));
    EXPECT_EQ(AmbientEffects, 0);
    // The phase to return to is the fight, not the conversation that led here, or the
    // conversation's end would be handled again after the cut-in.
    EXPECT_EQ(CutIn.savedPhase, kPhaseBoss);
    EXPECT_EQ(CutInGuards[1], 0);
    // An angle of -1 marks a body whose direction is not checked; 1.5708 is a quarter turn in
    // radians.
    struct Spawn {
      int slot;
      float x, y, moveAngle;
    } spawns[] = {
        {0, 330, -250, 1.5708f}, {1, 320, -350, 1.5708f}, {4, 0, 150, -1}, {5, 640, 150, -1}};
    for (const Spawn& s : spawns) {
      EXPECT_EQ(Enemies[s.slot].x, s.x) << s.slot;
      EXPECT_EQ(Enemies[s.slot].y, s.y) << s.slot;
      if (s.moveAngle > 0) {
        EXPECT_EQ(Enemies[s.slot].moveAngle, s.moveAngle) << s.slot;
      }
    }

    // Cut-in 5 runs its course; the frame it ends in starts cut-in 11 on its own sheet.
    VornTexture* const oldCutIns = StagePictures.cutIn;
    int frames = 0;
    // The loop ends in the very frame that sets the second guard. A play frame between the cut-ins
    // would end it too, with the phase back at the fight, and fail the phase check below. The
    // limit of 1,000 stops a cut-in that never ends from hanging the test.
    while (StagePhase == kPhaseCutIn && CutInGuards[1] == 0 && frames < 1000) {
      // The cut-in moves before the sequencer runs, so the frame in which cut-in 5 ends can also
      // start cut-in 11.
      UpdateCutIn();
      RunStageEventsA();
      ++frames;
    }
    EXPECT_EQ(frames, 121) << "cut-in 5 lasts 121 frames";
    EXPECT_EQ(StagePhase, kPhaseCutIn) << "no play frame between the two";
    // This works because the loop stopped right after the start; one more UpdateCutIn could move
    // the timer and parts away from a fresh start.
    EXPECT_EQ(RunningCutIn(), 11);
    EXPECT_EQ(CutIn.savedPhase, kPhaseBoss);
    EXPECT_EQ(CutInGuards[1], 1);
    EXPECT_NE(StagePictures.cutIn, oldCutIns);
    EXPECT_TRUE(ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_11"));

    // After cut-in 11 the fight goes on with no third cut-in.
    for (int f = 0; f < 200 && StagePhase == kPhaseCutIn; ++f) {
      UpdateCutIn();
      RunStageEventsA();
    }
    // If cut-in 11 were still running after 200 frames, or another had followed it, the phase
    // would not be back at the fight.
    EXPECT_EQ(StagePhase, kPhaseBoss);
    EXPECT_EQ(CutIn.active, 0);
  }
}

TEST_F(StageFiveTest, DefeatRestoresTheStageBackground) {
  for (uint8_t alt : {0, 1}) {
    SCOPED_TRACE(alt ? "alternative backgrounds" : "normal backgrounds");
    RunState.altBackgrounds = alt;
    // The row starts in the middle of the fight, so the last form's background is put up by hand.
    // Without it, the restored picture could be one that was never replaced.
    ReplaceBackground("bgp_05c");
    const uint32_t surfaces = VornSurface::List().GetCount();
    // Form 330 in slot 3 is a bystander that must survive, since only slots 0, 1, 4 and 5 are
    // emptied. The first guard is set and Prepare clears the second, as when cut-in 11 is due, but
    // at 0 health the defeat comes first and no cut-in starts.
    Check({.what = "0: the four bodies destroyed, the closing conversation",
           .phase = kPhaseBoss,
           .forms = {{0, 419, 3}, {1, 420, 3}, {3, 330, 1}, {4, 430, 3}, {5, 431, 3}},
           .hp = 0,
           .g0 = 1,
           .phaseAfter = kPhaseDialogueAfter,
           .want = {{0, 0, 0, 0, 0},
                    {1, 0, 0, 0, 0},
                    {3, 330, 1, 30000, 1},
                    {4, 0, 0, 0, 0},
                    {5, 0, 0, 0, 0}},
           .dialogue = 14,
           .countdown = kEventHold,
           .g0After = 1,
           .bulletsToItems = true},
          false);
    EXPECT_EQ(VornSurface::List().GetCount(), surfaces);
    // Here the setting matters: the picture to return to is "bgp_05d" with alternative backgrounds
    // and "bgp_05" without.
    EXPECT_TRUE(ShowsEntry(StagePictures.background, "stg3.dat", alt ? "bgp_05d" : "bgp_05"));
    EXPECT_EQ(FadeMode, 5);
    EXPECT_FLOAT_EQ(FadeStep, -0.05f);
  }
}

TEST_F(StageFiveTest, PracticeGoesStraightOnWithoutConversationsOrCutIns) {
  // Loads the stage a second time over the story game from SetUp, now with game mode 1. The rows
  // below then run through RunStageEventsB.
  Begin(5, 1);
  RunState.altBackgrounds = 0;
  // Changes that a conversation separates in a story game happen in one frame here. The music,
  // requested with the opening conversation there, comes with the trio, and 15,000 leads directly
  // to the last form.
  CheckAll(
      {
          {.what = "body at step 1: the trio at once",
           .phase = kPhaseBoss,
           .forms = {{0, 396, 1}},
           .hp = 29000,
           .want = {{0, 399, 0, 30000, 1}, {1, 397, 0, 30000, 1}, {2, 398, 0, 30000, 1}},
           .bgm = 5,
           .countdown = 200},
          {.what = "15,000: the last form at once, no cut-in, guard left alone",
           .phase = kPhaseBoss,
           .forms = {{0, 396, 5}, {1, 397, 4}, {2, 405, 3}},
           .hp = 15000,
           .want = {{0, 419, 0, 30000, 1},
                    {1, 420, 0, 30000, 1},
                    {2, 0, 0, 0, 0},
                    {4, 430, 0, 30000, 1},
                    {5, 431, 0, 30000, 1}},
           .countdown = 500,
           .dropsAt = {2},
           .bulletsToItems = true},
          {.what = "guard set by hand: still no cut-in 11",
           .phase = kPhaseBoss,
           .forms = {{0, 419, 3}},
           .hp = 9000,
           .g0 = 1,
           .g0After = 1},
          {.what = "0: result at once",
           .phase = kPhaseBoss,
           .forms = {{0, 419, 3}, {1, 420, 3}},
           .hp = 0,
           .phaseAfter = kPhaseResult,
           .want = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
           .countdown = kEventHold,
           .bulletsToItems = true},
      },
      true);
  // Read after the defeat row. With alternative backgrounds turned off above, the result must
  // stand on the normal picture.
  EXPECT_TRUE(ShowsEntry(StagePictures.background, "stg3.dat", "bgp_05"));
}

// Checks the demo file itself, because the fixture wipes the timeline records and the tests above
// build their own record 79.
TEST(StageFiveData, TheDemoTimelineStopsAtRecord79ForAClearFieldAndGoesOnPastIt) {
  ASSERT_TRUE(showcase::LoadDemoStage(5));
  EXPECT_GT(TemplateUsedCount, 80);
  EXPECT_GT(EnemyTemplates[79].delay, 10000) << "record 79 waits for a clear field";
}

}  // namespace
