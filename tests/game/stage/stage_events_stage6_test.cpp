// Stage 6: the pair, the second boss, the main boss and its branches to the three endings, one
// frame of the sequencer at a time on stand-in templates; the choice of ending carried through
// FinishStage and through a played-back replay block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/replay.h"
#include "game/core/sound_effects.h"
#include "game/core/screen_driver.h"
#include "game/data/replay_record.h"
#include "game/harness/picture_pixels.h"
#include "game/scripts/script_context.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/stage_finish.h"
#include "game/stage/stage_pictures.h"
#include "stage_events_rows.h"

namespace {

using namespace boss_rows;

// What a row of stage 6 reads besides the slots: the misses against the main boss, the run's
// continues and ending, the conversation's line and the cut-in guards g0-g5.
struct Run6 {
  // Written to StageMissCount; the cases below change branch between 2 and 3.
  int16_t misses = 0;
  uint8_t continues = 0;
  // The cases below use 1 for the bad ending, 2 for ending B and 3 for ending A; 0 means that
  // nothing has been chosen yet.
  uint8_t ending = 0;
  int16_t line = 0;
  // Prepare6 writes as many guards as this list holds, so a shorter list would leave the later
  // guards as the previous frame left them.
  std::vector<uint8_t> guards = {0, 0, 0, 0, 0, 0};
};

// A test sets up one frame with Prepare6, runs the sequencer once, and then looks at the shared
// globals, either through Check6 and the expected values of its row or one by one. Some tests call
// the sequencer again without preparing, to follow a conversation from one frame to the next.
class Stage6RowsTest : public BossRowsTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper returns from that helper only. The macro carries it up, so
    // the stage is not begun on a half-built base.
    ASSERT_NO_FATAL_FAILURE(BossRowsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(Begin(6));
  }

  // The base Prepare goes first and the values of stage 6 are laid over it. The fixed values at
  // the end are a baseline for later checks: a field speed of 2, a charging gauge and four units
  // out, so that a change to any of them must come from the frame under test.
  void Prepare6(const Row& r, const Run6& s) {
    Prepare(r);
    StageMissCount = s.misses;
    RunState.continuesUsed = s.continues;
    RunState.endingChoice = s.ending;
    DialogueState.line = s.line;
    for (size_t k = 0; k < s.guards.size(); ++k) CutInGuards[k] = s.guards[k];
    ScrollSpeed = 2;
    PlayerState.gaugeState = kGaugeCharging;
    PlayerState.options = 4;
    ClearOptions();
    for (int k = 0; k < 4; ++k) PlayerOptions[k].active = 1;
  }

  // The whole state is prepared again on each call, so a row does not depend on the outcome of the
  // row before it. The expectations in Verify see just one sequencer call, of the practice kind
  // when `practice` is set.
  void Check6(const Row& r, const Run6& s, bool practice = false) {
    SCOPED_TRACE(r.what);
    Prepare6(r, s);
    practice ? RunStageEventsB() : RunStageEventsA();
    Verify(r);
  }

  // Runs the cut-in that the last frame started to its end, as its phase does.
  static void EndCutIn() {
    // The sequencer does not run in these frames, so the caller's next RunStageEventsA is the
    // first one after the cut-in. The limit of 400 makes a cut-in that never ends fail the
    // assertion below instead of hanging the test.
    for (int f = 0; f < 400 && CutIn.active; ++f) UpdateCutIn();
    ASSERT_EQ(CutIn.active, 0);
  }

  static int UnitsOut() {
    return static_cast<int>(std::count_if(std::begin(PlayerOptions), std::end(PlayerOptions),
                                          [](const PlayerOption& o) { return o.active != 0; }));
  }

  bool Sounding(int id) const {
    const std::vector<int> playing = PlayingSoundEffects();
    return std::find(playing.begin(), playing.end(), id) != playing.end();
  }
  // Every sound effect stopped, so that Sounding sees only what comes next.
  static void Hush() {
    // Handles outside the range of sound slots are passed over, since they cannot name a slot to
    // stop.
    for (int32_t slot : SoundEffectHandles)
      if (slot >= 0 && slot < kSoundSlotCount) StopSoundSlot(slot, kSoundAllVoices);
  }
};

// Each form gives the slot, the template and the step the enemy has reached: here slots 0 and 1
// hold 450 and 451, both at step 3.
const std::vector<Form> kPair = {{0, 450, 3}, {1, 451, 3}};
const std::vector<Form> kLastMainForm = {{0, 471, 3}, {1, 350, 2}};

