/*
 * Runs the boss fights of stages 1 to 4 and supplies the tests and transitions the other stages'
 * fights share. Each fight is a list of rows tested from top to bottom on every call, keyed on the
 * stage phase, the gauge's hit points and the template a slot holds. A row ends its own condition
 * by changing one of these or a guard. Later rows see that change in the same call, so their order
 * matters.
 */
#include "game/core/music.h"
#include "game/pools/boss_gauge.h"
#include "game/pools/cutins.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_events_tables.h"
#include "game/stage/stage_state.h"

namespace {

// Set to 1 when a cut-in starts, so that a condition that holds for many frames starts it once.
uint8_t& g0 = CutInGuards[0];

// Compares with "at or below" because one frame's damage can jump past the exact threshold.
bool HpAtOrBelow(int32_t hp) { return BossGauge.hp <= hp; }

// Stage 1: one body, then three forms in slots 0-2 that change at 10,000 and 4,000.
void Stage1Wave() {
  SpawnEnemy(2, 320, 100, 0, 0, 0);
  SpawnEnemy(4, 320, 100, 0, 0, 1);
  SpawnEnemy(5, 320, 100, 0, 0, 2);
  StagePhase = kPhaseBoss;
  EventCountdown = 100;
}

void RunStage1(EventVariant v) {
  if (WarningEnded()) {
    StartBossFight(14000, 0);
    // The rows know a spawned body by its spawn number plus 300: 17 here is template 317 below,
    // and 2 in the wave is 302.
    SpawnEnemy(17, 320, -100, 0, 0, 0);
    StagePhase = kPhaseBoss;
  }
  if (DialogueEndedIn(kPhaseDialogueBefore)) Stage1Wave();
  if (InBossPhase() && SlotRuns(0, 317, 1)) {
    if (v == EventVariant::kStory) {
      LoadDialogue(0);
    } else {
      // Practice spawns the wave here and, the phase being 21 without a conversation, once
      // more on the next frame into the same slots.
      Stage1Wave();
    }
    // Comes after the branch because Stage1Wave sets the phase to kPhaseBoss itself.
    StagePhase = kPhaseDialogueBefore;
    RequestBgm(3);
  }
  // Slot 0's template remembers which form the fight has reached. Once it is 303 this row no
  // longer matches, although the gauge stays below 10,000.
  if (InBossPhase() && HpAtOrBelow(10000) && SlotRuns(0, 302)) {
    CancelField();
    ReshapeSlot(0, 303, 0);
    ReshapeSlot(1, 306, 0);
    ReshapeSlot(2, 307, 0);
    DropItemsAtSlot(1, 5);
    DropItemsAtSlot(2, 5);
    EventCountdown = 150;
  }
  // If the gauge drops from 10,500 to 3,900 in one frame, the row above turns 302 into 303 and
  // this one turns it into 308 in the same call.
  if (InBossPhase() && HpAtOrBelow(4000) && SlotRuns(0, 303)) {
    CancelField();
    ReshapeSlot(0, 308, 0);
    ReshapeSlot(1, 306, 6);
    ReshapeSlot(2, 307, 6);
    EventCountdown = 150;
  }
  if (InBossPhase() && HpAtOrBelow(0)) {
    DefeatBoss({.destroyed = 0b1, .removedBefore = 0, .removedAfter = 0});
    // Leaves kPhaseBoss, so the defeat is not repeated on the next frame and the cut-in row below
    // is skipped.
    EndFight(v, 2);
  }
  if (InBossPhase() && SlotRuns(0, 308, 2) && g0 == 0) {
    g0 = 1;
    StartEventCutIn(v, 1);
  }
}

// Stage 2: a body, a trio whose side forms leave at 4,000 for a middle conversation, then one
// new form beside the middle one.
void Stage2Trio() {
  SpawnEnemy(31, 320, 100, 0, 0, 0);
  SpawnEnemy(32, 360, 120, 0, 0, 1);
  SpawnEnemy(33, 280, 120, 0, 0, 2);
  StagePhase = kPhaseBoss;
  EventCountdown = 150;
}

void Stage2LastForm() {
  SpawnEnemy(88, 320, 120, 0, 0, 1);
  StagePhase = kPhaseBoss;
  // The gauge is put at 4,000 of 10,000 even if the last hit took it lower. The 4,000 row does not
  // fire again, since slot 1 now holds 388 instead of 332.
  BossGauge.hp = 4000;
  BossGauge.maxHp = 10000;
  BossGauge.bossId = 1;
  EventCountdown = 150;
}

void RunStage2(EventVariant v) {
  if (WarningEnded()) {
    StartBossFight(10000, 1);
    SpawnEnemy(30, 560, 300, 0, 0, 0);
    StagePhase = kPhaseBoss;
  }
  if (DialogueEndedIn(kPhaseDialogueBefore)) Stage2Trio();
  if (v == EventVariant::kStory && DialogueEndedIn(kPhaseDialogueBetween)) Stage2LastForm();
  if (InBossPhase() && SlotRuns(0, 330, 2)) BeginOpening(v, 3, 3, Stage2Trio);
  if (InBossPhase() && HpAtOrBelow(4000) && SlotRuns(1, 332)) {
    CancelField();
    Enemies[0].hp = 30000;
    // The drops read the positions of slots 1 and 2, so they come before KillEnemy removes the two
    // forms.
    DropItemsAtSlot(1, 5);
    DropItemsAtSlot(2, 5);
    KillEnemy(1);
    KillEnemy(2);
    BeginMiddle(v, 4, Stage2LastForm);
  }
  if (InBossPhase() && HpAtOrBelow(0)) {
    DefeatBoss({.destroyed = 0b1, .removedBefore = 0, .removedAfter = 0b110});
    EndFight(v, 5);
  }
  if (InBossPhase() && SlotRuns(1, 388) && g0 == 0) {
    g0 = 1;
    StartEventCutIn(v, 6);
  }
}

// Stage 3: a body, then one form that reshapes at 6,000 and shows its cut-in on every pass
// through step 11 of its last form.
void Stage3Form() {
  SpawnEnemy(40, 320, 100, 0, 0, 0);
  StagePhase = kPhaseBoss;
  EventCountdown = 150;
}

void RunStage3(EventVariant v) {
  if (WarningEnded()) {
    StartBossFight(14000, 2);
    SpawnEnemy(145, 560, 300, 0, 0, 0);
    StagePhase = kPhaseBoss;
  }
  if (DialogueEndedIn(kPhaseDialogueBefore)) Stage3Form();
  if (InBossPhase() && SlotRuns(0, 445, 2)) BeginOpening(v, 6, 7, Stage3Form);
  if (InBossPhase() && HpAtOrBelow(6000) && SlotRuns(0, 340)) {
    CancelField();
    ReshapeSlot(0, 335, 0);
    EventCountdown = 300;
  }
  if (InBossPhase() && HpAtOrBelow(0)) {
    // Dropped before DefeatBoss, while slot 0 still stands where the boss was.
    DropItemsAtSlot(0, 11);
    DefeatBoss({.destroyed = 0b1, .removedBefore = 0, .removedAfter = 0});
    EndFight(v, 7);
  }
  if (InBossPhase() && SlotRuns(0, 335, 11) && g0 == 0) {
    g0 = 1;
    StartEventCutIn(v, 4);
  }
  // Step 12 rearms the guard that step 11 set. Without this the cut-in would show on the first
  // pass only.
  if (InBossPhase() && SlotRuns(0, 335, 12)) g0 = 0;
}

// Stage 4: a body, then a form that reshapes at 15,000 and at 12,000, where the enemy sheet
// changes and a second body joins it.
void Stage4Form() {
  SpawnEnemy(42, 320, 100, 0, 0, 0);
  StagePhase = kPhaseBoss;
  EventCountdown = 150;
}

void RunStage4(EventVariant v) {
  if (WarningEnded()) {
    StartBossFight(24000, 3);
    SpawnEnemy(177, 560, 300, 0, 0, 0);
    StagePhase = kPhaseBoss;
  }
  if (DialogueEndedIn(kPhaseDialogueBefore)) Stage4Form();
  if (InBossPhase() && SlotRuns(0, 477, 2)) BeginOpening(v, 9, 7, Stage4Form);
  if (InBossPhase() && HpAtOrBelow(15000) && SlotRuns(0, 342)) {
    CancelField();
    ReshapeSlot(0, 346, 0);
    EventCountdown = 150;
  }
  if (InBossPhase() && HpAtOrBelow(12000) && SlotRuns(0, 346)) {
    ReplaceEnemySheet("enemy04_2");
    CancelField();
    ReshapeSlot(0, 413, 0);
    // Spawned after CancelField, so the sweep cannot reach the new body.
    SpawnEnemy(118, 320, 120, 0, 0, 1);
    EventCountdown = 150;
    g0 = 1;
    StartEventCutIn(v, 3);
  }
  if (InBossPhase() && HpAtOrBelow(0)) {
    // Slot 1 is removed before the destruction, so only the boss in slot 0 is marked to explode.
    DefeatBoss({.destroyed = 0b1, .removedBefore = 0b10, .removedAfter = 0});
    EndFight(v, 10);
  }
}

}  // namespace

