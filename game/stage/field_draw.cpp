#include "game/stage/field_draw.h"

void DrawPlayerShots() {}
void DrawEnemyBullets() {}
void DrawCutIn() {}
void DrawFieldOverlay() {}
void DrawStageBanner() {}