TEST_F(Stage6RowsTest, PairFightStartsWhenTheWarningEnds) {
  // No enemy is placed beforehand, so 450 and 451 found below were put there by this one frame.
  Prepare6({"", kPhaseWarning, {}}, {});
  RunStageEventsA();
  EXPECT_EQ(StagePhase, kPhaseMidBoss);
  EXPECT_EQ(BossGauge.hp, 22000);
  EXPECT_EQ(BossGauge.maxHp, 22000);
  // The gauge has its full 22,000 at once, while the shown value starts from 0.
  EXPECT_EQ(BossGauge.shownHp, 0);
  EXPECT_EQ(BossGauge.bossId, 6);
  EXPECT_EQ(Enemies[0].template_, 450);
  EXPECT_EQ(Enemies[0].x, 620.0f);
  EXPECT_EQ(Enemies[0].y, 300.0f);
  EXPECT_EQ(Enemies[1].template_, 451);
  EXPECT_EQ(Enemies[1].x, 20.0f);
  EXPECT_EQ(Enemies[1].y, 300.0f);
  EXPECT_TRUE(ShowsEntry(StagePictures.enemy, "stg3.dat", "enemy06b"));
  EXPECT_EQ(Bgm.requested, 7u);
  EXPECT_EQ(EventCountdown, 200);
  EXPECT_EQ(EnemyBullets[3].active, 0);
  EXPECT_FALSE(ItemAt(kBulletX, kBulletY)) << "cleared, not cancelled";
}

// The rows run in the order of the fight: the pair down to 12,000, then 456 until the gauge is
// empty, then 426 with a new gauge of 20,000. The checks after the loop read what the last row
// left behind, so `second` has to stay last in the list.
TEST_F(Stage6RowsTest, PairThenSecondBossWithItsSheetAndBackground) {
  const Row second = {.what = "0: the second boss",
                      .phase = kPhaseMidBoss,
                      .forms = {{0, 456, 2}},
                      .hp = 0,
                      .want = {{0, 426, 0, 30000, 1}},
                      .countdown = kEventHold,
                      .gaugeHp = 20000,
                      .gaugeMax = 20000,
                      .bulletsToItems = true};
  for (const Row& r : std::vector<Row>{
           {"12,001: the pair fights on", kPhaseMidBoss, kPair, 12001, 0, false, kPhaseMidBoss},
           {.what = "12,000: the pair explodes, kind 156 comes",
           .phase = kPhaseMidBoss,
           .forms = kPair,
           .hp = 12000,
           .phaseAfter = kPhaseMidBoss,
           .want = {{0, 456, 0, 30000, 1}, {1, 0, 0, 0, 0}},
           .countdown = 300,
           .bulletsToItems = true},
           second,
       }) {
    Check6(r, {});
  }
  EXPECT_EQ(Enemies[0].x, 320.0f);
  EXPECT_EQ(Enemies[0].y, -200.0f);
  EXPECT_EQ(BossGauge.bossId, 7);
  EXPECT_EQ(BossGauge.shownHp, 0);
  EXPECT_EQ(FadeMode, 5);
  EXPECT_TRUE(ShowsEntry(StagePictures.enemy, "stg3.dat", "enemy06"));
  EXPECT_TRUE(ShowsEntry(StagePictures.background, "stg3.dat", "bgp_06"));

  // One hit from above 12,000 to below 0 runs both rows in the frame.
  Check6({.what = "12,001 to -5 at once",
          .phase = kPhaseMidBoss,
          .forms = kPair,
          .hp = -5,
          .want = {{0, 426, 0, 30000, 1}, {1, 0, 0, 0, 0}},
          .countdown = kEventHold,
          .gaugeHp = 20000,
          .bulletsToItems = true},
         {});

  // The alternative background, and no picture left behind by the swaps.
  RunState.altBackgrounds = 1;
  // Both counts are taken after the preparation and before the frame, so they measure the swap
  // alone. Equal counts afterwards mean that as many pictures were released as were created; a
  // sheet or background left behind would raise them.
  Prepare6(second, {});
  const uint32_t textures = VornTexture::List().GetCount();
  const uint32_t surfaces = VornSurface::List().GetCount();
  RunStageEventsA();
  EXPECT_TRUE(ShowsEntry(StagePictures.background, "stg3.dat", "bgp_06d"));
  EXPECT_EQ(VornTexture::List().GetCount(), textures);
  EXPECT_EQ(VornSurface::List().GetCount(), surfaces);
}

