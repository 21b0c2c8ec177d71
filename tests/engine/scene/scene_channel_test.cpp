// Key channels: behaviours before and after the keys, every key shape, and the cases where
// times coincide, behaviours are unknown or a curve cannot be solved.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/scene_item.h"

namespace {

VornSceneKey Key(float time, float value, int32_t shape = kVornSceneLinearKey) {
  VornSceneKey k;
  k.shape = shape;
  k.time = time;
  k.value = value;
  return k;
}

float At(std::vector<VornSceneKey> keys, int32_t pre, int32_t post, float time) {
  VornSceneChannel c;
  c.SetBehaviours(pre, post);
  EXPECT_TRUE(c.SetKeys(keys.data(), static_cast<int32_t>(keys.size())));
  return c.Evaluate(time, -1.0f);
}

TEST(SceneChannelTest, BehavioursAroundTwoLinearKeys) {
  const std::vector<VornSceneKey> keys = {Key(0, 0), Key(10, 100)};
  struct Case {
    const char* what;
    int32_t pre, post;
    float time, expected;
  } cases[] = {
      {"between the keys", 1, 1, 5, 50},
      {"before, constant", 1, 1, -5, 0},
      {"after, constant", 1, 1, 15, 100},
      {"after, repeat", 1, 2, 25, 50},
      {"after, offset repeat", 1, 4, 15, 150},
      {"after, linear with zero tangents", 1, 5, 15, 100},
      {"after, reset", 1, 0, 15, 0},
      {"after, oscillate one wrap (mirrored)", 1, 3, 15, 50},
      {"after, oscillate two wraps", 1, 3, 25, 50},
      {"before, reset", 0, 1, -5, 0},
      {"at the first key no behaviour applies", 0, 0, 0, 0},
      {"at the last key no behaviour applies", 0, 0, 10, 100},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(At(keys, c.pre, c.post, c.time), c.expected) << c.what;
  // Oscillation mirrors only on odd wraps: 13 -> 3 mirrored to 7, 23 -> 3 kept.
  EXPECT_FLOAT_EQ(At(keys, 1, 3, 13), 70);
  EXPECT_FLOAT_EQ(At(keys, 1, 3, 23), 30);
}

TEST(SceneChannelTest, RangeWrapsAndCountsTurns) {
  int32_t n = -1;
  EXPECT_FLOAT_EQ(VornSceneChannel::Range(15, 0, 10, &n), 5);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(VornSceneChannel::Range(25, 0, 10, &n), 5);
  EXPECT_EQ(n, 2);
  EXPECT_FLOAT_EQ(VornSceneChannel::Range(-5, 0, 10, &n), 5);
  EXPECT_EQ(n, -1);
  EXPECT_FLOAT_EQ(VornSceneChannel::Range(7, 3, 3, &n), 3);  // empty range
  EXPECT_EQ(n, 0);
}

TEST(SceneChannelTest, NoKeysGiveTheDefaultAndOneKeyItsValue) {
  VornSceneChannel empty;
  EXPECT_FLOAT_EQ(empty.Evaluate(3, 1.0f), 1.0f);
  const std::vector<VornSceneKey> one = {Key(4, 7)};
  EXPECT_FLOAT_EQ(At(one, 1, 1, 4), 7);
  for (int32_t pre : {1, 2, 3, 4}) EXPECT_FLOAT_EQ(At(one, pre, 1, 0), 7) << pre;
  EXPECT_FLOAT_EQ(At(one, 0, 1, 0), 0);
  // Behaviour 5 needs a neighbouring key for its slope; alone, the key holds.
  EXPECT_FLOAT_EQ(At(one, 5, 5, 0), 7);
  EXPECT_FLOAT_EQ(At(one, 5, 5, 9), 7);
}

TEST(SceneChannelTest, HermiteShapesMeetTheirKeysAndExplicitTangentsAgree) {
  // Tension / continuity / bias keys pass through their values.
  std::vector<VornSceneKey> tcb = {Key(0, 10, kVornSceneTcb), Key(4, 30, kVornSceneTcb),
                                   Key(10, -20, kVornSceneTcb)};
  tcb[1].p0 = 0.3f, tcb[1].p1 = -0.2f, tcb[1].p2 = 0.5f;
  for (const VornSceneKey& k : tcb) EXPECT_NEAR(At(tcb, 1, 1, k.time), k.value, 1e-4) << k.time;

  // Shapes 1 and 2 read the same tangents (p3 in, p4 out); p5 is never read.
  std::vector<VornSceneKey> a = {Key(0, 0, 1), Key(10, 100, 1)};
  a[0].p4 = 40, a[1].p3 = -30;
  std::vector<VornSceneKey> b = a;
  b[0].shape = b[1].shape = 2;
  b[0].p5 = b[1].p5 = 999;
  for (float t : {2.5f, 5.0f, 7.5f}) EXPECT_FLOAT_EQ(At(a, 1, 1, t), At(b, 1, 1, t)) << t;
  // By hand at u = 0.5: h1 = h2 = 0.5, h3 = 0.125, h4 = -0.125.
  EXPECT_FLOAT_EQ(At(a, 1, 1, 5), 50 + 0.125f * 40 - 0.125f * -30);

  // Stepped keys hold the earlier value.
  EXPECT_FLOAT_EQ(At({Key(0, 3), Key(10, 9, kVornSceneStepped)}, 1, 1, 9.5f), 3);
}

TEST(SceneChannelTest, BezierWithHandlesAtTheThirdsIsLinear) {
  std::vector<VornSceneKey> keys = {Key(0, 0, kVornSceneLinearKey),
                                    Key(12, 60, kVornSceneBezier2D)};
  // Time handles at the thirds (p0 = -(tb - ta) / 3), value handles too (p1 / 3 and p1).
  keys[0].p1 = 60.0f;
  keys[1].p0 = -4.0f;
  keys[1].p1 = -20.0f;
  EXPECT_FLOAT_EQ(At(keys, 1, 1, 6), 30);
  for (float t : {1.5f, 3.0f, 9.0f, 11.0f}) EXPECT_NEAR(At(keys, 1, 1, t), 5 * t, 1e-2) << t;
  // The earlier key's own outgoing handle when it is a Bezier key too.
  keys[0].shape = kVornSceneBezier2D;
  keys[0].p2 = 4.0f;
  keys[0].p3 = 20.0f;
  for (float t : {3.0f, 6.0f, 9.0f}) EXPECT_NEAR(At(keys, 1, 1, t), 5 * t, 1e-2) << t;
}

TEST(SceneChannelTest, MendedCornersStayFiniteAndBounded) {
  // An unknown behaviour leaves the time past the keys; the search stops at the last pair, so
  // the last interval is extended.
  const std::vector<VornSceneKey> three = {Key(0, 0), Key(10, 100), Key(20, 0)};
  EXPECT_FLOAT_EQ(At(three, 1, 7, 30), -100);  // 100 + (0 - 100) x (30 - 10) / 10
  EXPECT_FLOAT_EQ(At(three, 9, 1, -10), -100);
  // Coinciding key times: the later key's value, also for the linear behaviour's slope.
  const std::vector<VornSceneKey> same = {Key(5, 10), Key(5, 20)};
  EXPECT_FLOAT_EQ(At(same, 1, 1, 5), 20);
  EXPECT_FLOAT_EQ(At(same, 5, 5, 9), 20);
  EXPECT_FLOAT_EQ(At(same, 5, 5, 1), 10);
  EXPECT_FLOAT_EQ(At(same, 2, 2, 9), 20);
  // A curve that never reaches the time: the bisection gives up after 64 steps.
  float s0 = 0, s1 = 1;
  const float s = VornSceneChannel::BezierTime(0, 0, 0, 0, 5, &s0, &s1);
  EXPECT_TRUE(std::isfinite(s));
  EXPECT_GT(s, 0.99f);
  // An unknown shape gives 0 (plus the offset).
  EXPECT_FLOAT_EQ(At({Key(0, 5), Key(10, 5, 9)}, 1, 1, 5), 0);
}

TEST(SceneChannelTest, ItemsReadTheirChannelsWithDefaults) {
  VornSceneItem item;
  const VornSceneKey k = Key(0, 42);
  item.channels[4].SetKeys(&k, 1);  // rotation about x
  item.channels[4].SetBehaviours(1, 1);
  float x, y, z;
  item.GetRotation(3, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 42);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FLOAT_EQ(z, 0);
  item.GetScale(3, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, 1);
  EXPECT_FLOAT_EQ(z, 1);
  item.GetPosition(3, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 0);
  // Keys are linked in array order.
  const VornSceneKey two[2] = {Key(0, 1), Key(1, 2)};
  item.channels[0].SetKeys(two, 2);
  const VornSceneKey* keys = item.channels[0].GetKeys();
  EXPECT_EQ(keys[0].previous, nullptr);
  EXPECT_EQ(keys[0].next, &keys[1]);
  EXPECT_EQ(keys[1].previous, &keys[0]);
  EXPECT_EQ(keys[1].next, nullptr);
}

}  // namespace
