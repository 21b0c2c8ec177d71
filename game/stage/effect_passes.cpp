#include "game/stage/effect_passes.h"

void UpdateEffects() {}
void DrawEffectsBelow() {}
void DrawEffects() {}
