/*
 * Turns whole degrees into a fraction of a turn, then into radians: 90 gives about 1.5708.
 */
#include "game/data/angle.h"

namespace {
constexpr float kInv360 = 0.0027777778f;
}

float DegToRad(int32_t degrees) {
  const float turns = static_cast<float>(degrees) * kInv360;
  return turns * kFullTurn;
}
