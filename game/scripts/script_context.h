// The behaviour scripts' only door: stage play runs an enemy's script through RunEnemyScript.
#pragma once

#include <cstdint>

// Runs script `id` (a base id 1-231, 0 none) for the enemy in `slot`; `mode` 0 is the
// behaviour script of the enemy's step, 1 its death script.
void RunEnemyScript(int32_t slot, int16_t id, int32_t mode);
