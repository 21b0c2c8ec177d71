// Where the option units sit in each of the 24 formation types. Reads the ship's record and the
// button words.
#pragma once

#include <cstdint>

// The target place (tx, ty) and fire angle ta of unit record `i` in the ship's current
// formation; ty ends clamped to 0..480. The empty types 21 and 22 (and any type outside the
// table) place the unit on the ship, firing straight up.
void PlaceOption(int32_t i, float* tx, float* ty, float* ta);

// SpinFormation, the formation's turning step of the player pass, is declared with the units in
// game/pools/options.h; its body is here beside the placements.
