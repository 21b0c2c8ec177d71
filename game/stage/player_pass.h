// The player's per-frame pass: movement, shot, bomb, gauge, chain and extra lives.
#pragma once

#include "game/pools/player.h"

void UpdatePlayerPass();

// The steps the dialogue pass shares with the player pass.
// The four directions held or pressed, each moving by `speed` and clamped to the field.
void MoveShip(PlayerStateData& p, float speed);
// Frame counter + 1 (after 2000 comes 1); invincible frames - 1 while above 0.
void CountShipFrames(PlayerStateData& p);
// The shown score toward the score by 1000, 100, 10 or 1.
void StepShownScore(PlayerStateData& p);
// The bomb gauge's states. Outside play (`inPlay` false) the gauge neither charges on the
// easiest level nor is held full.
void StepGauge(PlayerStateData& p, bool inPlay);
// One extra life each time the score passes the next multiple of 500,000, at most one a frame.
void CheckExtend(PlayerStateData& p);
