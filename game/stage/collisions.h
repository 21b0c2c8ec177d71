// The contacts of a frame: shots on enemies, bullets and bodies on the ship, items taken.
#pragma once

void CollideEnemies();

// Whether the shot test skips, by bands of the field, the shots too far from an enemy to touch
// it. The hits are the same either way; off, every enemy tests every shot.
extern bool ShotBroadPhase;
