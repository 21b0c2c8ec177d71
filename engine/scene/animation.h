// Animation tracks: rotation, scale, position and matrix keys bound to a model frame by name.
// A track holds its first key before the first key time and its last key after the last; it
// does not loop by itself. Evaluations return module-owned matrices, one per kind, overwritten
// by the next evaluation of that kind: use them before the next call (drawing thread only).
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

struct VornRotationKey {
  int32_t time;
  float x, y, z, w;  // quaternion
};

struct VornVectorKey {
  int32_t time;
  VornVector value;
};

struct VornMatrixKey {
  int32_t time;
  VornMatrix matrix;
};

class VornAnimation : public VornObject {
 public:
  VornAnimation();
  // Frees the four key arrays (allocated with new[]).
  ~VornAnimation() override;

  virtual VornMatrix* GetMatrixAt(float time);
  virtual VornMatrix* GetScaleAt(float time);
  virtual VornMatrix* GetTranslationAt(float time);
  virtual VornMatrix* GetRotationAt(float time);
  // Binary search for the key p with p.time <= time <= (p + 1).time, given
  // keys[0].time < time < keys[count - 1].time (keys in increasing time order).
  virtual VornMatrixKey* FindMatrixKey(VornMatrixKey* keys, int32_t count, int32_t time);
  virtual VornVectorKey* FindPositionKey(VornVectorKey* keys, int32_t count, int32_t time);
  virtual VornRotationKey* FindRotationKey(VornRotationKey* keys, int32_t count, int32_t time);
  virtual VornVectorKey* FindScaleKey(VornVectorKey* keys, int32_t count, int32_t time);

  char name[256] = {};
  uint32_t rotationCount = 0;
  uint32_t scaleCount = 0;
  uint32_t positionCount = 0;
  uint32_t matrixCount = 0;
  VornRotationKey* rotationKeys = nullptr;
  VornVectorKey* scaleKeys = nullptr;
  VornVectorKey* positionKeys = nullptr;
  VornMatrixKey* matrixKeys = nullptr;
};
