// The contacts of a frame: shots on enemies, bullets and bodies on the ship, items taken.
#pragma once

void CollideEnemies();
