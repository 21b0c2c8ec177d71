// The draw passes of the moving things of the field and of the cut-in.
#pragma once

void DrawPlayer();
void DrawPlayerShots();
void DrawEnemyBullets();
void DrawItems();
void DrawNotices();
void DrawNoticesTop();
void DrawScorePopups();
void DrawCutIn();
void DrawFieldOverlay();
void DrawStageBanner();
