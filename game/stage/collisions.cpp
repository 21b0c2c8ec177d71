#include "game/stage/collisions.h"

void CollideEnemies() {}
