// The enemies' per-frame passes (motion, scripts, the timeline) and their destruction.
#pragma once

#include <cstdint>

void MoveEnemies();
void RunEnemyScripts();
void RunStageTimeline();
// The enemy in `slot` dies with its explosion, drops and score.
void DestroyEnemy(int32_t slot);
// Every live enemy below 10000 hit points dies; boss bodies stay.
void DestroyAllEnemies();
