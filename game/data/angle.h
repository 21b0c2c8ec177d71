// Angles as the game's data stores them: whole degrees in the text forms, float radians in the
// records.
#pragma once

#include <cstdint>

// One full turn in float radians, as every angle of the game wraps at.
inline constexpr float kFullTurn = 6.2831855f;

// degrees * (1/360) * 2*pi in single precision.
float DegToRad(int32_t degrees);
