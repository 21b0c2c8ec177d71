#include "game/scripts/script_context.h"

void RunEnemyScript(int32_t, int16_t, int32_t) {}
