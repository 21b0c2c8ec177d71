#include "game/stage/enemy_draw.h"

void DrawEnemies() {}
void DrawEnemiesPass2() {}
void DrawEnemiesPass3() {}
