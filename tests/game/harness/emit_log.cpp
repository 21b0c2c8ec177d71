/*
 * Marks what each script variant did in two flag arrays indexed by variant number. Start swaps in
 * the loggers; from then on a script call sets the current variant, the wrapped call outs mark
 * that entry, and both forward to the real functions. Stop leaves the flags alone, so the results
 * can be read after it.
 */
#include "game/harness/emit_log.h"

#include <algorithm>
#include <array>

#include "game/core/run_state.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"

namespace emit_log {
namespace {

constexpr int kVariants = 4000;
std::array<bool, kVariants> emitting{};
std::array<bool, kVariants> drawing{};
int running = 0;  // the variant of the call in progress

void Emitted() { emitting[static_cast<size_t>(running)] = true; }

void LoggingDoor(int32_t slot, int16_t id, int32_t mode) {
  const int d = RunState.difficulty;
  // Id 12 at difficulty 2 gives 2012, but at difficulty 0 just 12. Ids outside 0 to 999 are
  // clamped, so 1500 gives 999 and no index leaves the arrays.
  running = id > 0 && id < 1000 && d >= 1 && d <= 3 ? id + 1000 * d : std::clamp<int>(id, 0, 999);
  RunEnemyScript(slot, id, mode);
  // Call outs made outside a script mark entry 0, which the queries skip.
  running = 0;
}

// The entries are positional and must follow the member order of ScriptCallOuts; the two passed
// straight through leave no mark.
const ScriptCallOuts kLoggingCallOuts = {
    [](int16_t owner, int16_t kind, int16_t life, float ox, float oy, float r, float s, float dr,
       float ds, float spin, float spinRate, float angleC, float angleD, float turnC, float turnD,
       int16_t timer) {
      Emitted();
      kRealScriptCallOuts.fireBullet(owner, kind, life, ox, oy, r, s, dr, ds, spin, spinRate,
                                     angleC, angleD, turnC, turnD, timer);
    },
    [](int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot) {
      Emitted();
      return kRealScriptCallOuts.spawnEnemy(kind, x, y, angle, moveAngle, slot);
    },
    [](int32_t kind, float x, float y, float a, int32_t b) {
      Emitted();
      kRealScriptCallOuts.spawnEffect(kind, x, y, a, b);
    },
    [](int32_t id) {
      Emitted();
      kRealScriptCallOuts.playSe(id);
    },
    [](int32_t lo, int32_t hi) {
      drawing[static_cast<size_t>(running)] = true;
      return kRealScriptCallOuts.randomRange(lo, hi);
    },
    kRealScriptCallOuts.writeSpawnedStep,
    [](int32_t slot, int8_t step) {
      Emitted();
      kRealScriptCallOuts.writeSlotStep(slot, step);
    },
    [](int32_t slot, int32_t hp) {
      Emitted();
      kRealScriptCallOuts.writeSlotHp(slot, hp);
    },
    kRealScriptCallOuts.openRule,
};

bool Inside(int variant) { return variant > 0 && variant < kVariants; }

}  // namespace

void Start() {
  emitting.fill(false);
  drawing.fill(false);
  EnemyScriptDoor = LoggingDoor;
  ScriptDoor = kLoggingCallOuts;
}

void Stop() {
  EnemyScriptDoor = RunEnemyScript;
  ScriptDoor = kRealScriptCallOuts;
}

bool Emitted(int variant) { return Inside(variant) && emitting[static_cast<size_t>(variant)]; }
bool Drew(int variant) { return Inside(variant) && drawing[static_cast<size_t>(variant)]; }

int EmittedCount() {
  // Starts at 1 to leave out entry 0.
  return static_cast<int>(std::count(emitting.begin() + 1, emitting.end(), true));
}
int DrawingCount() {
  return static_cast<int>(std::count(drawing.begin() + 1, drawing.end(), true));
}

}  // namespace emit_log
