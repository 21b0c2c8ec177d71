// The per-frame passes of the player's shots and the option units.
#pragma once

void UpdatePlayerShots();
void UpdateOptions();
