// The per-frame pass of the effects and their two draw passes (below and above the ship).
#pragma once

void UpdateEffects();
void DrawEffectsBelow();
void DrawEffects();