// The cases follow the fight in order, but each one is prepared from nothing, so a case can be
// added or moved freely. The thresholds are tried on both sides: 9,001 changes nothing and 9,000
// brings 471; 2,001 changes nothing and 2,000 leads to 463 or conversation 16, depending on the
// misses.
TEST_F(Stage6RowsTest, MainBossTable) {
  struct Case {
    Row row;
    Run6 run;
    // The count survives every case but the end of conversation 15, where 4 misses become 0. Lives
    // lost against the second boss therefore do not count towards the bad ending.
    int16_t missesAfter;
    // A choice already made is kept: with 1 set at 2,000, the defeat at 0 leaves it at 1. With
    // nothing set, the defeat chooses 3 without a continue and 2 after one.
    uint8_t endingAfter;
  } cases[] = {
      {{"426 short of step 1", kPhaseBoss, {{0, 426, 0}}}, {}, 0, 0},
      {{.what = "426 at step 1: conversation 15",
        .phase = kPhaseBoss,
        .forms = {{0, 426, 1}},
        .phaseAfter = kPhaseDialogueBefore,
        .dialogue = 15,
        .bgm = 10},
       {.misses = 2},
       2,
       0},
      {{.what = "conversation 15 over: kind 179, the misses counted from here",
        .phase = kPhaseDialogueBefore,
        .forms = {{0, 426, 1}},
        .want = {{0, 479, 0, 30000, 1}},
        .countdown = 300},
       {.misses = 4},
       0,
       0},
      {{"9,001: no change", kPhaseBoss, {{0, 479, 4}}, 9001}, {}, 0, 0},
      {{.what = "9,000: 471 and kind 50 beside it",
        .phase = kPhaseBoss,
        .forms = {{0, 479, 4}},
        .hp = 9000,
        .want = {{0, 471, 0, 30000, 1}, {1, 350, 0, 30000, 1}},
        .countdown = 150,
        .bulletsToItems = true},
       {},
       0,
       0},
      {{"2,001: no change", kPhaseBoss, kLastMainForm, 2001}, {.misses = 5}, 5, 0},
      {{.what = "2,000 with 2 misses: straight to 463",
        .phase = kPhaseBoss,
        .forms = kLastMainForm,
        .hp = 2000,
        .want = {{0, 463, 0, 30000, 1}, {1, 350, 2, 30000, 1}},
        .countdown = 300,
        .bulletsToItems = true},
       {.misses = 2},
       2,
       0},
      {{.what = "2,000 with 3 misses: conversation 16 and the bad ending",
        .phase = kPhaseBoss,
        .forms = kLastMainForm,
        .hp = 2000,
        .phaseAfter = kPhaseDialogueBetween,
        .want = {{0, 471, 3, 30000, 1}},
        .dialogue = 16,
        .countdown = kEventHold,
        .bulletsToItems = true},
       {.misses = 3},
       3,
       1},
      {{.what = "conversation 16 over: 463",
        .phase = kPhaseDialogueBetween,
        .forms = kLastMainForm,
        .hp = 2000,
        .want = {{0, 463, 0, 30000, 1}},
        .countdown = 300,
        .bulletsToItems = true},
       {.misses = 3, .ending = 1},
       3,
       1},
      {{.what = "0, no continue: conversation 17 over kind 160",
        .phase = kPhaseBoss,
        .forms = {{0, 463, 5}},
        .hp = 0,
        .phaseAfter = kPhaseDialogueFinal,
        .want = {{0, 460, 0, 30000, 1}},
        .dialogue = 17,
        .countdown = kEventHold,
        .bulletsToItems = true},
       {},
       0,
       3},
      {{.what = "0 after a continue: the result, ending B",
        .phase = kPhaseBoss,
        .forms = {{0, 463, 5}},
        .hp = 0,
        .phaseAfter = kPhaseResult,
        .want = {{0, 0, 0, 0, 0}},
        .countdown = kEventHold,
        .bulletsToItems = true},
       {.continues = 1},
       0,
       2},
      {{.what = "0 on the way to the bad ending: the result, the bad ending kept",
        .phase = kPhaseBoss,
        .forms = {{0, 463, 5}},
        .hp = -300,
        .phaseAfter = kPhaseResult,
        .want = {{0, 0, 0, 0, 0}},
        .countdown = kEventHold,
        .bulletsToItems = true},
       {.misses = 3, .ending = 1},
       3,
       1},
  };
  // Verify knows the slots and the gauge but not the values special to this stage, so the misses
  // and the ending are compared here.
  for (const Case& c : cases) {
    Check6(c.row, c.run);
    EXPECT_EQ(StageMissCount, c.missesAfter) << c.row.what;
    EXPECT_EQ(RunState.endingChoice, c.endingAfter) << c.row.what;
  }
}

