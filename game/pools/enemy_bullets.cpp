#include "game/pools/enemy_bullets.h"

#include "game/pools/table_rows.h"

EnemyBullet EnemyBullets[kEnemyBulletCount]{};
BulletKind BulletKinds[kBulletKindCount]{};

const BulletKind& BulletKindRow(int kind) { return TableRowOrZero(BulletKinds, kind); }

void InitEnemyBullets() {
  for (EnemyBullet& b : EnemyBullets) b.active = 0;
  for (int i = 0; i < kBulletKindCount; ++i) BulletKinds[i] = BulletKindTableRow(i);
}

void FireEnemyBullet(int16_t, int16_t, int16_t, float, float, float, float, float, float, float,
                     float, float, float, float, float, int16_t) {}

void ClearEnemyBullets() {
  for (EnemyBullet& b : EnemyBullets) {
    b.active = 0;
    b.timer = -1;
    b.x = 800.0f;
  }
}

void CancelEnemyBullets() {}
