// The enemy pool, the enemy kind table and the stage timeline's counters.
#pragma once

#include <cstdint>

#include "game/data/enemy_kind_table.h"
#include "game/data/enemy_template.h"
#include "game/pools/slot_search.h"

struct Enemy {
  uint8_t active;
  int16_t template_;  // 0-299 timeline records, 300-499 the spawnable kinds (kind k = 300 + k)
  int8_t step;        // motion step 0-19
  int32_t hp;         // 10000 or more: a boss body
  int32_t maxHp;
  float angle;      // facing, radians
  float moveAngle;  // direction of motion, radians
  float speed;
  float alpha;
  float scale;
  float x, y;
  int16_t stepTimer;  // frames since the step began
  int16_t timer;      // frames alive, 1..10000 then 1 again
};
constexpr int kEnemyCount = 300;
// Slots below this one are handed out only to callers naming a slot (the boss bodies).
constexpr int kEnemyFirstFreeSlot = 10;
constexpr int16_t kEnemyKindTemplateBase = 300;
// Where a freed enemy is parked: right of the field.
constexpr float kEnemyParkedX = 800.0f;
// hp from which an enemy is a boss body.
constexpr int32_t kBossBodyHp = 10000;
extern Enemy Enemies[kEnemyCount];
extern EnemyKind EnemyKinds[kEnemyKindCount];

// The next timeline record to spawn, frames since the last timeline spawn, and the live enemies
// that came from the timeline.
extern int16_t TimelineIndex;
extern int16_t TimelineWait;
extern int16_t TimelineLiveCount;

const EnemyKind& EnemyKindRow(int kind);

// The template record an enemy was made from; a record of zeros for an index outside the table.
const EnemyTemplate& EnemyTemplateOf(const Enemy& e);

// The step an enemy is in: its template and a step index that is always 0-19. A step outside
// 0-19 (only a careless write can make one) reads as step 0 of a record of zeros.
struct EnemyStepRef {
  const EnemyTemplate& t;
  int s;
};
EnemyStepRef CurrentStep(const Enemy& e);

// The kind row a step's sprite kind names: kinds outside 0-199 read as row 0 (nothing drawn,
// no radius, no explosion).
int EnemySpriteKind(const EnemyStepRef& step);

// Stage start: fills the kind table and clears the pool.
void InitEnemyKinds();

// Enemies are freed by KillEnemy, by their death and by InitEnemyKinds.
extern SlotSearch EnemySlots;

// The first free slot from 10 on, or 10 when every one is live.
int32_t FreeEnemySlot();

// Makes a live enemy of template `templateIndex` in `slot` at (x, y), as its step 0 begins;
// angles of exactly 0 take step 0's. Makes the step's effect.
void StartEnemy(int32_t slot, int32_t templateIndex, float x, float y, float angle,
                float moveAngle);

// Spawns kind `kind` (template kind + 300) at (x, y); angles of 0 take the template's. `slot`
// below 0 takes the first free slot from 10 on. Returns the slot.
int32_t SpawnEnemy(int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot);

// Takes the enemy away without explosion, drops or score; its bullets fly on without an owner.
void KillEnemy(int32_t slot);
