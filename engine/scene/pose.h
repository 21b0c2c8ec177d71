// Turning an orientation basis (right, up, front) about its own axes by engine angles, as
// cameras and 3D primitive batches do: the rows of the axis rotation times the basis.
#pragma once

#include <cstdint>

#include "engine/core/vector.h"

namespace vorn_scene {

// a' = c a + s b, b' = -s a + c b with the table sine and cosine of the angle (low 16 bits).
void TurnAxes(VornVector* a, VornVector* b, int32_t angle);

// About right: (up, front); about up: (front, right); about front: (right, up).
inline void TurnAboutRight(VornVector* up, VornVector* front, int32_t angle) {
  TurnAxes(up, front, angle);
}
inline void TurnAboutUp(VornVector* right, VornVector* front, int32_t angle) {
  TurnAxes(front, right, angle);
}
inline void TurnAboutFront(VornVector* right, VornVector* up, int32_t angle) {
  TurnAxes(right, up, angle);
}

// v / |v|; false (v untouched) for a vector without a usable length.
bool NormalizeAxis(VornVector* v);

// Axes looking along f: front = normalise(f); up is replaced by (0, 0, -front.y) when front is
// straight up or down; right = sign x normalise(front x up); up = normalise(front x right).
// False, writing nothing, when f or front x up has no length.
bool FacingAxes(const VornVector& f, VornVector up, float sign, VornVector* right,
                VornVector* upOut, VornVector* front);

}  // namespace vorn_scene
