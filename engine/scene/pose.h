// Turning an orientation basis (right, up, front) about its own axes by engine angles, as
// cameras and 3D primitive batches do: the rows of the axis rotation times the basis.
#pragma once

#include <cstdint>

#include "engine/core/vector.h"

namespace vorn_scene {

// a' = c a + s b, b' = -s a + c b with the table sine and cosine of the angle (low 16 bits).
void TurnAxes(VornVector* a, VornVector* b, int32_t angle);

// About right: (up, front); about up: (front, right); about front: (right, up).
inline void TurnAboutRight(VornVector* up, VornVector* front, int32_t angle) { TurnAxes(up, front, angle); }
inline void TurnAboutUp(VornVector* right, VornVector* front, int32_t angle) { TurnAxes(front, right, angle); }
inline void TurnAboutFront(VornVector* right, VornVector* up, int32_t angle) { TurnAxes(right, up, angle); }

}  // namespace vorn_scene
