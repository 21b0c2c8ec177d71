// The boss fights of stages 1-4: each row of a stage's table, one frame of the sequencer at a
// time, on small stand-in templates in the stage fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/texture.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/dialogue_data.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_events.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "boss_rows_fixture.h"
#include "stage_events_probe.h"

namespace {

// Two calls of the sequencer with one thing changed between them, the banner. While it shows, the
// phase must hold. Once it is gone, a single call clears the field, fills the gauge and puts the
// body into slot 0.
TEST_F(BossRowsTest, FightStartClearsTheFieldBeforeTheBodyComes) {
  Begin(1);
  Row r{"warning over", kPhaseWarning, {}};
  Prepare(r);
  // A weak body for kind 17 would die in a clear that came after its spawn.
  EnemyTemplates[317].hp = 500;
  // An ordinary enemy far from the boss slots, reset as a whole so that no field left in the slot
  // counts. Its 10 hp are there to be lost: the clear has to take it away before the fight opens.
  Enemies[20] = Enemy{};
  Enemies[20].active = 1;
  Enemies[20].template_ = 330;
  Enemies[20].hp = 10;
  StageBanner.active = 1;
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseWarning) << "the warning still shows";
  StageBanner.active = 0;
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseBoss);
  EXPECT_EQ(EnemyBullets[3].active, 0);
  // The form changes in the tables below expect items where the bullets were (bulletsToItems). The
  // start of the fight removes the same kind of bullet and must leave nothing to collect.
  EXPECT_FALSE(ItemAt(kBulletX, kBulletY)) << "cleared, not cancelled";
  EXPECT_EQ(Enemies[20].active, 0);
  EXPECT_EQ(BossGauge.hp, 14000);
  EXPECT_EQ(BossGauge.maxHp, 14000);
  // The shown value is kept apart from hp: it begins at 0 although hp already equals maxHp.
  EXPECT_EQ(BossGauge.shownHp, 0);
  EXPECT_EQ(BossGauge.bossId, 0);
  // The body is live after the same call that cleared the field, which holds only if the clear
  // runs first. Its y of -100 is above the top edge, so the fight opens with the body still off
  // the screen, the case of the first row in StageOneTable.
  const Enemy& body = Enemies[0];
  EXPECT_EQ(body.active, 1);
  EXPECT_EQ(body.template_, 317);
  EXPECT_EQ(body.x, 320.0f);
  EXPECT_EQ(body.y, -100.0f);
}

