/*
 * Runs one enemy script in a freshly built world and notes the calls it makes. Record clears the
 * pools, places the enemies, seeds the generator and swaps ScriptDoor for a table of recording
 * functions while RunEnemyScript runs. Those functions append a Call to the recording behind
 * `current`, and apart from the sound entry and OpenRule they pass the call on to the real
 * function, so the script sees its normal results. The state is file-wide, so one recording can
 * run at a time.
 */
#include "game/harness/script_recorder.h"

#include <cstring>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"

namespace script_test {
namespace {

// The recording in progress: the door's entries are plain functions, so they reach it here.
Recording* current = nullptr;
// Set by OpenRule and copied into each Call by Next; it stays 0 until the script opens its first
// rule.
int currentRule = 0;

// The reference points into a growing vector, so the next call to Next may invalidate it: finish
// filling one Call before starting another.
Call& Next(CallKind kind) {
  Call& c = current->calls.emplace_back();
  c.kind = kind;
  c.rule = currentRule;
  c.drawsBefore = current->draws;
  return c;
}

void RecordBullet(int16_t owner, int16_t kind, int16_t life, float originX, float originY, float r,
                  float s, float dr, float ds, float spin, float spinRate, float angleC,
                  float angleD, float turnC, float turnD, int16_t timer) {
  Call& c = Next(CallKind::kBullet);
  c.owner = owner;
  c.bulletKind = kind;
  c.life = life;
  c.ox = originX;
  c.oy = originY;
  c.r = r;
  c.s = s;
  c.dr = dr;
  c.ds = ds;
  c.spin = spin;
  c.spinRate = spinRate;
  c.angleC = angleC;
  c.angleD = angleD;
  c.turnC = turnC;
  c.turnD = turnD;
  c.timer = timer;
  kRealScriptCallOuts.fireBullet(owner, kind, life, originX, originY, r, s, dr, ds, spin, spinRate,
                                 angleC, angleD, turnC, turnD, timer);
}

int32_t RecordEnemy(int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot) {
  Call& c = Next(CallKind::kEnemy);
  c.enemyKind = kind;
  c.ex = x;
  c.ey = y;
  c.theta = angle;
  c.mu = moveAngle;
  c.slotArg = slot;
  // The callee's own calls (its step's effect) reach the pools directly, not through the door:
  // they are not the script's, and `c` stays valid across the call.
  const int32_t returned = kRealScriptCallOuts.spawnEnemy(kind, x, y, angle, moveAngle, slot);
  c.returnedSlot = returned;
  return returned;
}

void RecordEffect(int32_t kind, float x, float y, float a, int32_t b) {
  Call& c = Next(CallKind::kEffect);
  c.effectKind = kind;
  c.fx = x;
  c.fy = y;
  c.fa = a;
  c.fb = b;
  kRealScriptCallOuts.spawnEffect(kind, x, y, a, b);
}

// Noted without being passed on, so the request reaches no sound code.
void RecordSound(int32_t id) { Next(CallKind::kSound).se = id; }

int32_t RecordDraw(int32_t lo, int32_t hi) {
  // Counts the draw without adding a Call. Next copies the running total, so a bullet fired after
  // two draws carries drawsBefore 2.
  ++current->draws;
  return kRealScriptCallOuts.randomRange(lo, hi);
}

void RecordWrite(CallKind kind, int32_t slot, int32_t value) {
  Call& c = Next(kind);
  c.targetSlot = slot;
  c.value = value;
}

void RecordSpawnedStep(int32_t slot, int8_t step) {
  RecordWrite(CallKind::kSpawnedStep, slot, step);
  kRealScriptCallOuts.writeSpawnedStep(slot, step);
}
void RecordSlotStep(int32_t slot, int8_t step) {
  RecordWrite(CallKind::kSlotStep, slot, step);
  kRealScriptCallOuts.writeSlotStep(slot, step);
}
void RecordSlotHp(int32_t slot, int32_t hp) {
  RecordWrite(CallKind::kSlotHp, slot, hp);
  kRealScriptCallOuts.writeSlotHp(slot, hp);
}

void OpenRule(int32_t rule) { currentRule = rule; }

// Filled by position: the order here has to follow the members of ScriptCallOuts, and entries with
// the same signature, such as the two step writers, could be swapped without a compile error.
const ScriptCallOuts kRecordingCallOuts = {
    RecordBullet,      RecordEnemy,    RecordEffect, RecordSound, RecordDraw,
    RecordSpawnedStep, RecordSlotStep, RecordSlotHp, OpenRule,
};

void PlaceEnemy(int slot, float x, float y, float facing, float heading, int step, int t) {
  Enemy& e = Enemies[slot];
  e.active = 1;
  e.template_ = 0;
  e.step = static_cast<int8_t>(step);
  e.hp = e.maxHp = 1;
  e.angle = facing;
  e.moveAngle = heading;
  e.x = x;
  e.y = y;
  e.stepTimer = static_cast<int16_t>(t);
}

}  // namespace

Recording Record(const Context& context, int16_t storedId, int mode) {
  std::memset(Enemies, 0, sizeof Enemies);
  std::memset(EnemyBullets, 0, sizeof EnemyBullets);
  std::memset(Effects, 0, sizeof Effects);
  // Zeroed records would stand at x 0, so the parked position is written after the clearing and
  // before the live enemies are placed.
  for (Enemy& e : Enemies) e.x = kEnemyParkedX;
  // Skipped when the running enemy is itself in slot 0, which the next placement fills.
  if (context.slot0Enemy && context.slot != 0)
    PlaceEnemy(0, context.x0, context.y0, 0.0f, 0.0f, 0, 0);
  if (context.slot >= 0 && context.slot < kEnemyCount)
    PlaceEnemy(context.slot, context.x, context.y, context.facing, context.heading, context.step,
               context.t);
  PlayerState.state = static_cast<uint8_t>(context.playerState);
  PlayerState.x = context.px;
  PlayerState.y = context.py;
  RunState.difficulty = static_cast<uint8_t>(context.difficulty);
  SeedRandom(context.seed);

  Recording recording;
  // `recording` is a local, so `current` has to be cleared before the return or it would be left
  // pointing at a dead object. The door is restored from a copy for the same reason: later scripts
  // must not reach the recording functions.
  current = &recording;
  currentRule = 0;
  const ScriptCallOuts saved = ScriptDoor;
  ScriptDoor = kRecordingCallOuts;
  RunEnemyScript(context.slot, storedId, mode);
  ScriptDoor = saved;
  current = nullptr;
  return recording;
}

bool VariantHasRules(int variantId) { return FindScriptBody(variantId) != nullptr; }

std::map<int, int> KindCounts(const Recording& recording) {
  // Bullets and enemies share one map: bullet kind 35 counts under 35, enemy kind 35 under 1035.
  // Other calls are left out.
  std::map<int, int> n;
  for (const Call& c : recording.calls)
    if (c.kind == CallKind::kBullet)
      ++n[c.bulletKind];
    else if (c.kind == CallKind::kEnemy)
      ++n[1000 + c.enemyKind];
  return n;
}

std::vector<Call> CallsOf(const Recording& recording, CallKind kind) {
  std::vector<Call> calls;
  for (const Call& c : recording.calls)
    if (c.kind == kind) calls.push_back(c);
  return calls;
}

}  // namespace script_test
