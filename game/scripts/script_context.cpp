/*
 * Turns what a script asks for into reads of the enemy and player records and calls through
 * ScriptDoor. Timer, position, heading and aim are copied once by the constructor and stay fixed
 * for the call, while the accessors read the records anew each time. Actions and random draws go
 * through the door's function table, so replacing its entries redirects them but not the reads.
 */
#include "game/scripts/script_context.h"

#include <cmath>

#include "game/core/game_math.h"
#include "game/core/sound_effects.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"

namespace {

// Guards the writers below: a slot outside the pool, such as -1, makes the write do nothing.
bool IsEnemySlot(int32_t slot) { return slot >= 0 && slot < kEnemyCount; }

void WriteStep(int32_t slot, int8_t step) {
  if (IsEnemySlot(slot)) Enemies[slot].step = step;
}

void WriteHp(int32_t slot, int32_t hp) {
  if (IsEnemySlot(slot)) Enemies[slot].hp = hp;
}

void OpenNoRule(int32_t) {}

// The direction from (fromX, fromY) to (toX, toY), the differences taken in single precision.
float Bearing(float fromX, float fromY, float toX, float toY) {
  return static_cast<float>(
      std::atan2(static_cast<double>(toY - fromY), static_cast<double>(toX - fromX)));
}

ScriptPoint Polar(float cx, float cy, float d, float theta) {
  const double th = theta;
  return {static_cast<float>(cx + d * std::cos(th)), static_cast<float>(cy + d * std::sin(th))};
}

}  // namespace

// Entries are positional and must follow the member order of ScriptCallOuts; WriteStep fills both
// the spawned-slot and the fixed-slot entry.
const ScriptCallOuts kRealScriptCallOuts = {
    FireEnemyBullet, SpawnEnemy, SpawnEffect, PlayRequestedSe, GetRandomRange,
    WriteStep,       WriteStep,  WriteHp,     OpenNoRule,
};
ScriptCallOuts ScriptDoor = kRealScriptCallOuts;

// The slot is used as an index unchecked, so it must lie in the pool. aim is computed from the
// members x and y, which works because they are declared, and so initialised, before it.
ScriptContext::ScriptContext(int32_t slot_, bool death_)
    : slot(slot_),
      death(death_),
      t(Enemies[slot_].stepTimer),
      x(Enemies[slot_].x),
      y(Enemies[slot_].y),
      heading(Enemies[slot_].moveAngle),
      aim(Bearing(x, y, PlayerState.x, PlayerState.y)) {}

float ScriptContext::Facing() const { return Enemies[slot].angle; }
int32_t ScriptContext::Step() const { return Enemies[slot].step; }
float ScriptContext::Px() const { return PlayerState.x; }
float ScriptContext::Py() const { return PlayerState.y; }

float ScriptContext::AimFrom(ScriptPoint q) const { return Bearing(q.x, q.y, Px(), Py()); }
float ScriptContext::Aim0() const { return AimFrom({Enemies[0].x, Enemies[0].y}); }
ScriptPoint ScriptContext::Pt(float d, float theta) const { return Polar(x, y, d, theta); }
ScriptPoint ScriptContext::Ppt(float d, float theta) const { return Polar(Px(), Py(), d, theta); }

float ScriptContext::Deg(int32_t degrees) { return DegToRad(degrees); }
int32_t ScriptContext::Rnd(int32_t lo, int32_t hi) const { return ScriptDoor.randomRange(lo, hi); }
float ScriptContext::RndDeg(int32_t lo, int32_t hi) const { return Deg(Rnd(lo, hi)); }

// The door hears of the rule whether or not the guard holds. The guard is evaluated before this
// call, so a random draw inside it comes before openRule.
bool ScriptContext::Rule(int32_t n, bool guard) const {
  ScriptDoor.openRule(n);
  return guard;
}

// The spacing is a whole number of degrees: n = 7 steps by 51, so the last shot is at 306 and the
// closing gap is 54. n must not be 0.
float ScriptContext::Ring(float base, int32_t n, int32_t k) { return base + Deg(k * (360 / n)); }
// The halving comes last and truncates toward zero: n = 4, s = 15 gives offsets -22, -7, 7 and 22
// degrees.
float ScriptContext::Fan(float base, int32_t n, int32_t s, int32_t i) {
  return base + Deg((2 * i - (n - 1)) * s / 2);
}

void ScriptContext::B(const ScriptShot& b) const {
  const ScriptPoint o = b.o ? *b.o : Here();
  // Shots from a death script carry owner -1 instead of the enemy's slot.
  const int16_t owner = static_cast<int16_t>(death ? -1 : slot);
  // With spinAtAngle the direction is passed twice, as spin and as angle c, and b.spin is ignored.
  ScriptDoor.fireBullet(owner, static_cast<int16_t>(b.kind), static_cast<int16_t>(b.life), o.x, o.y,
                        b.r, b.s, b.v, b.ds, b.spinAtAngle ? b.at : b.spin, b.spinRate, b.at, b.d,
                        b.turnC, b.turnD, static_cast<int16_t>(b.timer));
}

int32_t ScriptContext::E(const ScriptSpawn& e) const {
  return ScriptDoor.spawnEnemy(e.kind, e.at.x, e.at.y, e.theta, e.mu, e.slot);
}

void ScriptContext::SetSpawnedStep(int32_t spawnedSlot, int32_t step) const {
  ScriptDoor.writeSpawnedStep(spawnedSlot, static_cast<int8_t>(step));
}
void ScriptContext::SetSlotStep(int32_t n, int32_t step) const {
  ScriptDoor.writeSlotStep(n, static_cast<int8_t>(step));
}
void ScriptContext::SetSlotHp(int32_t n, int32_t hp) const { ScriptDoor.writeSlotHp(n, hp); }

void ScriptContext::FX(int32_t kind, ScriptPoint at, float a, int32_t b) const {
  ScriptDoor.spawnEffect(kind, at.x, at.y, a, b);
}
void ScriptContext::SE(int32_t id) const { ScriptDoor.playSe(id); }