TEST_F(Stage6RowsTest, TheSweepsBeforeTheLastFormDestroyWhatTheFirstPassLeaves) {
  // A weak enemy whose death spawns a weak follower into a lower slot: one pass of destruction
  // leaves the follower, the second takes it.
  EnemyScriptDoor = [](int32_t, int16_t id, int32_t mode) {
    // The spawned kind 20 uses template 320, as kind 50 uses 350 in the table above. It lands in
    // slot 10, which a pass going up through the slots has already left behind when it reaches the
    // dying enemy in slot 40.
    if (mode == 1 && id == 7) SpawnEnemy(20, 300, 300, 0, 0, -1);
  };
  EnemyTemplates[320].hp = 100;
  EnemyTemplates[321].hp = 100;
  // All twenty entries get the same script, so the follower appears whichever of them the death
  // uses.
  for (int s = 0; s < 20; ++s) EnemyTemplates[321].deathScriptId[s] = 7;
  // There are two ways to 463 and both need the sweeps: straight from the fight with 2 misses, and
  // from the end of conversation 16 with 3 misses and the bad ending chosen.
  for (const Run6& run : {Run6{.misses = 2}, Run6{.misses = 3, .ending = 1}}) {
    Prepare6({"", run.ending ? kPhaseDialogueBetween : kPhaseBoss, kLastMainForm, 2000}, run);
    StartEnemy(40, 321, 200, 200, 0, 0);
    RunStageEventsA();
    EXPECT_EQ(Enemies[40].active, 0);
    EXPECT_EQ(Enemies[10].active, 0) << "the follower went in the second pass";
    EXPECT_EQ(Enemies[0].template_, 463);
  }
  // The hook is shared by the whole program, so the test's own function must not stay in it for
  // later tests. The checks above are not fatal, so this line is reached even when one of them
  // fails.
  EnemyScriptDoor = RunEnemyScript;
}

TEST_F(Stage6RowsTest, ConversationSixteenIsBrokenByTwoPairsOfCutIns) {
  Prepare6({"line 8", kPhaseDialogueBetween, kLastMainForm, 2000, 0, true}, {.line = 8});
  // Some music has to be requested beforehand, or the 0 expected below would prove nothing.
  Bgm.requested = 10;
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), 12);
  EXPECT_EQ(Bgm.requested, 0u) << "the music stops";
  EXPECT_TRUE(ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_12"));
  EXPECT_EQ(CutInGuards[5], 1);
  EXPECT_EQ(CutInGuards[0], 0);
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), 12) << "nothing while it runs";
  ASSERT_NO_FATAL_FAILURE(EndCutIn());
  // The end of a cut-in must hand the phase back to the conversation. The rest of the test depends
  // on it, so a failure stops here.
  ASSERT_EQ(StagePhase, kPhaseDialogueBetween);
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), 7) << "the second of the pair, on the same line";
  EXPECT_EQ(DialogueState.line, 8);
  EXPECT_TRUE(ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_07"));
  EXPECT_EQ(CutInGuards[0], 1);
  ASSERT_NO_FATAL_FAILURE(EndCutIn());
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), kNone) << "once each";

  DialogueState.line = 12;
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), 8);
  EXPECT_TRUE(ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_08"));
  ASSERT_NO_FATAL_FAILURE(EndCutIn());
  // The gauge is still charging after cut-in 8, which ties the full gauge, the sound and the
  // returning music to cut-in 9 alone.
  EXPECT_EQ(PlayerState.gaugeState, kGaugeCharging);
  Hush();
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), 9);
  EXPECT_TRUE(ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_09"));
  EXPECT_EQ(Bgm.requested, 10u);
  EXPECT_EQ(PlayerState.gaugeState, kGaugeHeldFull);
  EXPECT_TRUE(Sounding(8));
  EXPECT_EQ(CutInGuards[1], 1);
  EXPECT_EQ(CutInGuards[2], 1);
  ASSERT_NO_FATAL_FAILURE(EndCutIn());
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), kNone);
  EXPECT_EQ(StagePhase, kPhaseDialogueBetween) << "the conversation goes on";

  // The first of a pair waits for a cut-in that still runs.
  Prepare6({"line 8 under a cut-in", kPhaseDialogueBetween, kLastMainForm, 2000, 0, true},
           {.line = 8});
  // The guard may be set only when its cut-in really starts. Were it set while another cut-in is
  // running, number 12 would be lost for the rest of the conversation.
  CutIn.active = 1;
  RunStageEventsA();
  EXPECT_EQ(CutInGuards[5], 0);
}

