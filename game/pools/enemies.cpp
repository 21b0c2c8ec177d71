#include "game/pools/enemies.h"

#include "game/pools/table_rows.h"

Enemy Enemies[kEnemyCount]{};
EnemyKind EnemyKinds[kEnemyKindCount]{};
int16_t TimelineIndex = 0;
int16_t TimelineWait = 0;
int16_t TimelineLiveCount = 0;

const EnemyKind& EnemyKindRow(int kind) { return TableRowOrZero(EnemyKinds, kind); }

void InitEnemyKinds() {
  for (int i = 0; i < kEnemyKindCount; ++i) EnemyKinds[i] = EnemyKindTableRow(i);
  for (Enemy& e : Enemies) {
    e.active = 0;
    e.template_ = 0;
  }
  TimelineLiveCount = 0;
}

int32_t SpawnEnemy(int32_t, float, float, float, float, int32_t slot) { return slot; }

void KillEnemy(int32_t) {}
