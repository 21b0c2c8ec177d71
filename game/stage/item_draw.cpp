#include "game/stage/field_draw.h"

void DrawItems() {}
void DrawNotices() {}
void DrawNoticesTop() {}
void DrawScorePopups() {}
