// Scene items and their key channels. An item carries nine channels (position x, y, z; rotation
// about y, x, z in engine-angle units; scale x, y, z); each channel turns its keys into a value
// for any time: before the first key and after the last it follows a behaviour, between two keys
// it interpolates by the later key's shape.
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"
#include "platform/d3dx8math.h"

class VornSceneLayer;

// Behaviours before the first and after the last key.
enum : int32_t {
  kVornSceneReset = 0,
  kVornSceneConstant = 1,
  kVornSceneRepeat = 2,
  kVornSceneOscillate = 3,
  kVornSceneOffsetRepeat = 4,
  kVornSceneLinear = 5,
};

// Key shapes (of the later key of an interval).
enum : int32_t {
  kVornSceneTcb = 0,
  kVornSceneHermite = 1,
  kVornSceneBezier = 2,
  kVornSceneLinearKey = 3,
  kVornSceneStepped = 4,
  kVornSceneBezier2D = 5,
};

// The first nine fields are the 36-byte key record of the file.
struct VornSceneKey {
  int32_t shape = 0;
  float time = 0.0f;
  float value = 0.0f;
  float p0 = 0.0f, p1 = 0.0f, p2 = 0.0f, p3 = 0.0f, p4 = 0.0f, p5 = 0.0f;
  VornSceneKey* previous = nullptr;
  VornSceneKey* next = nullptr;
};

class VornSceneChannel : public VornObject {
 public:
  VornSceneChannel() = default;
  ~VornSceneChannel() override;

  // Takes `count` keys (copied) and links them in array order; replaces any keys held.
  // False (no keys kept) when memory runs out.
  bool SetKeys(const VornSceneKey* keys, int32_t count);
  void SetBehaviours(int32_t before, int32_t after) {
    preBehaviour_ = before;
    postBehaviour_ = after;
  }
  int32_t GetKeyCount() const { return keyCount_; }
  const VornSceneKey* GetKeys() const { return keys_; }

  // The value at a time; defaultValue when there are no keys.
  float Evaluate(float time, float defaultValue);

  static void HermiteBasis(float u, float* h1, float* h2, float* h3, float* h4);
  // The tangent leaving k0 / arriving at k1 over the interval k0 -> k1.
  static float Outgoing(const VornSceneKey* k0, const VornSceneKey* k1);
  static float Incoming(const VornSceneKey* k0, const VornSceneKey* k1);
  static float InterpolateHermite(float time, const VornSceneKey* k0, const VornSceneKey* k1);
  static float InterpolateLinear(float time, const VornSceneKey* k0, const VornSceneKey* k1);
  static float InterpolateStep(float time, const VornSceneKey* k0, const VornSceneKey* k1);
  static float InterpolateBezier2D(float time, const VornSceneKey* k0, const VornSceneKey* k1);
  static float Bezier(float x0, float x1, float x2, float x3, float s);
  // Bisects [s0, s1] for the parameter whose curve value is within 0.0001 of time; stops
  // after 64 steps, where a curve that folds back or f32 precision cannot meet the tolerance.
  static float BezierTime(float x0, float x1, float x2, float x3, float time, float* s0, float* s1);
  // v wrapped into [lo, hi): the result, and the number of wraps in n.
  static float Range(float v, float lo, float hi, int32_t* n = nullptr);

 private:
  int32_t preBehaviour_ = 1;
  int32_t postBehaviour_ = 1;
  int32_t keyCount_ = 0;
  VornSceneKey* keys_ = nullptr;
};

class VornSceneItem : public VornObject {
 public:
  static constexpr int kChannels = 9;
  static constexpr int32_t kParentCamera = 3;

  VornSceneItem();
  ~VornSceneItem() override = default;

  void GetPosition(float time, float* x, float* y, float* z);
  void GetRotation(float time, float* x, float* y, float* z);
  void GetScale(float time, float* x, float* y, float* z);

  VornMatrix local;
  VornMatrix world;
  VornMatrix base;
  VornSceneLayer* layer = nullptr;
  uint32_t visible = 0;
  int32_t kind = 1;
  char name[64] = {};
  uint32_t kept[4] = {};
  int32_t parentKind = 0;
  int32_t parentNumber = 0;
  VornSceneItem* parent = nullptr;
  float boxCorners[8][3] = {};
  D3DXPLANE boxPlanes[6] = {};
  float position[3] = {};
  float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
  float scale[3] = {};
  VornSceneChannel channels[kChannels];
};
