// Stage 5: a mid-boss stops the timeline at record 79, the timeline then goes on (phase 4) to
// the boss warning, and the boss's last form swaps the background and the enemy sheet, with
// two cut-ins one after the other.
#include <algorithm>

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/pools/boss_gauge.h"
#include "game/pools/cutins.h"
#include "game/pools/enemies.h"
#include "game/pools/items.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_events_tables.h"

namespace {

constexpr int16_t kMidBossRecord = 79;
constexpr float kStraightDown = 1.5708f;

uint8_t& g0 = CutInGuards[0];
uint8_t& g1 = CutInGuards[1];

bool HpAtOrBelow(int32_t hp) { return BossGauge.hp <= hp; }

bool PlayingOnClearField() { return PlayerState.state == kShipPlaying && TimelineLiveCount == 0; }

// The record the mid-boss waits for. A timeline that ends before it has the mid-boss come once
// it is over, or the stage would wait in phase 5 for good.
int16_t MidBossRecord() { return std::min<int16_t>(kMidBossRecord, TemplateUsedCount); }

void FadeTheField(float step) { StartFade(5, step, 120.0f, 0.0f, 400.0f, 480.0f); }

// The mid-boss and the timeline after it.
void RunTimelineRows() {
  if (StagePhase == kPhaseMidBoss && HpAtOrBelow(1500) && SlotRuns(0, 380)) {
    CancelField();
    ReshapeSlot(0, 381, 0);
    DropItemsAtSlot(0, 5);
    EventCountdown = 200;
  }
  if (StagePhase == kPhaseMidBoss && HpAtOrBelow(0)) {
    // No stage bonus: the stage goes on.
    DropItemsAtSlot(0, 11);
    CancelField();
    KillEnemy(0);
    StagePhase = kPhaseSecondTimeline;
  }
  if (StagePhase == kPhaseSecondTimeline && PlayingOnClearField() &&
      TimelineIndex == TemplateUsedCount)
    StartBossWarning();
}

// After the opening conversation: the body and its two sides.
void BossTrio() {
  SpawnEnemy(99, 320, 100, 0, 0, 0);
  SpawnEnemy(97, 570, 200, 0, 0, 1);
  SpawnEnemy(98, 70, 200, 0, 0, 2);
  StagePhase = kPhaseBoss;
  EventCountdown = 200;
}

// The last form: two bodies falling in, two from the sides, and the stage's look changes
// (the background whatever the player's choice of backgrounds).
void LastForm() {
  SpawnEnemy(119, 330, -250, 0, kStraightDown, 0);
  SpawnEnemy(120, 320, -350, 0, kStraightDown, 1);
  SpawnEnemy(130, 0, 150, 0, 0, 4);
  SpawnEnemy(131, 640, 150, 0, 0, 5);
  ReplaceBackground("bgp_05c");
  ReplaceEnemySheet("enemy05b");
  FadeTheField(0.04f);
  AmbientEffects = 0;
  EventCountdown = 500;
  StagePhase = kPhaseBoss;
}

void RunBossFightRows(EventVariant v) {
  if (WarningEnded()) {
    StartBossFight(29000, 5);
    SpawnEnemy(96, 320, -100, 0, 0, 0);
    StagePhase = kPhaseBoss;
  }
  if (InBossPhase() && SlotRuns(0, 396, 1)) BeginOpening(v, 12, 5, BossTrio);
  if (DialogueEndedIn(kPhaseDialogueBefore)) BossTrio();
  if (InBossPhase() && HpAtOrBelow(21000) && SlotRuns(0, 399)) {
    CancelField();
    ReshapeSlot(0, 396, 4);
    DropItemsAtSlot(0, 5);
    SpawnEnemy(101, 400, -50, 0, 0, 1);
    EventCountdown = 100;
  }
  if (InBossPhase() && HpAtOrBelow(18000) && SlotRuns(1, 401)) {
    CancelField();
    ReshapeSlot(1, 397, 2);
    DropItemsAtSlot(1, 5);
    SpawnEnemy(105, 240, -50, 0, 0, 2);
    EventCountdown = 100;
  }
  if (InBossPhase() && HpAtOrBelow(15000) && SlotRuns(2, 405)) {
    // The drop goes where slot 2 stood: the destruction parks a freed slot off the field.
    const float x = Enemies[2].x, y = Enemies[2].y;
    Enemies[1].hp = 1000;
    Enemies[2].hp = 1000;
    CancelField();
    DropItems(5, x, y);
    BeginMiddle(v, 13, LastForm);
  }
  if (v == EventVariant::kStory && DialogueEndedIn(kPhaseDialogueBetween)) {
    LastForm();
    g0 = 1;
    StartCutIn(5);
  }
  if (InBossPhase() && HpAtOrBelow(0)) {
    DefeatBoss({.destroyed = 0b110011, .removedBefore = 0, .removedAfter = 0});
    ReplaceBackground(RunState.altBackgrounds ? "bgp_05d" : "bgp_05");
    FadeTheField(0.05f);
    EndFight(v, 14);
  }
  // Cut-in 11 follows cut-in 5 as soon as that one has ended.
  if (v == EventVariant::kStory && InBossPhase() && g0 == 1 && g1 == 0) {
    ReplaceCutInSheet("cutin_11");
    StartCutIn(11);
    g1 = 1;
  }
}

}  // namespace

void RunStage5TimelineWait() {
  if (StagePhase != kPhaseTimeline || !PlayingOnClearField() || TimelineIndex != MidBossRecord())
    return;
  StartBossFight(6000, 4);
  SpawnEnemy(80, 320, 100, 0, 0, 0);
  StagePhase = kPhaseMidBoss;
  EventCountdown = 300;
}

void RunStage5Rows(EventVariant variant) {
  RunTimelineRows();
  RunBossFightRows(variant);
}
