// Animation tracks: holding the end keys, the key search with truncated times, interpolation of
// each kind, the matrix switch-over, slerp along the shorter arc and keys of one time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/animation.h"

namespace {

VornVectorKey* Positions(const std::vector<std::pair<int32_t, float>>& keys) {
  auto* out = new VornVectorKey[keys.size()];
  for (size_t i = 0; i < keys.size(); ++i)
    out[i] = {keys[i].first, VornVector(keys[i].second, 0, 0)};
  return out;
}

float TranslationX(VornAnimation* track, float time) {
  return track->GetTranslationAt(time)->Get(4, 1);
}

TEST(AnimationTest, PositionAndScaleKeysInterpolateBetweenAndHoldOutside) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, float>> keys;
    float time, expected;
  } cases[] = {
      {"one key, before", {{5, 3}}, -10, 3},
      {"one key, after", {{5, 3}}, 100, 3},
      {"before the first key", {{0, 0}, {10, 10}}, -5, 0},
      {"at the last key", {{0, 0}, {10, 10}}, 10, 10},
      {"after the last key", {{0, 0}, {10, 10}}, 20, 10},
      {"keys 0, 1, 3 at 1.9: f 0.45 from the key at 1", {{0, 0}, {1, 10}, {3, 30}}, 1.9f, 19},
      {"keys 1, 3 at 1.9: truncated 1 is not past the first key", {{1, 10}, {3, 30}}, 1.9f, 10},
      {"keys of one time: the earlier one", {{0, 0}, {5, 10}, {5, 20}, {5, 30}, {10, 40}}, 5, 20},
  };
  for (const Case& c : cases) {
    VornAnimation track;
    track.positionKeys = Positions(c.keys);
    track.positionCount = static_cast<uint32_t>(c.keys.size());
    track.scaleKeys = Positions(c.keys);
    track.scaleCount = track.positionCount;
    EXPECT_FLOAT_EQ(TranslationX(&track, c.time), c.expected) << c.what;
    EXPECT_FLOAT_EQ(track.GetScaleAt(c.time)->Get(1, 1), c.expected) << c.what;
  }
}

TEST(AnimationTest, MatrixKeysSwitchAfterTheMidpoint) {
  VornAnimation track;
  track.matrixKeys = new VornMatrixKey[2];
  track.matrixCount = 2;
  track.matrixKeys[0].time = 0;
  track.matrixKeys[0].matrix.Translation(1, 0, 0);
  track.matrixKeys[1].time = 10;
  track.matrixKeys[1].matrix.Translation(2, 0, 0);
  for (float t : {-3.0f, 0.0f, 4.0f, 5.0f})
    EXPECT_FLOAT_EQ(track.GetMatrixAt(t)->Get(4, 1), 1) << t;
  for (float t : {5.5f, 9.0f, 10.0f, 30.0f})
    EXPECT_FLOAT_EQ(track.GetMatrixAt(t)->Get(4, 1), 2) << t;
  VornAnimation none;
  EXPECT_FLOAT_EQ(none.GetMatrixAt(1)->Get(1, 1), 1);  // identity without keys
}

TEST(AnimationTest, RotationSlerpsConjugatedKeysAlongTheShorterArc) {
  VornAnimation track;
  track.rotationKeys = new VornRotationKey[2];
  track.rotationCount = 2;
  // Identity at 0; at 10 a quarter turn about z, stored negated (the same rotation).
  const float h = std::sqrt(0.5f);
  track.rotationKeys[0] = {0, 0, 0, 0, 1};
  track.rotationKeys[1] = {10, 0, 0, -h, -h};
  // Halfway on the short arc: an eighth of a turn, in the conjugate's sense (m12 = -sin).
  const VornMatrix* m = track.GetRotationAt(5);
  EXPECT_NEAR(m->Get(1, 1), h, 1e-5);
  EXPECT_NEAR(m->Get(1, 2), -h, 1e-5);
  EXPECT_NEAR(m->Get(3, 3), 1, 1e-5);
  // The end keys are taken conjugated, without interpolation.
  m = track.GetRotationAt(20);
  EXPECT_NEAR(m->Get(1, 1), 0, 1e-5);
  EXPECT_NEAR(m->Get(1, 2), -1, 1e-5);
}

TEST(AnimationTest, SearchFindsTheBracketingKey) {
  VornAnimation track;
  std::vector<VornVectorKey> keys;
  for (int32_t t = 0; t < 40; t += 4) keys.push_back({t, VornVector()});
  for (int32_t t = 1; t < 36; ++t) {
    const VornVectorKey* p =
        track.FindPositionKey(keys.data(), static_cast<int32_t>(keys.size()), t);
    EXPECT_LE(p->time, t);
    EXPECT_GE((p + 1)->time, t);
  }
}

}  // namespace
