#include "game/stage/cutin_passes.h"

void StartCutIn(int32_t) {}
void UpdateCutIn() {}
