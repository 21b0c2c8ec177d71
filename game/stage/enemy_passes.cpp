#include "game/stage/enemy_passes.h"

#include "game/scripts/script_context.h"

void MoveEnemies() {}
void RunEnemyScripts() {}
void RunStageTimeline() {}
void DestroyEnemy(int32_t) {}
void DestroyAllEnemies() {}
