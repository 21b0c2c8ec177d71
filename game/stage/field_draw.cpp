#include "game/stage/field_draw.h"

void DrawPlayerShots() {}
