// The per-frame pass of the enemy bullets.
#pragma once

void UpdateEnemyBullets();
