// Records what an enemy script asks of the pools, the effects and the sound, call by call.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace script_test {

enum class CallKind {
  kBullet,       // FireEnemyBullet
  kEnemy,        // SpawnEnemy
  kEffect,       // SpawnEffect
  kSound,        // PlayRequestedSe
  kSpawnedStep,  // "-> step := S" on the enemy a SpawnEnemy just returned
  kSlotStep,     // [slot N].step := S
  kSlotHp,       // [slot N].hp := H
};

struct Call {
  CallKind kind{};
  int rule = 0;         // the rule that made it: 1-based, in the order the variant lists them
  int drawsBefore = 0;  // GetRandomRange draws this script call made before this call
  // kBullet: every argument of FireEnemyBullet, in its order
  int owner = 0, bulletKind = 0, life = 0;
  float ox = 0, oy = 0, r = 0, s = 0, dr = 0, ds = 0, spin = 0, spinRate = 0;
  float angleC = 0, angleD = 0, turnC = 0, turnD = 0;
  int timer = 0;
  // kEnemy: SpawnEnemy(kind, x, y, angle, moveAngle, slot) and the slot it returned
  int enemyKind = 0;
  float ex = 0, ey = 0, theta = 0, mu = 0;
  int slotArg = -1, returnedSlot = -1;
  // kEffect: SpawnEffect(kind, x, y, a, b)
  int effectKind = 0;
  float fx = 0, fy = 0, fa = 0;
  int fb = 0;
  // kSound: PlayRequestedSe(id)
  int se = 0;
  // kSpawnedStep, kSlotStep, kSlotHp: the enemy slot written and the value written
  int targetSlot = -1, value = 0;
};

// The world a script runs in. Defaults are the census's fixed context.
struct Context {
  int difficulty = 0;  // the run's Difficulty byte (0-3; other values add nothing)
  int slot = 20;       // the running enemy's slot
  float x = 320, y = 120;
  float facing = 1.5707964f, heading = 1.5707964f;  // angle, moveAngle
  int step = 0;
  int t = 0;                 // stepTimer (i16)
  float px = 320, py = 400;  // the player
  int playerState = 1;       // 1 playing
  bool slot0Enemy = true;    // an enemy lives in slot 0 at (x0, y0) (unless slot is 0)
  float x0 = 200, y0 = 100;
  uint32_t seed = 12345;  // the generator's state before the call
};

struct Recording {
  std::vector<Call> calls;  // in the order the script made them
  int draws = 0;            // GetRandomRange draws the call made in all
};

// Empties every pool, places the running enemy (and the slot-0 enemy), seeds the generator,
// runs RunEnemyScript(slot, storedId, mode) and returns what it asked for. Calls made inside
// SpawnEnemy itself are not the script's and are not recorded.
Recording Record(const Context& context, int16_t storedId, int mode);

// How many bullets of each kind, and enemies (as kind 1000 + k), a recording holds.
std::map<int, int> KindCounts(const Recording& recording);

// The calls of one kind, in the order the script made them.
std::vector<Call> CallsOf(const Recording& recording, CallKind kind);

// True when the variant id (1-231, 1001-1231, 2001-2231, 3001-3231) has rules.
bool VariantHasRules(int variantId);

}  // namespace script_test