// The same start for the other stages, with no banner raised, so that one call is enough. These
// bodies appear at 560, 300, not above the middle of the screen as in stage 1.
TEST_F(BossRowsTest, FightStartsOfStagesTwoToFour) {
  struct Case {
    int stage;
    int32_t hp;
    uint8_t id;
    int16_t templ;
    float x, y;
  } cases[] = {
      {2, 10000, 1, 330, 560, 300}, {3, 14000, 2, 445, 560, 300}, {4, 24000, 3, 477, 560, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    Begin(c.stage);
    Prepare(Row{"", kPhaseWarning, {}});
    RunStageEventsA();
    EXPECT_EQ(StagePhase, kPhaseBoss);
    EXPECT_EQ(BossGauge.hp, c.hp);
    EXPECT_EQ(BossGauge.maxHp, c.hp);
    EXPECT_EQ(BossGauge.shownHp, 0);
    // Boss ids run one below the stage number: 0 for stage 1 in the test above, 1 for stage 2, 3
    // for stage 4.
    EXPECT_EQ(BossGauge.bossId, c.id);
    EXPECT_EQ(Enemies[0].template_, c.templ);
    EXPECT_EQ(Enemies[0].x, c.x);
    EXPECT_EQ(Enemies[0].y, c.y);
  }
}

// The rows follow the fight in order, but each names its own phase, forms and hp. Thresholds
// include their own value: 10,001 changes nothing, 10,000 reshapes. Slot 0's template decides
// which threshold counts, so 9,000 with 303 in place does nothing, because the reshape at 10,000
// starts from 302 and the next one waits for 4,000.
TEST_F(BossRowsTest, StageOneTable) {
  Begin(1);
  // Each entry is slot, template, step. Step 3 is deliberately not 0: a form that is put in anew
  // shows up as step 0 in the wanted state, while one left alone keeps its step.
  const std::vector<Form> trio = {{0, 302, 3}, {1, 304, 3}, {2, 305, 3}};
  const std::vector<Form> middle = {{0, 303, 3}, {1, 306, 3}, {2, 307, 3}};
  // The reshapes are tested one after the other within a frame. A hit down to 3,000 on the first
  // trio takes slot 0 from 302 through 303 to 308 and leaves slots 1 and 2 as 306 and 307 at step
  // 6, the same end as the two thresholds met separately. The drops at slots 1 and 2 belong to the
  // first of them, as the 4,000 row has none.
  CheckAll({
      {"body not yet in place", kPhaseBoss, {{0, 317, 0}}},
      {.what = "body in place: opening conversation",
       .phase = kPhaseBoss,
       .forms = {{0, 317, 1}},
       .phaseAfter = kPhaseDialogueBefore,
       .dialogue = 0,
       .bgm = 3},
      {"still talking", kPhaseDialogueBefore, {{0, 317, 1}}, 20000, 0, true, kPhaseDialogueBefore},
      {.what = "conversation over: the three forms",
       .phase = kPhaseDialogueBefore,
       .forms = {{0, 317, 1}},
       .want = {{0, 302, 0, 30000, 1}, {1, 304, 0, 30000, 1}, {2, 305, 0, 30000, 1}},
       .countdown = 100},
      {"10,001: no change", kPhaseBoss, trio, 10001},
      {.what = "10,000: the middle forms",
       .phase = kPhaseBoss,
       .forms = trio,
       .hp = 10000,
       .want = {{0, 303, 0, 30000, 1}, {1, 306, 0, 30000, 1}, {2, 307, 0, 30000, 1}},
       .countdown = 150,
       .dropsAt = {1, 2},
       .bulletsToItems = true},
      {.what = "one big hit from 10,001 to 3,000 runs both reshapes",
       .phase = kPhaseBoss,
       .forms = trio,
       .hp = 3000,
       .want = {{0, 308, 0, 30000, 1}, {1, 306, 6, 30000, 1}, {2, 307, 6, 30000, 1}},
       .countdown = 150,
       .dropsAt = {1, 2},
       .bulletsToItems = true},
      {"4,001 on the middle forms: no change", kPhaseBoss, middle, 4001},
      {.what = "4,000: the last form",
       .phase = kPhaseBoss,
       .forms = middle,
       .hp = 4000,
       .want = {{0, 308, 0, 30000, 1}, {1, 306, 6, 30000, 1}, {2, 307, 6, 30000, 1}},
       .countdown = 150,
       .bulletsToItems = true},
      {"thresholds need the form", kPhaseBoss, {{0, 303, 3}}, 9000},
      {.what = "last form at step 2: cut-in 1",
       .phase = kPhaseBoss,
       .forms = {{0, 308, 2}},
       .hp = 2000,
       .phaseAfter = kPhaseCutIn,
       .cutIn = 1,
       .g0After = 1},
      {"cut-in 1 only once",
       kPhaseBoss,
       {{0, 308, 2}},
       2000,
       1,
       false,
       kPhaseBoss,
       {},
       kNone,
       kNone,
       kNone,
       kNone,
       {},
       1},
      {.what = "0: defeat and the closing conversation",
       .phase = kPhaseBoss,
       .forms = {{0, 308, 1}, {1, 306, 7}},
       .hp = 0,
       .phaseAfter = kPhaseDialogueAfter,
       .want = {{0, 0, 0, 0, 0}, {1, 306, 7, 30000, 1}},
       .dialogue = 2,
       .countdown = kEventHold,
       .bulletsToItems = true},
      {.what = "closing conversation over: the result",
       .phase = kPhaseDialogueAfter,
       .forms = {},
       .phaseAfter = kPhaseResult},
  });
  // These checks read what the last row left behind, so the row that moves on to the result has to
  // stay at the end of the table. The panel's alphas start below zero, and entry 3 starts four
  // times as far down as entry 0.
  EXPECT_EQ(StageResultPanel.shown, 1);
  EXPECT_EQ(StageResultPanel.alpha[0], -200);
  EXPECT_EQ(StageResultPanel.alpha[3], -800);
  EXPECT_EQ(TimelineIndex, 0);
}

// The fight is split by a conversation at 4,000. Both side slots are emptied, slot 0 stays, and
// afterwards kind 88 takes slot 1. The gauge is then set to 4,000 of 10,000 whatever the last hit
// left: the row enters with 1,500 and still expects 4,000. Defeat empties slots 0 and 1 but leaves
// an enemy in slot 3 alone.
TEST_F(BossRowsTest, StageTwoTableWithItsMiddleConversation) {
  Begin(2);
  // Step 4 lets the 4,000 row tell keeping from replacing: slot 0 must still be 331 at step 4
  // afterwards, not back at step 0.
  const std::vector<Form> trio = {{0, 331, 4}, {1, 332, 4}, {2, 333, 4}};
  CheckAll({
      {.what = "body in place: opening conversation",
       .phase = kPhaseBoss,
       .forms = {{0, 330, 2}},
       .phaseAfter = kPhaseDialogueBefore,
       .dialogue = 3,
       .bgm = 3},
      {.what = "conversation over: the trio",
       .phase = kPhaseDialogueBefore,
       .forms = {},
       .want = {{0, 331, 0, 30000, 1}, {1, 332, 0, 30000, 1}, {2, 333, 0, 30000, 1}},
       .countdown = 150},
      {"4,001: no change", kPhaseBoss, trio, 4001},
      {.what = "4,000: the sides leave for the middle conversation",
       .phase = kPhaseBoss,
       .forms = trio,
       .hp = 4000,
       .phaseAfter = kPhaseDialogueBetween,
       .want = {{0, 331, 4, 30000, 1}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
       .dialogue = 4,
       .dropsAt = {1, 2},
       .bulletsToItems = true},
      // Phase 8 is back within the frame, so kind 88's cut-in row runs at once.
      {.what = "middle conversation over: kind 88 and the gauge at 4,000 of 10,000",
       .phase = kPhaseDialogueBetween,
       .forms = {{0, 331, 4}},
       .hp = 1500,
       .phaseAfter = kPhaseCutIn,
       .want = {{1, 388, 0, 30000, 1}},
       .cutIn = 6,
       .countdown = 150,
       .g0After = 1,
       .gaugeHp = 4000,
       .gaugeMax = 10000},
      {"kind 88 after its cut-in",
       kPhaseBoss,
       {{0, 331, 4}, {1, 388, 9}},
       3000,
       1,
       false,
       kPhaseBoss,
       {},
       kNone,
       kNone,
       kNone,
       kNone,
       {},
       1},
      {.what = "0: defeat, the side slot taken away after",
       .phase = kPhaseBoss,
       .forms = {{0, 331, 4}, {1, 388, 9}, {3, 340, 0}},
       .hp = 0,
       .g0 = 1,
       .phaseAfter = kPhaseDialogueAfter,
       .want = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {3, 340, 0, 30000, 1}},
       .dialogue = 5,
       .countdown = kEventHold,
       .g0After = 1,
       .bulletsToItems = true},
  });
}

// The guard makes the cut-in start once per pass. Step 11 with guard 0 starts cut-in 4 and sets
// the guard, further frames at step 11 find it set and do nothing, and step 12 puts it back to 0
// for the next time round.
TEST_F(BossRowsTest, StageThreeCutInComesOnEveryPassThroughStepEleven) {
  Begin(3);
  // The defeat row uses -40 rather than 0, since a last hit can carry hp past zero and the fight
  // must end all the same.
  CheckAll({
      {.what = "body in place: opening conversation",
       .phase = kPhaseBoss,
       .forms = {{0, 445, 2}},
       .phaseAfter = kPhaseDialogueBefore,
       .dialogue = 6,
       .bgm = 7},
      {.what = "conversation over: kind 40",
       .phase = kPhaseDialogueBefore,
       .forms = {},
       .want = {{0, 340, 0, 30000, 1}},
       .countdown = 150},
      {"6,001: no change", kPhaseBoss, {{0, 340, 5}}, 6001},
      {.what = "6,000: the last form",
       .phase = kPhaseBoss,
       .forms = {{0, 340, 5}},
       .hp = 6000,
       .want = {{0, 335, 0, 30000, 1}},
       .countdown = 300,
       .bulletsToItems = true},
      {.what = "step 11: cut-in 4",
       .phase = kPhaseBoss,
       .forms = {{0, 335, 11}},
       .hp = 5000,
       .phaseAfter = kPhaseCutIn,
       .cutIn = 4,
       .g0After = 1},
      {"step 11 again without passing 12",
       kPhaseBoss,
       {{0, 335, 11}},
       5000,
       1,
       false,
       kPhaseBoss,
       {},
       kNone,
       kNone,
       kNone,
       kNone,
       {},
       1},
      {"step 12 opens the guard again", kPhaseBoss, {{0, 335, 12}}, 5000, 1},
      {.what = "0: items where it stood, defeat",
       .phase = kPhaseBoss,
       .forms = {{0, 335, 3}},
       .hp = -40,
       .phaseAfter = kPhaseDialogueAfter,
       .want = {{0, 0, 0, 0, 0}},
       .dialogue = 7,
       .countdown = kEventHold,
       .dropsAt = {0},
       .bulletsToItems = true},
  });
}

// The table leaves out the change at 12,000, which is played by hand below because it also
// replaces a texture. In the defeat row slot 1 keeps its template 418 and step 2 and is merely
// switched off, unlike slot 0, whose fields are all zeroed.
TEST_F(BossRowsTest, StageFourSwapsTheEnemySheetAtTheLastForm) {
  Begin(4);
  CheckAll({
      {.what = "body in place: opening conversation",
       .phase = kPhaseBoss,
       .forms = {{0, 477, 2}},
       .phaseAfter = kPhaseDialogueBefore,
       .dialogue = 9,
       .bgm = 7},
      {.what = "conversation over: kind 42",
       .phase = kPhaseDialogueBefore,
       .forms = {},
       .want = {{0, 342, 0, 30000, 1}},
       .countdown = 150},
      {.what = "15,000: kind 46",
       .phase = kPhaseBoss,
       .forms = {{0, 342, 3}},
       .hp = 15000,
       .want = {{0, 346, 0, 30000, 1}},
       .countdown = 150,
       .bulletsToItems = true},
      {"12,001: no change", kPhaseBoss, {{0, 346, 3}}, 12001},
      {.what = "0: defeat, slot 1 taken away before",
       .phase = kPhaseBoss,
       .forms = {{0, 413, 3}, {1, 418, 2}},
       .hp = 0,
       .phaseAfter = kPhaseDialogueAfter,
       .want = {{0, 0, 0, 0, 0}, {1, 418, 2, 30000, 0}},
       .dialogue = 10,
       .countdown = kEventHold,
       .bulletsToItems = true},
  });

  // The sheet swap: the stage lets go of the old sheet, a new one takes its place, nothing leaks.
  VornTexture* const before = StagePictures.enemy;
  // A fatal check, because the pointer is used for AddRef and Release further down.
  ASSERT_NE(before, nullptr);
  Prepare({"", kPhaseBoss, {{0, 346, 3}}, 12000});
  // Counted before the swap and before the extra reference. One sheet goes and one comes, so the
  // number must be the same at the end.
  const uint32_t live = VornTexture::List().GetCount();
  before->AddRef();  // kept alive here to see the stage's reference go
  RunStageEventsA();
  EXPECT_EQ(before->GetRefCount(), 1u) << "the stage released the old sheet";
  EXPECT_NE(StagePictures.enemy, nullptr);
  // Comparing addresses means something only because the old sheet is still held: a freed one
  // could have its address used again by the new sheet.
  EXPECT_NE(StagePictures.enemy, before);
  // The test's own reference has to go before the list is counted, or the old sheet would still be
  // in it and the count would be one too high.
  before->Release();
  EXPECT_EQ(VornTexture::List().GetCount(), live);
  EXPECT_EQ(Enemies[0].template_, 413);
  EXPECT_EQ(Enemies[0].stepTimer, 0);
  EXPECT_EQ(Enemies[1].template_, 418);
  EXPECT_EQ(Enemies[1].x, 320.0f);
  EXPECT_EQ(Enemies[1].y, 120.0f);
  EXPECT_EQ(EventCountdown, 150);
  // The change of form and the start of cut-in 3 fall into the same frame: the guard is already
  // set and the phase has moved on when the call returns.
  EXPECT_EQ(CutInGuards[0], 1);
  EXPECT_EQ(RunningCutIn(), 3);
  EXPECT_EQ(StagePhase, kPhaseCutIn);
}

// The bomb adds 10,000 times the stage to the bonus and 10 times the stage to the points: at stage
// 3 the bonus goes from 300 to 30,300 and the points from 100 to 130. The stage 1 case has no
// lives or options, so its chain of 80 earns nothing and the 10,000 is all the bomb's. The last
// case shows that lives and options earn nothing with a chain of 0.
TEST_F(BossRowsTest, DefeatPaysTheStageBonusWithTheBombAddingMore) {
  struct Case {
    int stage;
    uint8_t gaugeState;
    int8_t lives, options;
    uint32_t chain;
    uint32_t bonus, points;
  } cases[] = {
      {3, kGaugeCharging, 2, 4, 50, 300, 100},
      {3, kGaugeBomb, 2, 4, 50, 30300, 130},
      {1, kGaugeBomb, 0, 0, 80, 10000, 110},
      {4, kGaugeReady, 5, 10, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " " + std::to_string(c.gaugeState));
    Begin(c.stage);
    // Defeat is tied to the form in slot 0, so each stage needs the template of its last form
    // here. The closing 0 is not reached by the cases above; a case for another stage needs a
    // template of its own.
    const int16_t body = c.stage == 1 ? 308 : c.stage == 3 ? 335 : c.stage == 4 ? 413 : 0;
    Prepare({"", kPhaseBoss, {{0, body, 3}}, 0});
    // A base other than 0 shows that the bomb's points are added to the total and do not replace
    // it.
    RunState.points = 100;
    PlayerState.gaugeState = c.gaugeState;
    PlayerState.lives = c.lives;
    PlayerState.options = c.options;
    PlayerState.maxChain = c.chain;
    RunStageEventsA();
    EXPECT_EQ(PlayerState.stageBonus, c.bonus);
    EXPECT_EQ(RunState.points, c.points);
    // The bomb's two flashes over the field: effects 15 and 16 in the middle of the screen.
    int flashes = 0;
    for (const Effect& e : Effects)
      flashes += e.active && (e.kind == 15 || e.kind == 16) && e.x == 320.0f && e.y == 240.0f;
    // Charging and ready both expect no flash, so the pair belongs to the bomb state alone.
    EXPECT_EQ(flashes, c.gaugeState == kGaugeBomb ? 2 : 0);
  }
}

TEST_F(BossRowsTest, FormsThatNeverReachTheirStepStartNothingButThresholdsHold) {
  Begin(1);
  // Slot 0 at every step of the body but 1: no conversation; the last form short of step 2: no
  // cut-in; the thresholds run all the same.
  for (int8_t step : {0, 2, 5, 19}) {
    // The conversation waits for exactly step 1. Steps 0 and 2 lie on either side of it, which
    // rules out a test for "at least 1". The closing false marks a story run, as true does
    // practice in the next test.
    Check({"body elsewhere", kPhaseBoss, {{0, 317, step}}}, false);
  }
  // 3,000 is below the last threshold, yet nothing is due: slot 0 already holds 308, the form that
  // threshold leads to, and its cut-in waits for step 2.
  for (int8_t step : {0, 1, 3}) {
    Check({"last form elsewhere", kPhaseBoss, {{0, 308, step}}, 3000}, false);
  }
  // The opposite case: a threshold looks at hp and the template, not at the step. At 9,000 the
  // form 302 gives way to 303 although it stands at step 9.
  Check({.what = "threshold without the step",
         .phase = kPhaseBoss,
         .forms = {{0, 302, 9}, {1, 304, 9}, {2, 305, 9}},
         .hp = 9000,
         .want = {{0, 303, 0, 30000, 1}},
         .countdown = 150,
         .dropsAt = {1, 2},
         .bulletsToItems = true},
        false);
}

TEST_F(BossRowsTest, PracticeActsAtOnceAndStartsNoCutIn) {
  Begin(1, 1);
  // Practice passes through the phase of the opening conversation without starting one, so the
  // next frame finds that conversation over and puts the three forms in a second time, back at
  // step 0. The last form at step 2 still sets its guard but stays in the fight, and defeat goes
  // straight to the result.
  CheckAll(
      {
          {.what = "body in place: the three forms and phase 21",
           .phase = kPhaseBoss,
           .forms = {{0, 317, 1}},
           .phaseAfter = kPhaseDialogueBefore,
           .want = {{0, 302, 0, 30000, 1}, {1, 304, 0, 30000, 1}, {2, 305, 0, 30000, 1}},
           .bgm = 3,
           .countdown = 100},
          {.what = "next frame: the three forms again into the same slots",
           .phase = kPhaseDialogueBefore,
           .forms = {{0, 302, 4}, {1, 304, 4}, {2, 305, 4}},
           .want = {{0, 302, 0, 30000, 1}, {1, 304, 0, 30000, 1}, {2, 305, 0, 30000, 1}},
           .countdown = 100},
          {"guard set, no cut-in",
           kPhaseBoss,
           {{0, 308, 2}},
           2000,
           0,
           false,
           kPhaseBoss,
           {},
           kNone,
           kNone,
           kNone,
           kNone,
           {},
           1},
          {.what = "0: result at once",
           .phase = kPhaseBoss,
           .forms = {{0, 308, 1}},
           .hp = 0,
           .phaseAfter = kPhaseResult,
           .want = {{0, 0, 0, 0, 0}},
           .countdown = kEventHold,
           .bulletsToItems = true},
      },
      true);
  Begin(2, 1);
  // What takes a story game a conversation on either side happens here within one frame. At 3,500
  // the sides leave with their drops, kind 88 takes slot 1, the gauge goes back up to 4,000 of
  // 10,000 and the cut-in's guard is set.
  CheckAll({{.what = "body in place: the trio at once",
             .phase = kPhaseBoss,
             .forms = {{0, 330, 2}},
             .want = {{0, 331, 0, 30000, 1}, {1, 332, 0, 30000, 1}, {2, 333, 0, 30000, 1}},
             .bgm = 3,
             .countdown = 150},
            {.what = "4,000: kind 88 at once",
             .phase = kPhaseBoss,
             .forms = {{0, 331, 4}, {1, 332, 4}, {2, 333, 4}},
             .hp = 3500,
             .want = {{0, 331, 4, 30000, 1}, {1, 388, 0, 30000, 1}, {2, 0, 0, 0, 0}},
             .countdown = 150,
             .dropsAt = {1, 2},
             .g0After = 1,
             .gaugeHp = 4000,
             .gaugeMax = 10000,
             .bulletsToItems = true}},
           true);

  Begin(4, 1);
  // The same change as the sheet swap in the stage 4 test, where the phase moves on to the cut-in.
  // Here the guard alone is set and no cut-in is expected.
  Check({.what = "12,000: the last form, guard set, no cut-in",
         .phase = kPhaseBoss,
         .forms = {{0, 346, 3}},
         .hp = 12000,
         .want = {{0, 413, 0, 30000, 1}, {1, 418, 0, 30000, 1}},
         .countdown = 150,
         .g0After = 1,
         .bulletsToItems = true},
        true);

  // Without lives practice does nothing at all.
  Row still{"no lives", kPhaseBoss, {{0, 346, 3}}, 12000};
  // The same form and hp as in the check above, where the change was due at once. With no lives
  // left, the unchanged template and the bullet still live in slot 3 show that neither the reshape
  // nor the cancelling of bullets ran.
  Prepare(still);
  PlayerState.lives = 0;
  // Called directly because the lives have to be taken away between the setup and the frame. This
  // is the practice sequencer; the story tests above call RunStageEventsA.
  RunStageEventsB();
  EXPECT_EQ(StagePhase, kPhaseBoss);
  EXPECT_EQ(Enemies[0].template_, 346);
  EXPECT_EQ(EnemyBullets[3].active, 1);
}

}  // namespace
