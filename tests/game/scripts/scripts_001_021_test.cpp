// Scripts 1-21 where they are easiest to get wrong: script 14's cycle of fans, spirals and
// clusters, script 5's bent arms, and the scripts that never run from a death call off their
// frames.
#include <gtest/gtest.h>

#include <map>

#include "game/data/angle.h"
#include "game/harness/script_recorder.h"

namespace {

using script_test::Call;
using script_test::Context;
using script_test::KindCounts;
using script_test::Record;
using script_test::Recording;

TEST(Scripts001To021, Script14CyclesBetweenFansSpiralsAndClusters) {
  struct Case {
    int difficulty, t, mode;
    std::map<int, int> expected;
  };
  const Case cases[] = {
      {0, 80, 0, {{1, 72}, {3, 72}}},
      {0, 160, 0, {{1054, 6}}},
      {0, 240, 0, {{1, 72}, {2, 6}, {4, 6}, {6, 3}}},
      {0, 57, 1, {}},
      {0, 40, 0, {}},
      {1, 480, 0, {{2, 6}, {4, 6}, {6, 3}}},
      {1, 320, 0, {{1054, 6}}},
      {1, 400, 0, {{3, 72}}},
      {2, 180, 0, {{2, 6}, {4, 4}, {6, 3}}},
      {2, 120, 0, {{1054, 8}}},
      {2, 60, 0, {{5, 72}}},
      {2, 360, 0, {{2, 6}, {4, 4}, {6, 3}}},
  };
  for (const Case& k : cases) {
    Context c;
    c.t = k.t;
    c.difficulty = k.difficulty;
    EXPECT_EQ(KindCounts(Record(c, 14, k.mode)), k.expected) << "d" << k.difficulty << " t " << k.t;
  }
}

TEST(Scripts001To021, Script14SpiralsDelayTheirLaterBullets) {
  Context c;
  c.t = 80;
  const Recording r = Record(c, 14, 0);
  ASSERT_EQ(r.calls.size(), 144u);
  // First spiral: arm a, bullets at a + k degrees, delayed k frames.
  const float aim = 1.5707964f;
  EXPECT_EQ(r.calls[5].timer, -1);
  EXPECT_NEAR(r.calls[5].angleC, aim + DegToRad(40 + 1), 1e-5);
  // Second spiral: arm 40j - 20, bullets at a - k, delayed 8 + k.
  EXPECT_EQ(r.calls[36].timer, -8);
  EXPECT_NEAR(r.calls[36].angleC, aim + DegToRad(-20), 1e-5);
  EXPECT_EQ(r.calls[39].timer, -11);
  EXPECT_NEAR(r.calls[39].angleC, aim + DegToRad(-23), 1e-5);
  // Then the d1 spirals, in steps of 2 degrees, with their rule number.
  EXPECT_EQ(r.calls[72].rule, 4);
  EXPECT_EQ(r.calls[73].bulletKind, 3);
  EXPECT_NEAR(r.calls[73].angleC, aim + DegToRad(2), 1e-5);
}

TEST(Scripts001To021, Script5ArmsBendByTheLongerPeriod) {
  struct Case {
    int t, mode, sign;
  };
  for (const Case& k : {Case{60, 0, 1}, Case{30, 0, -1}, Case{90, 0, -1}, Case{45, 1, -1}}) {
    Context c;
    c.t = k.t;
    c.difficulty = 2;
    const Recording r = Record(c, 5, k.mode);
    ASSERT_EQ(r.calls.size(), 96u) << k.t;
    for (int arm = 0; arm < 24; ++arm)
      for (int i = 0; i < 4; ++i) {
        const Call& b = r.calls[arm * 4 + i];
        EXPECT_FLOAT_EQ(b.dr, 4.0f - 0.15f * static_cast<float>(i));
        EXPECT_EQ(b.angleC, DegToRad(15 * arm + k.sign * 2 * i)) << k.t << " " << arm;
        EXPECT_EQ(b.spin, b.angleC);
      }
  }
}

TEST(Scripts001To021, UnmarkedRulesKeepTheirFramesInDeathCalls) {
  struct Case {
    int id, t;
    size_t behaviour, death;
  };
  const Case cases[] = {
      {20, 6, 1, 1}, {20, 57, 0, 0}, {21, 57, 1, 1}, {13, 7, 5, 5}, {1, 57, 0, 1}};
  for (const Case& k : cases) {
    Context c;
    c.t = k.t;
    EXPECT_EQ(Record(c, static_cast<int16_t>(k.id), 0).calls.size(), k.behaviour) << k.id;
    EXPECT_EQ(Record(c, static_cast<int16_t>(k.id), 1).calls.size(), k.death) << k.id;
  }
}

}  // namespace
