#include "game/stage/bullet_pass.h"

void UpdateEnemyBullets() {}
