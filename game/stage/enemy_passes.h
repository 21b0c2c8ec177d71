// The enemies' per-frame passes (motion, scripts, the timeline) and their destruction.
#pragma once

#include <cstdint>

// How stage play runs an enemy's script: (slot, script id, mode 0 behaviour / 1 death). It is
// RunEnemyScript unless a test puts its own recorder here.
using EnemyScriptRunner = void (*)(int32_t slot, int16_t id, int32_t mode);
extern EnemyScriptRunner EnemyScriptDoor;

void MoveEnemies();
void RunEnemyScripts();
void RunStageTimeline();
// The enemy in `slot` dies with its explosion, drops and score.
void DestroyEnemy(int32_t slot);
// Every live enemy below 10000 hit points dies; boss bodies stay.
void DestroyAllEnemies();