TEST_F(Stage6RowsTest, ConversationSeventeenLeadsIntoTheLastFight) {
  Prepare6({"line 2", kPhaseDialogueFinal, {{0, 460, 0}}, 0, 0, true}, {.ending = 3, .line = 2});
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), kNone);
  DialogueState.line = 3;
  RunStageEventsA();
  EXPECT_EQ(RunningCutIn(), 10);
  EXPECT_TRUE(ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_10"));
  EXPECT_EQ(UnitsOut(), 4) << "the units stay until the cut-in has ended";
  ASSERT_NO_FATAL_FAILURE(EndCutIn());
  // Stopped just before the frame, so that sound 21 can only have been started by it.
  Hush();
  RunStageEventsA();
  EXPECT_EQ(FadeMode, 7);
  EXPECT_TRUE(Sounding(21));
  EXPECT_EQ(UnitsOut(), 0);
  EXPECT_EQ(PlayerState.options, 0);
  EXPECT_EQ(CutInGuards[4], 1);
  EXPECT_EQ(StagePhase, kPhaseDialogueFinal);

  // Clearing the flag stands for the player reaching the end of the conversation, and the next
  // frame acts on it.
  DialogueState.active = 0;
  Hush();
  RunStageEventsA();
  EXPECT_TRUE(Sounding(8));
  EXPECT_EQ(PlayerState.gaugeState, kGaugeHeldFull);
  // The last fight gets a gauge of its own, filled before cut-in 13 starts. Enemy 460, which came
  // with conversation 17, stays in slot 0.
  EXPECT_EQ(BossGauge.hp, 3000);
  EXPECT_EQ(BossGauge.maxHp, 3000);
  EXPECT_EQ(BossGauge.bossId, 8);
  EXPECT_EQ(Enemies[0].template_, 460);
  EXPECT_EQ(Enemies[0].stepTimer, 0);
  EXPECT_EQ(EventCountdown, 300);
  EXPECT_EQ(RunningCutIn(), 13);
  EXPECT_TRUE(ShowsEntry(StagePictures.cutIn, "stg5.dat", "cutin_09"));
  // While a cut-in runs it occupies the phase itself, so the phase to follow is held here until it
  // ends.
  EXPECT_EQ(CutIn.savedPhase, kPhaseLastFight);
  EXPECT_EQ(ScrollSpeed, 2) << "the field waits for the cut-in";
}

// The steps show the field's speed as the higher of its present value and a target: 3 above 2,000,
// 4 from 2,000 down to 1,001 and 5 from 1,000 down. At 1,500 the target is 4, but a speed of 5
// stays 5; at 500 a speed of 0 goes to 5 in one frame.
TEST_F(Stage6RowsTest, LastFightSpeedsTheFieldUpAndNeverSlowsItDown) {
  Prepare6({"", kPhaseLastFight, {{0, 460, 2}}, 3000}, {.ending = 3});
  struct Step {
    int32_t hp;
    int16_t before, after;
  } steps[] = {{3000, 2, 3}, {2001, 3, 3}, {2000, 3, 4}, {1001, 4, 4},
               {1000, 4, 5}, {1500, 5, 5}, {3000, 7, 7}, {500, 0, 5}};
  // Only the gauge and the speed are changed between the steps, as in one continuous fight, and
  // the phase must not move while any gauge is left.
  for (const Step& s : steps) {
    BossGauge.hp = s.hp;
    ScrollSpeed = s.before;
    RunStageEventsA();
    EXPECT_EQ(ScrollSpeed, s.after) << "hp " << s.hp << " from " << s.before;
    EXPECT_EQ(StagePhase, kPhaseLastFight);
  }
  Check6({.what = "0: the last defeat",
          .phase = kPhaseLastFight,
          .forms = {{0, 460, 2}},
          .hp = 0,
          .phaseAfter = kPhaseResult,
          .want = {{0, 0, 0, 0, 0}},
          .countdown = kEventHold,
          .bulletsToItems = true},
         {.ending = 3});
  // The defeat leaves the choice at 3 even though a continue may have been taken during this
  // fight. FinishStage settles that case later.
  EXPECT_EQ(RunState.endingChoice, 3);
  EXPECT_EQ(FadeMode, 5);
}

