// The three enemy draw passes, by the drawPass of each enemy's step (0, 1 and 2).
#pragma once

void DrawEnemies();
void DrawEnemiesPass2();
void DrawEnemiesPass3();
