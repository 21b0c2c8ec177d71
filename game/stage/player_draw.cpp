#include "game/stage/player_draw.h"

#include "game/stage/field_draw.h"

void DrawPlayer() {}
void TakePlayerDrawNumbers() {}