// Practice goes through the same forms with RunStageEventsB but without the conversations: 426
// gives way to 479 at once, 471 to 463 at once, and 463 to the last fight at once. What a
// conversation would have done on the way, such as filling the gauge or removing the units, has to
// happen in that same frame.
TEST_F(Stage6RowsTest, PracticeDiffersInFourPlaces) {
  ASSERT_NO_FATAL_FAILURE(Begin(6, 1));
  Check6({.what = "426 at step 1: kind 179 at once",
          .phase = kPhaseBoss,
          .forms = {{0, 426, 1}},
          .want = {{0, 479, 0, 30000, 1}},
          .bgm = 10,
          .countdown = 300},
         {.misses = 2}, true);
  EXPECT_EQ(StageMissCount, 0);

  for (int16_t misses : {2, 3}) {
    // Hushed on every turn, so a sound from an earlier frame cannot be taken for one of this turn.
    Hush();
    Check6({.what = "2,000: 463 in either case",
            .phase = kPhaseBoss,
            .forms = kLastMainForm,
            .hp = 2000,
            .want = {{0, 463, 0, 30000, 1}},
            .countdown = 300,
            .bulletsToItems = true},
           {.misses = misses}, true);
    // Both counts lead to 463. Three misses also choose the bad ending, fill the gauge and play
    // sound 8, which in a story game come with conversation 16.
    const bool bad = misses >= 3;
    EXPECT_EQ(RunState.endingChoice, bad ? 1 : 0) << misses;
    EXPECT_EQ(PlayerState.gaugeState, bad ? kGaugeHeldFull : kGaugeCharging) << misses;
    EXPECT_EQ(Sounding(8), bad) << misses;
  }

  Hush();
  Check6({.what = "0, no continue: the last fight at once",
          .phase = kPhaseBoss,
          .forms = {{0, 463, 5}},
          .hp = 0,
          .phaseAfter = kPhaseLastFight,
          .want = {{0, 460, 0, 30000, 1}},
          .countdown = 300,
          .gaugeHp = 3000,
          .gaugeMax = 3000,
          .bulletsToItems = true},
         {}, true);
  EXPECT_EQ(RunState.endingChoice, 3);
  EXPECT_EQ(BossGauge.bossId, 8);
  EXPECT_EQ(UnitsOut(), 0);
  EXPECT_EQ(PlayerState.options, 0);
  EXPECT_EQ(PlayerState.gaugeState, kGaugeHeldFull);
  EXPECT_TRUE(Sounding(8));
  // The baseline is 2. No cut-in stands between the defeat and the fight here, so the speed has
  // already risen by the end of the frame.
  EXPECT_EQ(ScrollSpeed, 3) << "the last fight's rows run in the same frame";
  EXPECT_TRUE(ShowsEntry(StagePictures.enemy, "stg3.dat", "enemy06b"));

  for (const Run6& run : {Run6{.continues = 1}, Run6{.misses = 3, .ending = 1}}) {
    Check6({.what = "0 after a continue or a miss-out: the result",
            .phase = kPhaseBoss,
            .forms = {{0, 463, 5}},
            .hp = 0,
            .phaseAfter = kPhaseResult,
            .want = {{0, 0, 0, 0, 0}},
            .countdown = kEventHold,
            .bulletsToItems = true},
           run, true);
    // A continue gives 2, while the bad ending chosen earlier stays 1 and is not replaced.
    EXPECT_EQ(RunState.endingChoice, run.ending ? 1 : 2);
  }
}

