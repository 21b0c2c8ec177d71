// Starting a cut-in and its per-frame pass (the only pass of its phase).
#pragma once

#include <cstdint>

void StartCutIn(int32_t number);
void UpdateCutIn();
