// The worst frame of a boss fight, shared by the stage benchmarks: every pool full (300 enemies
// in hittable steps on the field, 600 flying bullets, 300 shots, 600 items, 300 effects, 600
// popups, 20 notices, 10 units), and a snapshot to restore it from outside the timed region.
#pragma once

#include <cstring>

#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/pools/pools.h"
#include "game/stage/stage_passes.h"

namespace full_pools {

// Overwrites the game's global pools with a fixed, repeatable load and keeps a copy of it.
// FillPools comes first, then Take on a PoolSnapshot, then Restore before each further run that
// should start from the same frame. The copy covers the ship, the pools and the boss gauge;
// RunState, StagePhase, the enemy templates and the kind tables are outside it, so a change made
// to those during a run carries over into the next.
constexpr int16_t kSprite = 5;

struct PoolSnapshot {
  PlayerStateData player;
  Enemy enemies[kEnemyCount];
  EnemyBullet bullets[kEnemyBulletCount];
  PlayerShot shots[kPlayerShotCount];
  PlayerOption units[kPlayerOptionCount];
  Item items[kItemCount];
  ScorePopup popups[kScorePopupCount];
  Notice notices[kNoticeCount];
  Effect effects[kEffectCount];
  BossGaugeData gauge;

  void Take() {
    player = PlayerState;
    // The byte count comes from the member, here and in Restore, so each array must keep the
    // element type and length of its global.
    std::memcpy(enemies, Enemies, sizeof enemies);
    std::memcpy(bullets, EnemyBullets, sizeof bullets);
    std::memcpy(shots, PlayerShots, sizeof shots);
    std::memcpy(units, PlayerOptions, sizeof units);
    std::memcpy(items, Items, sizeof items);
    std::memcpy(popups, ScorePopups, sizeof popups);
    std::memcpy(notices, Notices, sizeof notices);
    std::memcpy(effects, Effects, sizeof effects);
    gauge = BossGauge;
  }
  void Restore() const {
    PlayerState = player;
    std::memcpy(Enemies, enemies, sizeof enemies);
    std::memcpy(EnemyBullets, bullets, sizeof bullets);
    std::memcpy(PlayerShots, shots, sizeof shots);
    std::memcpy(PlayerOptions, units, sizeof units);
    std::memcpy(Items, items, sizeof items);
    std::memcpy(ScorePopups, popups, sizeof popups);
    std::memcpy(Notices, notices, sizeof notices);
    std::memcpy(Effects, effects, sizeof effects);
    BossGauge = gauge;
  }
};

// Deterministic spread over the field.
inline float Spread(int i, int n, float lo, float hi) {
  // The index wraps at n and hi itself is never reached: with n = 20 over 130 to 510 the step is
  // 19, so i = 19 gives 491 and i = 20 is back at 130.
  return lo + (hi - lo) * float(i % n) / float(n);
}

inline void FillPools() {
  // The reset has to precede the flags below, which it would otherwise wipe.
  RunState = RunStateData{};
  RunState.hitDetection = 1;
  RunState.soundOn = 0;
  std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
  InitEnemyKinds();
  InitEnemyBullets();
  InitPlayerShots();
  InitEffects();
  InitNoticeKinds();
  FillFormationParts();
  ClearItems();
  ClearScorePopups();
  // Set after InitEnemyKinds, so that the table's own setup cannot replace this radius.
  EnemyKinds[kSprite].radius = 12.0f;
  // The one template all the enemies share; the rest of the table stays zeroed.
  EnemyTemplate& t = EnemyTemplates[301];
  t.length[0] = 30000;
  t.spriteKind[0] = kSprite;
  t.hittable[0] = 1;
  t.speed[0] = 0.0f;

  PlayerStateData& p = PlayerState;
  p = PlayerStateData{};
  p.state = kShipPlaying;
  p.lives = 5;
  p.invincible = 1000;  // every bullet test runs; none ends the frame's work with a hit
  p.x = 320.0f;
  p.y = 440.0f;
  ClearOptions();
  for (int i = 0; i < kPlayerOptionMax; ++i) AddOption();

  for (int i = 0; i < kEnemyCount; ++i) {
    Enemy& e = Enemies[i];
    e = Enemy{};
    e.active = 1;
    e.template_ = 301;
    e.hp = e.maxHp = 9000;
    e.alpha = e.scale = 1.0f;
    // The remainder picks one of 20 columns and the quotient one of 15 rows, so 300 enemies get a
    // place each: i = 45 is column 5, row 2, at x = 225 and y = 57.3.
    e.x = Spread(i, 20, 130.0f, 510.0f);
    e.y = Spread(i / 20, 15, 20.0f, 300.0f);
  }
  for (int i = 0; i < kEnemyBulletCount; ++i) {
    EnemyBullet& b = EnemyBullets[i];
    b = EnemyBullet{};
    b.active = 1;
    b.kind = 1;
    b.owner = -1;
    b.originX = Spread(i, 30, 130.0f, 510.0f);
    b.originY = Spread(i / 30, 20, 20.0f, 380.0f);
    b.s = 1.0f;
    b.ds = 0.5f;
    // A quarter turn in radians; the shots below take the same angle with the opposite sign.
    b.angleD = 1.5707964f;
    b.life = 30000;
  }
  for (int i = 0; i < kPlayerShotCount; ++i) {
    PlayerShot& s = PlayerShots[i];
    s = PlayerShot{};
    s.active = 1;
    s.kind = 1;
    s.x = Spread(i, 30, 130.0f, 510.0f);
    s.y = Spread(i / 30, 10, 30.0f, 400.0f);
    s.speed = 12.0f;
    s.damage = 1;
    s.heading = -1.5707964f;
    s.life = 100;
  }
  for (int i = 0; i < kItemCount; ++i) {
    Item& it = Items[i];
    it = Item{};
    it.active = 1;
    // Cycles through kinds 1, 2 and 3, so each makes up a third of the pool.
    it.kind = static_cast<uint8_t>(1 + i % 3);
    it.x = Spread(i, 30, 130.0f, 510.0f);
    it.y = Spread(i / 30, 20, 0.0f, 300.0f);
    it.gravity = 0.05f;
  }
  // The height is fixed and there are 30 columns, so the 600 popups lie 20 deep on each spot.
  for (int i = 0; i < kScorePopupCount; ++i)
    ScorePopups[i] = ScorePopup{1, 1, 0, Spread(i, 30, 130.0f, 510.0f), 200.0f, 500};
  for (int i = 0; i < kNoticeCount; ++i) Notices[i] = Notice{1, 1, 0, 300.0f, 300.0f, 0.0f, -0.5f};
  for (int i = 0; i < kEffectCount; ++i) {
    Effect& e = Effects[i];
    e = Effect{};
    e.active = 1;
    e.kind = 1;
    e.x = Spread(i, 30, 130.0f, 510.0f);
    e.y = 250.0f;
    e.scale = e.alpha = 1.0f;
    e.life = 30000;
  }
  BossGauge = BossGaugeData{30000, 30000, 0, 0};
  StagePhase = kPhaseBoss;
}

}  // namespace full_pools
