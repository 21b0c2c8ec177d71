// An enemy's death: its explosion, its bullets turned into items, its drops, its death script
// and its score.
#include <cstdint>

#include "game/core/game_math.h"
#include "game/core/sound_effects.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/items.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/stage/enemy_passes.h"

namespace {

// Two gauge states count as lit for the flashes and the bullet items; Drop tests kGaugeBomb alone.
bool BombLit() {
  return PlayerState.gaugeState == kGaugeBomb || PlayerState.gaugeState == kGaugeHeldFull;
}

// n effects of `kind`: the first on the enemy, the others scattered around it and delayed by
// 10 frames each.
void Burst(int32_t n, int32_t kind, float x, float y) {
  if (n <= 0) return;
  SpawnEffect(kind, x, y, 0.0f, 0);
  for (int32_t i = 1; i < n; ++i) {
    // The count also sets the spread: n = 5 scatters within 50 pixels, with delays of 10 to 40
    // frames. The y offset is drawn before the x offset, and swapping them would change what a
    // replay shows.
    const int32_t ry = GetRandomRange(-10 * n, 10 * n);
    const int32_t rx = GetRandomRange(-10 * n, 10 * n);
    SpawnEffect(kind, x + static_cast<float>(rx), y + static_cast<float>(ry), 0.0f, -10 * i);
  }
}

// The flashes a kill earns while the bomb is lit.
void Bonus(int32_t m, float x, float y) {
  if (!BombLit()) return;
  for (int32_t i = 0; i < m; ++i) SpawnEffect(6, x, y, 0.0f, 0);
}

// The range of the code picks the effect kind and sound, the rest is the count. Code 105 gives
// five effects of kind 2, eight flashes if the bomb is lit, and sound 13. Codes 100 and 200 belong
// to the lower range, 300 to the top one.
void Explode(int32_t code, float x, float y) {
  if (code <= 100) {
    Burst(code, 17, x, y);
    Bonus(code + 3, x, y);
    PlayRequestedSe(2);
  } else if (code <= 200) {
    Burst(code - 100, 2, x, y);
    Bonus(code - 97, x, y);
    PlayRequestedSe(13);
  } else if (code < 300) {
    Burst(code - 200, 18, x, y);
    PlayRequestedSe(2);
  } else {
    Burst(code - 300, 2, x, y);
    Bonus(code - 297, x, y);
    SePlayFlags[24] = 1;
    PlayRequestedSe(24);
    SpawnEffect(4, x, y, 0.0f, 0);
  }
}

void BulletsIntoItems(int32_t slot) {
  // While the bomb is lit the bullets become items of kind 2, otherwise of kind 3.
  const uint8_t kind = BombLit() ? 2 : 3;
  for (EnemyBullet& b : EnemyBullets) {
    if (!b.active || b.owner != slot) continue;
    b.active = 0;
    SpawnPoppingItem(kind, b.x, b.y, 0.05f);
  }
}

void DropFan(int16_t kind, int32_t count, int32_t centre, float x, float y) {
  for (int32_t i = 0; i < count; ++i) SpawnItem(kind, i, centre, x, y, kItemPopping);
}

// The hundreds of the value count the large items, the remainder the small ones. A value of 203
// with a formation drop of 1 becomes 303: three small and three large, or six of each in the bomb
// state, where the large ones are kind 2 instead of 3.
void Drop(int16_t itemValue, float x, float y) {
  int32_t v = itemValue;
  if (PlayerState.options >= 1)
    v += 100 * FormationPartRow(FormationTypeOf(PlayerState.formationType)).drop;
  const int32_t large = v / 100, small = v % 100, centre = itemValue % 100;
  if (PlayerState.gaugeState == kGaugeBomb) {
    DropFan(1, 2 * small, centre, x, y);
    DropFan(2, 2 * large, centre, x, y);
  } else {
    DropFan(1, small, centre, x, y);
    DropFan(3, large, centre, x, y);
  }
}

}  // namespace

void DestroyEnemy(int32_t slot) {
  if (slot < 0 || slot >= kEnemyCount) return;
  Enemy& e = Enemies[slot];
  const EnemyStepRef step = CurrentStep(e);
  const float x = e.x, y = e.y;
  Explode(EnemyKindRow(EnemySpriteKind(step)).explosion, x, y);
  BulletsIntoItems(slot);
  Drop(EnemyTemplateOf(e).itemValue, x, y);
  // The death script runs while the enemy is still active and in place; the slot is released only
  // afterwards. The score is also read before template_ is cleared.
  EnemyScriptDoor(slot, step.t.deathScriptId[step.s], 1);
  const int16_t score = EnemyTemplateOf(e).score;
  e.active = 0;
  e.template_ = 0;
  e.x = kEnemyParkedX;
  // Widening through int32_t keeps the sign, so a negative score lowers the total.
  PlayerState.score += static_cast<uint32_t>(static_cast<int32_t>(score));
}

void DestroyAllEnemies() {
  // Enemies with kBossBodyHp or more are spared. Each slot is tested as the loop reaches it, after
  // the death scripts of the slots before it.
  for (int32_t slot = 0; slot < kEnemyCount; ++slot)
    if (Enemies[slot].active == 1 && Enemies[slot].hp < kBossBodyHp) DestroyEnemy(slot);
}
