#include "game/stage/collisions.h"

#include <algorithm>
#include <bit>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/pools/boss_gauge.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/hit_test.h"
#include "game/pools/items.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/pools/player_shots.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/shot_bands.h"

namespace {

constexpr float kShipRadius = 1.6f;
constexpr float kItemRadius = 5.0f;
constexpr int kHitSpark = 1;
constexpr uint8_t kNoUnitsPart = 23;

bool BossFight() {
  return StagePhase == kPhaseBoss || StagePhase == kPhaseMidBoss || StagePhase == kPhaseLastFight;
}

bool Hittable(const Enemy& e) {
  const EnemyStepRef step = CurrentStep(e);
  return e.active == 1 && step.t.hittable[step.s] == 1;
}

float EnemyRadius(const Enemy& e) { return EnemyKindRow(EnemySpriteKind(CurrentStep(e))).radius; }

// Shot `s` lands on the enemy in `slot`; true when the enemy died of it.
bool LandShot(int32_t slot, const PlayerShot& s) {
  Enemy& e = Enemies[slot];
  SpawnEffect(kHitSpark, e.x, e.y, s.drawAngle, 0);
  if (BossFight()) {
    // A boss body never dies of damage: its share goes to the boss's gauge.
    if (e.hp < kBossBodyHp) {
      e.hp -= s.damage;
    } else {
      BossGauge.hp -= s.damage;
      PlayRequestedSe(6);
    }
    if (e.hp > 0) return false;
    const int32_t maxHp = e.maxHp;
    DestroyEnemy(slot);
    BossGauge.hp -= maxHp / 2;
    return true;
  }
  SpawnEffect(kHitSpark, e.x, e.y, s.drawAngle, 0);
  e.hp -= s.damage;
  if (e.hp > 0) return false;
  DestroyEnemy(slot);
  return true;
}

// Tests shot `i` on the enemy in `slot` (centre x, y, radius r); true when the enemy died.
bool TryShot(int32_t slot, float x, float y, float r, int i) {
  PlayerShot& s = PlayerShots[i];
  if (s.active != 1) return false;
  if (!TestHitRadius(x, y, r, s.x, s.y, PlayerShotKindRow(s.kind).radius)) return false;
  const bool destroyed = LandShot(slot, s);
  if (s.vanishes == 1) s.active = 0;
  return destroyed;
}

// Every enemy in slot order against every live shot in slot order. The bands only skip the
// shots that cannot touch the enemy, so the hits and their order are those of the full loop:
// nothing in this pass moves a shot or brings one to life (a hit only ends a vanishing shot).
void CollideShots() {
  static ShotBands bands;
  if (ShotBroadPhase) bands.Build();
  for (int32_t slot = 0; slot < kEnemyCount; ++slot) {
    const Enemy& e = Enemies[slot];
    if (!Hittable(e)) continue;
    const float x = e.x, y = e.y, r = EnemyRadius(e);
    ShotBands::Set near;
    if (!ShotBroadPhase || !bands.Near(x, y, r, &near)) {
      for (int i = 0; i < kPlayerShotCount; ++i)
        if (TryShot(slot, x, y, r, i)) break;
      continue;
    }
    bool destroyed = false;
    for (int w = 0; w < ShotBands::kWords && !destroyed; ++w)
      for (uint64_t bits = near.bits[w]; bits != 0 && !destroyed; bits &= bits - 1)
        destroyed = TryShot(slot, x, y, r, w * 64 + std::countr_zero(bits));
  }
}

bool ShipOpen() {
  const PlayerStateData& p = PlayerState;
  return p.state == kShipPlaying && p.invincible == 0;
}

void CollideBullets() {
  for (EnemyBullet& b : EnemyBullets) {
    if (b.active != 1 || b.timer < 0 || !ShipOpen()) continue;
    const PlayerStateData& p = PlayerState;
    if (!TestHitRadius(p.x, p.y, kShipRadius, b.x, b.y, BulletKindRow(b.kind).radius)) continue;
    b.active = 0;
    b.x = kEnemyParkedX;
    PlayerHit();
  }
}

void CollideBodies() {
  if (!ShipOpen()) return;
  const PlayerStateData& p = PlayerState;
  for (const Enemy& e : Enemies) {
    if (!Hittable(e) || !TestHitRadius(p.x, p.y, kShipRadius, e.x, e.y, EnemyRadius(e))) continue;
    PlayerHit();
    return;
  }
}

int32_t ItemValue(const Item& it, PlayerStateData& p) {
  switch (it.kind) {
    case 1: return static_cast<int32_t>(std::min<uint32_t>(500 + 2 * p.chain, 1000));
    case 2: return static_cast<int32_t>(std::min<uint32_t>(100 + p.chain, 300));
    case 3:
      p.gauge = static_cast<int16_t>(std::min(p.gauge + (p.gauge < 240 ? 2 : 1), 360));
      return static_cast<int32_t>(std::min<uint32_t>(10 + p.chain / 2, 100));
    default: return 0;
  }
}

// The popup stands over the item after a pause in pickups, and scatters while they come fast.
void PopUpValue(const Item& it, int32_t v, const PlayerStateData& p) {
  float x = it.x, y = it.y + 30.0f;
  if (p.chainTimer > 177) {
    if (p.chain < 50) {
      y = it.y + static_cast<float>(GetRandomRange(-30, 30) + 20);
      x = it.x + static_cast<float>(GetRandomRange(-30, 30));
    } else {
      y = it.y + static_cast<float>(GetRandomRange(-60, 60));
      x = it.x + static_cast<float>(GetRandomRange(-60, 60));
    }
  }
  SpawnScorePopup(1, static_cast<int16_t>(v), x, y);
}

void CollectItems() {
  PlayerStateData& p = PlayerState;
  for (Item& it : Items) {
    if (it.active != 1 || p.state != kShipPlaying) continue;
    if (!TestHitRadius(p.x, p.y, kShipRadius, it.x, it.y, kItemRadius)) continue;
    it.active = 0;
    p.itemsToOptions += 1.0f;
    const int32_t v = ItemValue(it, p);
    p.score += static_cast<uint32_t>(v);
    PopUpValue(it, v, p);
    ++p.chain;
    p.chainTimer = 180;
    p.maxChain = std::max(p.maxChain, p.chain);
    PlayRequestedSe(1);
  }
}

float UnitThreshold() {
  switch (RunState.difficulty) {
    case 0: return 100.0f;
    case 1: return 200.0f;
    default: return 300.0f;
  }
}

void GainUnits() {
  PlayerStateData& p = PlayerState;
  if (p.state != kShipPlaying || p.itemsToOptions <= UnitThreshold()) return;
  if (p.options > 0 && p.options < kPlayerOptionMax && RunState.formation[0] != kNoUnitsPart) {
    AddOption();
    AddOption();
    PlayRequestedSe(4);
    SpawnNotice(0, p.x + 55.0f, p.y - 55.0f, 0.0f, 0.0f);
  }
  p.itemsToOptions = 0.0f;
}

}  // namespace

bool ShotBroadPhase = true;

void CollideEnemies() {
  // Nothing in this pass frees an effect or a score popup; items are freed only by the pickups,
  // which come after the kills that drop them.
  const SlotSweep effects(EffectSlots), popups(ScorePopupSlots);
  {
    const SlotSweep items(ItemSlots);
    CollideShots();
  }
  if (RunState.hitDetection != 0) {
    CollideBullets();
    CollideBodies();
  }
  CollectItems();
  GainUnits();
}
