#include "game/stage/field_draw.h"

void DrawPlayer() {}
void DrawPlayerShots() {}
void DrawEnemyBullets() {}
void DrawItems() {}
void DrawNotices() {}
void DrawNoticesTop() {}
void DrawScorePopups() {}
void DrawCutIn() {}
void DrawFieldOverlay() {}
void DrawStageBanner() {}
