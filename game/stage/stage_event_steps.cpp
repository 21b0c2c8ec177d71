/*
 * Provides the building blocks the boss fights are assembled from. They act on shared state: the
 * enemy slots, the boss gauge, the stage phase and the stage pictures. A fight is opened by
 * filling the gauge, changed by reshaping slots and closed by DefeatBoss, whose result
 * OpenStageResult then puts on show.
 */
#include "game/stage/stage_event_steps.h"

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/pools/boss_gauge.h"
#include "game/pools/effects.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/items.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

constexpr int kBossSlots = 6;
constexpr int32_t kReshapedHp = 30000;
// A boss body set to this dies in the next DestroyAllEnemies.
constexpr int32_t kDefeatedBodyHp = 1000;

void RemoveSlots(uint8_t mask) {
  for (int s = 0; s < kBossSlots; ++s)
    if (mask & (1u << s)) KillEnemy(s);
}

}  // namespace

void ClearField() {
  ClearEnemyBullets();
  DestroyAllEnemies();
}

void CancelField() {
  CancelEnemyBullets();
  DestroyAllEnemies();
}

bool SlotRuns(int slot, int16_t templateIndex) { return Enemies[slot].template_ == templateIndex; }

bool SlotRuns(int slot, int16_t templateIndex, int8_t step) {
  return SlotRuns(slot, templateIndex) && Enemies[slot].step == step;
}

void ReshapeSlot(int slot, int16_t templateIndex, int8_t step) {
  Enemy& e = Enemies[slot];
  e.template_ = templateIndex;
  e.step = step;
  e.stepTimer = 0;
  // These are the body's own hit points. The fight's progress is kept in BossGauge.hp, which a
  // reshape leaves alone.
  e.hp = kReshapedHp;
}

void DropItemsAtSlot(int slot, int16_t value) {
  DropItems(value, Enemies[slot].x, Enemies[slot].y);
}

void StartBossFight(int32_t hp, uint8_t bossId) {
  ClearField();
  BossGauge.hp = hp;
  BossGauge.maxHp = hp;
  BossGauge.shownHp = 0;
  BossGauge.bossId = bossId;
}

// The order decides how each slot goes: those removed first miss the destruction, the marked ones
// die in it, and the last group is taken away after it. A mask of 0b110 means slots 1 and 2.
void DefeatBoss(const BossDefeat& defeat) {
  CancelEnemyBullets();
  RemoveSlots(defeat.removedBefore);
  for (int s = 0; s < kBossSlots; ++s)
    if (defeat.destroyed & (1u << s)) Enemies[s].hp = kDefeatedBodyHp;
  DestroyAllEnemies();
  RemoveSlots(defeat.removedAfter);

  const int32_t stage = RunState.stage;
  uint32_t bonus = 0;
  if (PlayerState.gaugeState == kGaugeBomb) {
    bonus = static_cast<uint32_t>(stage * 10000);
    RunState.points += static_cast<uint32_t>(stage * 10);
    SpawnEffect(15, 0, 0, 0, 0);
    SpawnEffect(16, 0, 0, 0, 0);
  }
  const int32_t survivors = PlayerState.lives + PlayerState.options;
  // On stage 3 with the gauge in its bomb state, 2 lives, 4 options and a longest chain of 150
  // give 30,000 + 6 * 150 = 30,900.
  bonus += static_cast<uint32_t>(survivors) * PlayerState.maxChain;
  PlayerState.stageBonus = bonus;
}

void OpenStageResult() {
  TimelineIndex = 0;
  StagePhase = kPhaseResult;
  // The four entries start at -200, -400, -600 and -800.
  for (int k = 0; k < 4; ++k) StageResultPanel.alpha[k] = -200 * (k + 1);
  StageResultPanel.shown = 1;
}

void PlaySeAtOnce(int32_t id) {
  if (id >= 0 && id < kSoundEffectTableSize) SePlayFlags[id] = 1;
  PlayRequestedSe(id);
}

void StartEventCutIn(EventVariant variant, int32_t number) {
  if (variant == EventVariant::kStory) StartCutIn(number);
}

namespace {

template <typename T>
void Replace(T*& picture, T* fresh) {
  // The new picture was created before this call, as its argument. A null slot has nothing to
  // release and simply takes the new one.
  if (picture) picture->Release();
  picture = fresh;
}

}  // namespace

void ReplaceEnemySheet(const char* entry) {
  Replace(StagePictures.enemy, CreateTexture("stg3.dat", entry, 1, nullptr));
}

void ReplaceBackground(const char* entry) {
  Replace(StagePictures.background, CreateSurface("stg3.dat", entry, 1, nullptr));
}

void ReplaceCutInSheet(const char* entry) {
  Replace(StagePictures.cutIn, CreateTexture("stg5.dat", entry, 1, nullptr));
}

void StartBossWarning() {
  ClearField();
  // The banner goes up together with the phase, because WarningEnded holds as soon as the phase is
  // kPhaseWarning and the banner is down.
  StageBanner.active = 1;
  StageBanner.timer = 0;
  StageBanner.kind = 1;
  StagePhase = kPhaseWarning;
  EventCountdown = kEventHold;
}
