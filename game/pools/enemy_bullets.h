// The enemy bullet pool and the bullet kind table.
#pragma once

#include <cstdint>

#include "game/data/bullet_kind_table.h"
#include "game/pools/slot_search.h"

struct EnemyBullet {
  uint8_t active;
  int16_t kind;
  int16_t owner;  // slot of the enemy that fired it, -1 none
  float originX, originY;
  float x, y;
  float spin, spinRate;
  float angleC, angleD;
  float turnC, turnD;
  float r, dr;
  float s, ds;
  int16_t timer;  // negative: frames to wait at the origin
  int16_t life;
};
constexpr int kEnemyBulletCount = 600;
extern EnemyBullet EnemyBullets[kEnemyBulletCount];
// Swept by EnemyBulletBurst.
extern SlotSearch BulletSlots;
extern BulletKind BulletKinds[kBulletKindCount];

const BulletKind& BulletKindRow(int kind);

// Stage start: every bullet inactive, the kind table filled.
void InitEnemyBullets();

void FireEnemyBullet(int16_t owner, int16_t kind, int16_t life, float originX, float originY,
                     float r, float s, float dr, float ds, float spin, float spinRate, float angleC,
                     float angleD, float turnC, float turnD, int16_t timer);

// While a burst is open, nothing but FireEnemyBullet changes which bullet slots are live (one
// call of an enemy script is a burst), so each search for a free slot goes on from where the
// last one stopped: the slots below it are all live. Every bullet takes the slot the search from
// slot 0 would give it; a volley into a full pool stops scanning after its first bullet.
class EnemyBulletBurst {
 public:
  EnemyBulletBurst();
  ~EnemyBulletBurst();
  EnemyBulletBurst(const EnemyBulletBurst&) = delete;
  EnemyBulletBurst& operator=(const EnemyBulletBurst&) = delete;
};

// Every bullet removed, without items.
void ClearEnemyBullets();
// Every live bullet turned into a falling item, then removed.
void CancelEnemyBullets();