// The ending a story run of stage 6 reaches, from the main boss's last form to FinishStage.
class Stage6EndingTest : public Stage6RowsTest {
 protected:
  // Plays the rows from the main boss at 2,000 on, with `misses` lost lives, `continues` taken
  // before, and `continueInLastFight` taken in phase 90; the screen FinishStage chooses.
  uint32_t EndingOf(int16_t misses, uint8_t continues, bool continueInLastFight) {
    // Starts at the threshold where the misses decide, then drives the sequencer until the result.
    // With three misses it passes through conversation 16, 463 and the result; with none and no
    // continue through 463, conversation 17, cut-in 13, the last fight and the result.
    Prepare6({"", kPhaseBoss, kLastMainForm, 2000}, {.misses = misses, .continues = continues});
    RunState.stageChain = 1;
    RunStageEventsA();
    // The limit of 40 turns a sequence that gets stuck into a failed check of the phase below.
    for (int f = 0; f < 40 && StagePhase != kPhaseResult; ++f) {
      if (StagePhase == kPhaseCutIn) {
        // The fatal-failure macro needs a function returning void and cannot be used here. A
        // cut-in that does not end is caught by the turn limit instead.
        EndCutIn();
        continue;
      }
      // The continue is taken after the main boss's defeat has already stored 3, so it is
      // FinishStage that has to turn ending A into B.
      if (StagePhase == kPhaseLastFight && continueInLastFight) RunState.continuesUsed = 1;
      // Each conversation ends at once; each fight ends with the next hit.
      DialogueState.active = 0;
      // Repeated on each turn because the last fight brings a new gauge of 3,000.
      if (StagePhase == kPhaseBoss || StagePhase == kPhaseLastFight) BossGauge.hp = 0;
      RunStageEventsA();
    }
    EXPECT_EQ(StagePhase, kPhaseResult);
    FinishStage();
    return ScreenState;
  }
};

// The misses outrank the continues: 4 misses with a continue still give the bad ending. The last
// case takes its continue only in phase 90, after ending A has been chosen.
TEST_F(Stage6EndingTest, MissesAndContinuesChooseTheEndingScreen) {
  struct Case {
    const char* what;
    int16_t misses;
    uint8_t continues;
    bool continueInLastFight;
    uint32_t screen;
  } cases[] = {
      {"three misses", 3, 0, false, kScreenBadEnding},
      {"three misses after a continue", 4, 1, false, kScreenBadEnding},
      {"no miss-out, no continue", 2, 0, false, kScreenEndingA},
      {"a continue", 0, 1, false, kScreenEndingB},
      {"a continue in the last fight", 0, 0, true, kScreenEndingB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Begin(6));
    EXPECT_EQ(EndingOf(c.misses, c.continues, c.continueInLastFight), c.screen);
  }
}

// A played-back stage 6 takes the branch of the run it was recorded in: the block stores the
// continues the run had used, and a block from before that was stored takes today's.
TEST_F(Stage6EndingTest, PlaybackTakesTheRecordedBranchAtTheMainBossDefeat) {
  ReleaseStagePictures();
  EnterStage(6);
  RunState.continuesUsed = 1;
  // The argument is the seed, not the stage; its being equal to the block's index below is chance.
  ASSERT_NO_FATAL_FAILURE(LoadStageSeeded(5));
  ReplayData.stages[5] = LiveReplayBlock;
  // The block holds the continues plus one, so a run with 1 stores 2, and 0 is left to mean that
  // nothing was stored.
  ASSERT_EQ(ReplayData.stages[5].continuesUsed, 2) << "stored with the block";

  for (uint8_t stored : {2, 0}) {
    SCOPED_TRACE(stored ? "recorded after a continue" : "older block");
    ReplayData.stages[5].continuesUsed = stored;
    ReleaseStagePictures();
    EnterStage(6);
    RunState.stageChain = 2;
    // Today's count is set to 0, unlike the recorded 1, so the two turns of the loop must part:
    // the stored 2 gives the result and ending B, the stored 0 gives conversation 17 and ending A.
    RunState.continuesUsed = 0;
    ASSERT_NO_FATAL_FAILURE(LoadStageSeeded(5));
    // Prepare6 overwrites the continues, so the count that loading has just set is passed back in.
    // With the default of 0 the recorded branch would be lost.
    Prepare6({"", kPhaseBoss, {{0, 463, 5}}, 0}, {.continues = RunState.continuesUsed});
    RunStageEventsA();
    EXPECT_EQ(StagePhase, stored ? kPhaseResult : kPhaseDialogueFinal);
    EXPECT_EQ(RunState.endingChoice, stored ? 2 : 3);
    EndReplayStage();
  }
  // The record is shared between tests, so the edited block is not left in it.
  ReplayData = ReplayRecord{};
}

}  // namespace
