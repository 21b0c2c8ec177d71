/*
 * Runs one enemy's script at the current difficulty, or nothing if the slot is out of range, the
 * ship isn't playing or no body is found.
 */
#include "game/core/run_state.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"

void RunEnemyScript(int32_t slot, int16_t id, int32_t mode) {
  if (slot < 0 || slot >= kEnemyCount) return;
  if (PlayerState.state != kShipPlaying) return;
  int16_t variant = id;
  const int32_t difficulty = RunState.difficulty;
  // Id 7 at difficulty 2 becomes 2007; outside 1 to 3 the bare id selects column 0.
  if (id != 0 && difficulty >= 1 && difficulty <= 3)
    variant = static_cast<int16_t>(id + 1000 * difficulty);
  const ScriptBody body = FindScriptBody(variant);
  if (body == nullptr) return;
  const ScriptContext context(slot, mode == 1);
  const EnemyBulletBurst burst;
  body(context);
}
