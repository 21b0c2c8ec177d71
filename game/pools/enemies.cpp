#include "game/pools/enemies.h"

#include "game/pools/effects.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/table_rows.h"

Enemy Enemies[kEnemyCount]{};
EnemyKind EnemyKinds[kEnemyKindCount]{};
SlotSearch EnemySlots;
int16_t TimelineIndex = 0;
int16_t TimelineWait = 0;
int16_t TimelineLiveCount = 0;

const EnemyKind& EnemyKindRow(int kind) { return TableRowOrZero(EnemyKinds, kind); }

const EnemyTemplate& EnemyTemplateOf(const Enemy& e) {
  return TableRowOrZero(EnemyTemplates, e.template_);
}

EnemyStepRef CurrentStep(const Enemy& e) {
  static const EnemyTemplate kZero{};
  if (e.step < 0 || e.step >= static_cast<int>(kTemplateSteps)) return {kZero, 0};
  return {EnemyTemplateOf(e), e.step};
}

int EnemySpriteKind(const EnemyStepRef& step) {
  const int k = step.t.spriteKind[step.s];
  return k >= 0 && k < kEnemyKindSecondFrame ? k : 0;
}

void InitEnemyKinds() {
  for (int i = 0; i < kEnemyKindCount; ++i) EnemyKinds[i] = EnemyKindTableRow(i);
  // Every record whole, as the program starts with it: a free slot is still read (the aims
  // taken from slot 0 before a boss holds it), so what an earlier stage or playback left in
  // one would steer this stage's bullets, and a replay of it would go another way.
  for (Enemy& e : Enemies) e = Enemy{};
  EnemySlots.Freed(0);
  TimelineLiveCount = 0;
}

int32_t FreeEnemySlot() {
  const int i = EnemySlots.Find(Enemies, kEnemyFirstFreeSlot, kEnemyCount);
  return i < 0 ? kEnemyFirstFreeSlot : i;
}

void StartEnemy(int32_t slot, int32_t templateIndex, float x, float y, float angle,
                float moveAngle) {
  Enemy& e = Enemies[slot];
  e.template_ = static_cast<int16_t>(templateIndex);
  const EnemyTemplate& t = EnemyTemplateOf(e);
  e.hp = e.maxHp = t.hp;
  e.x = x;
  e.y = y;
  e.alpha = t.alpha;
  e.scale = t.scale;
  e.active = 1;
  e.step = 0;
  e.stepTimer = 0;
  e.timer = 0;
  e.angle = angle == 0.0f ? t.angle[0] : angle;
  e.moveAngle = moveAngle == 0.0f ? t.moveAngle[0] : moveAngle;
  e.speed = t.speed[0];
  SpawnEffect(t.stepEffect[0], x, y, 0.0f, 0);
}

int32_t SpawnEnemy(int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot) {
  if (slot < 0 || slot >= kEnemyCount) slot = FreeEnemySlot();
  StartEnemy(slot, kind + kEnemyKindTemplateBase, x, y, angle, moveAngle);
  return slot;
}

void KillEnemy(int32_t slot) {
  if (slot < 0 || slot >= kEnemyCount) return;
  Enemies[slot].active = 0;
  Enemies[slot].x = kEnemyParkedX;
  EnemySlots.Freed(slot);
  for (EnemyBullet& b : EnemyBullets)
    if (b.active && b.owner == slot) b.owner = -1;
}
