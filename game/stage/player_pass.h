// The player's per-frame pass: movement, shot, bomb, gauge, chain and extra lives.
#pragma once

void UpdatePlayerPass();