bool WarningEnded() { return StagePhase == kPhaseWarning && StageBanner.active == 0; }

bool InBossPhase() { return StagePhase == kPhaseBoss; }

// Holds on every frame until the phase moves on, so a row that tests it has to change the phase.
bool DialogueEndedIn(int8_t phase) { return StagePhase == phase && DialogueState.active == 0; }

// Practice calls `afterwards` at once, and that function must set the phase. The story game does
// not call it here: the stage needs its own row on DialogueEndedIn(kPhaseDialogueBefore) that runs
// the same function.
void BeginOpening(EventVariant variant, int32_t block, uint32_t track, void (*afterwards)()) {
  if (variant == EventVariant::kStory) {
    LoadDialogue(block);
    StagePhase = kPhaseDialogueBefore;
  } else {
    afterwards();
  }
  RequestBgm(track);
}

// Works like BeginOpening but waits in kPhaseDialogueBetween and leaves the music as it is.
void BeginMiddle(EventVariant variant, int32_t block, void (*afterwards)()) {
  if (variant == EventVariant::kStory) {
    LoadDialogue(block);
    StagePhase = kPhaseDialogueBetween;
  } else {
    afterwards();
  }
}

void EndFight(EventVariant variant, int32_t block) {
  if (variant == EventVariant::kStory) {
    LoadDialogue(block);
    // The shared outline opens the result panel once this conversation has ended; practice opens
    // it directly.
    StagePhase = kPhaseDialogueAfter;
  } else {
    OpenStageResult();
  }
  EventCountdown = kEventHold;
}

void RunBossRows(int stage, EventVariant variant) {
  switch (stage) {
    case 1: RunStage1(variant); return;
    case 2: RunStage2(variant); return;
    case 3: RunStage3(variant); return;
    case 4: RunStage4(variant); return;
    case 5: RunStage5Rows(variant); return;
    case 6: RunStage6Rows(variant); return;
    default: return;
  }
}
