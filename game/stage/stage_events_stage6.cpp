// Stage 6: after its timeline a pair of bodies, a second boss and the main boss, whose fight
// decides the ending. Three lost lives against the main boss lead to the bad ending; a run
// without a continue goes on to the last fight (phase 90); any other run ends with ending B.
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/pools/boss_gauge.h"
#include "game/pools/cutins.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/dialogue.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/stage_events_tables.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

uint8_t* const g = CutInGuards;

constexpr uint8_t kBadEnding = 1;
constexpr uint8_t kEndingB = 2;
constexpr uint8_t kEndingA = 3;
constexpr int16_t kMissesForBadEnding = 3;

bool HpAtOrBelow(int32_t hp) { return BossGauge.hp <= hp; }
bool CutInRuns() { return CutIn.active != 0; }
bool TalkingAt(int16_t line) { return DialogueState.line == line; }

void FadeWhite(float step) { StartFade(5, step, 120.0f, 0.0f, 400.0f, 480.0f); }

void ReplaceCutInSheet(const char* entry) {
  if (StagePictures.cutIn) StagePictures.cutIn->Release();
  StagePictures.cutIn = CreateTexture("stg5.dat", entry, 1, nullptr);
}

void ReplaceBackground(const char* entry) {
  if (StagePictures.background) StagePictures.background->Release();
  StagePictures.background = CreateSurface("stg3.dat", entry, 1, nullptr);
}

// Bullets into items and two passes of destruction, so that whatever the first pass leaves
// behind (followers spawned by death scripts) goes too.
void SweepField() {
  CancelEnemyBullets();
  DestroyAllEnemies();
  DestroyAllEnemies();
}

// The main boss's last form, fought after the conversation at 2,000 or straight away.
void EnterLastForm() {
  SweepField();
  ReshapeSlot(0, 463, 0);
  EventCountdown = 300;
  StagePhase = kPhaseBoss;
}

// The field of the last fight: no units, and the gauge held full.
void StripUnits() {
  ClearOptions();
  PlayerState.options = 0;
}

void HoldGaugeFull() {
  PlaySeAtOnce(8);
  PlayerState.gaugeState = kGaugeHeldFull;
}

void StartLastFight() {
  BossGauge.hp = BossGauge.maxHp = 3000;
  BossGauge.bossId = 8;
  BossGauge.shownHp = 0;
  SpawnEnemy(160, 320, 100, 0, 0, 0);
  StagePhase = kPhaseLastFight;
  EventCountdown = 300;
}

// The fight's end that leads to the result: the regular one and the last fight's.
void EndWithResult() {
  DefeatBoss({.destroyed = 0b1, .removedBefore = 0, .removedAfter = 0});
  FadeWhite(0.002f);
  OpenStageResult();
  EventCountdown = kEventHold;
}

void MainBossAppears() {
  SpawnEnemy(179, 320, 100, 0, 0, 0);
  StagePhase = kPhaseBoss;
  EventCountdown = 300;
  StageMissCount = 0;
}

void RunPairAndSecondBoss() {
  if (WarningEnded()) {
    StartBossFight(22000, 6);
    SpawnEnemy(150, 620, 300, 0, 0, 0);
    SpawnEnemy(151, 20, 300, 0, 0, 1);
    ReplaceEnemySheet("enemy06b");
    StagePhase = kPhaseMidBoss;
    RequestBgm(7);
    EventCountdown = 200;
  }
  if (StagePhase == kPhaseMidBoss && HpAtOrBelow(12000) && SlotRuns(0, 450)) {
    CancelEnemyBullets();
    Enemies[0].hp = Enemies[1].hp = 1000;
    DestroyAllEnemies();
    SpawnEnemy(156, 320, 100, 0, 0, 0);
    EventCountdown = 300;
    FadeWhite(0.004f);
  }
  if (StagePhase == kPhaseMidBoss && HpAtOrBelow(0)) {
    Enemies[0].hp = 1000;
    CancelField();
    FadeWhite(0.005f);
    BossGauge.hp = BossGauge.maxHp = 20000;
    BossGauge.bossId = 7;
    BossGauge.shownHp = 0;
    SpawnEnemy(126, 320, -200, 0, 0, 0);
    StagePhase = kPhaseBoss;
    ReplaceEnemySheet("enemy06");
    ReplaceBackground(RunState.altBackgrounds ? "bgp_06d" : "bgp_06");
    EventCountdown = kEventHold;
  }
}

// The main boss at 2,000: three or more lost lives turn the fight towards the bad ending.
void MainBossAtTwoThousand(EventVariant v) {
  SweepField();
  const bool missedOut = StageMissCount >= kMissesForBadEnding;
  if (v == EventVariant::kStory) {
    if (!missedOut) {
      EnterLastForm();
      return;
    }
    EventCountdown = kEventHold;
    LoadDialogue(16);
    StagePhase = kPhaseDialogueBetween;
    RunState.endingChoice = kBadEnding;
    return;
  }
  if (missedOut) {
    EventCountdown = kEventHold;
    RunState.endingChoice = kBadEnding;
    HoldGaugeFull();
  }
  EnterLastForm();
}

