#include "game/stage/shot_passes.h"

void UpdatePlayerShots() {}
void UpdateOptions() {}
