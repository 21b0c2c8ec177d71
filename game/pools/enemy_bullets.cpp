/*
 * Fills, clears and cancels the enemy bullet pool. FireEnemyBullet writes one slot from its
 * arguments, and an EnemyBulletBurst around a volley opens and closes the slot search by its
 * lifetime. CancelEnemyBullets turns live bullets into items and ends in ClearEnemyBullets, which
 * also resets the slot search.
 */
#include "game/pools/enemy_bullets.h"

#include <algorithm>

#include "game/core/game_math.h"
#include "game/pools/items.h"
#include "game/pools/player.h"
#include "game/pools/table_rows.h"

EnemyBullet EnemyBullets[kEnemyBulletCount]{};
BulletKind BulletKinds[kBulletKindCount]{};
SlotSearch BulletSlots;

const BulletKind& BulletKindRow(int kind) { return TableRowOrZero(BulletKinds, kind); }

void InitEnemyBullets() {
  for (EnemyBullet& b : EnemyBullets) b.active = 0;
  BulletSlots.Freed(0);
  for (int i = 0; i < kBulletKindCount; ++i) BulletKinds[i] = BulletKindTableRow(i);
}

namespace {

// The last slot is never handed out: a full pool overwrites slot 0 instead.
constexpr int kFireableBullets = kEnemyBulletCount - 1;

// The first free fireable slot; slot 0 (overwritten, it stays live) when there is none.
int FreeBulletSlot() { return std::max(BulletSlots.Find(EnemyBullets, 0, kFireableBullets), 0); }

int FreeItemSlot(int whenFull) {
  const int i = ItemSlots.Find(Items, 0, kItemCount);
  return i < 0 ? whenFull : i;
}

}  // namespace

void FireEnemyBullet(int16_t owner, int16_t kind, int16_t life, float originX, float originY,
                     float r, float s, float dr, float ds, float spin, float spinRate, float angleC,
                     float angleD, float turnC, float turnD, int16_t timer) {
  // Only the origin and the motion values are set; x and y keep what the slot last held.
  EnemyBullet& b = EnemyBullets[FreeBulletSlot()];
  b.active = 1;
  b.kind = kind;
  b.owner = owner;
  b.originX = originX;
  b.originY = originY;
  b.spin = spin;
  b.spinRate = spinRate;
  b.angleC = angleC;
  b.angleD = angleD;
  b.turnC = turnC;
  b.turnD = turnD;
  b.r = r;
  b.dr = dr;
  b.s = s;
  b.ds = ds;
  b.timer = timer;
  b.life = life;
}

EnemyBulletBurst::EnemyBulletBurst() { BulletSlots.Open(); }

EnemyBulletBurst::~EnemyBulletBurst() { BulletSlots.Close(); }

void ClearEnemyBullets() {
  BulletSlots.Freed(0);
  for (EnemyBullet& b : EnemyBullets) {
    b.active = 0;
    b.timer = -1;
    b.x = 800.0f;
  }
}

void CancelEnemyBullets() {
  // While the bomb is active or held full the items are kind 2, otherwise kind 3.
  const uint8_t kind = PlayerState.gaugeState == 2 || PlayerState.gaugeState == 3 ? 2 : 3;
  int slot = 0;
  for (EnemyBullet& b : EnemyBullets) {
    if (b.active != 1) continue;
    b.active = 0;
    // The last slot used is the fallback, so once the item pool is full the remaining bullets all
    // overwrite that one item instead of spreading over others.
    slot = FreeItemSlot(slot);
    Item& item = Items[slot];
    item.active = 1;
    item.kind = kind;
    item.x = b.x;
    item.y = b.y;
    item.vx = 0.0f;
    item.vy = -2.0f;
    item.gravity = 0.1f;
    item.angle = 0;
    item.state = 3;
    item.frame = static_cast<int16_t>(GetRandomRange(0, 50));
  }
  // Also parks every bullet at x 800 with timer -1, including slots the loop skipped. It must come
  // after the loop, which still needs the bullets' active flags and positions.
  ClearEnemyBullets();
}