// The main boss at 0: without a continue and without a miss-out the last fight follows.
void MainBossDefeated(EventVariant v) {
  if (RunState.continuesUsed != 0 || RunState.endingChoice != 0) {
    EndWithResult();
    if (RunState.endingChoice == 0) RunState.endingChoice = kEndingB;
    RequestBgm(0);
    return;
  }
  CancelField();
  SpawnEnemy(160, 320, 100, 0, 0, 0);
  ReplaceEnemySheet("enemy06b");
  EventCountdown = kEventHold;
  RunState.endingChoice = kEndingA;
  if (v == EventVariant::kStory) {
    LoadDialogue(17);
    StagePhase = kPhaseDialogueFinal;
    return;
  }
  StripUnits();
  HoldGaugeFull();
  FadeWhite(0.005f);
  StartLastFight();
}

void RunMainBoss(EventVariant v) {
  if (InBossPhase() && SlotRuns(0, 426, 1)) {
    if (v == EventVariant::kStory) {
      LoadDialogue(15);
      StagePhase = kPhaseDialogueBefore;
    } else {
      MainBossAppears();
    }
    RequestBgm(10);
  }
  if (DialogueEndedIn(kPhaseDialogueBefore)) MainBossAppears();
  if (InBossPhase() && HpAtOrBelow(9000) && SlotRuns(0, 479)) {
    CancelField();
    ReshapeSlot(0, 471, 0);
    SpawnEnemy(50, 320, 100, 0, 0, 1);
    EventCountdown = 150;
  }
  if (InBossPhase() && HpAtOrBelow(2000) && SlotRuns(0, 471)) MainBossAtTwoThousand(v);
  if (InBossPhase() && HpAtOrBelow(0)) MainBossDefeated(v);
}

// Conversation 16 is broken twice by a pair of cut-ins: at line 8 cut-in 12 and then 7, at
// line 12 cut-in 8 and then 9, each second one in the first frame after the first has ended.
void RunBadEndingTalk() {
  if (StagePhase != kPhaseDialogueBetween) return;
  if (TalkingAt(8) && g[5] == 0 && g[0] == 0 && !CutInRuns()) {
    g[5] = 1;
    ReplaceCutInSheet("cutin_12");
    StartCutIn(12);
    RequestBgm(0);
  }
  if (StagePhase == kPhaseDialogueBetween && TalkingAt(8) && g[5] == 1 && g[0] == 0 &&
      !CutInRuns()) {
    g[0] = 1;
    ReplaceCutInSheet("cutin_07");
    StartCutIn(7);
  }
  if (StagePhase == kPhaseDialogueBetween && TalkingAt(12) && g[1] == 0 && g[2] == 0 &&
      !CutInRuns()) {
    g[1] = 1;
    StartCutIn(8);
    ReplaceCutInSheet("cutin_08");
  }
  if (StagePhase == kPhaseDialogueBetween && TalkingAt(12) && g[1] == 1 && g[2] == 0 &&
      !CutInRuns()) {
    g[2] = 1;
    StartCutIn(9);
    ReplaceCutInSheet("cutin_09");
    RequestBgm(10);
    HoldGaugeFull();
  }
  if (DialogueEndedIn(kPhaseDialogueBetween)) EnterLastForm();
}

// Conversation 17 before the last fight: a cut-in at line 3, then the white-out that takes the
// units away, then the last fight with its own cut-in.
void RunFinalTalk() {
  if (StagePhase != kPhaseDialogueFinal) return;
  if (TalkingAt(3) && g[3] == 0) {
    g[3] = 1;
    StartCutIn(10);
    ReplaceCutInSheet("cutin_10");
  }
  if (StagePhase == kPhaseDialogueFinal && g[3] == 1 && g[4] == 0 && !CutInRuns()) {
    g[4] = 1;
    StartFade(7, 0.01f, 120.0f, 0.0f, 400.0f, 480.0f);
    PlaySeAtOnce(21);
    StripUnits();
  }
  if (DialogueEndedIn(kPhaseDialogueFinal)) {
    HoldGaugeFull();
    FadeWhite(0.005f);
    StartLastFight();
    StartCutIn(13);
    ReplaceCutInSheet("cutin_09");
  }
}

// The last fight: the field scrolls faster as the boss weakens, and never slower again.
void RunLastFight() {
  if (StagePhase != kPhaseLastFight) return;
  int16_t least = 3;
  if (HpAtOrBelow(2000)) least = 4;
  if (HpAtOrBelow(1000)) least = 5;
  if (ScrollSpeed < least) ScrollSpeed = least;
  if (HpAtOrBelow(0)) {
    EndWithResult();
    RequestBgm(0);
  }
}

}  // namespace

void RunStage6Rows(EventVariant variant) {
  RunPairAndSecondBoss();
  RunMainBoss(variant);
  if (variant == EventVariant::kStory) {
    RunBadEndingTalk();
    RunFinalTalk();
  }
  RunLastFight();
}
