// Scripts 206-231 where a transcription slips most easily: the periods of each difficulty and
// what a volley holds, which rules a death call still runs (only the unguarded 209, 221 and 222
// fire whatever t is), the beam's row and its charge at t 70, the spiral's radius and turn, the
// columns 217 drops on, the draws of 227 and 230 and their ranges, and the enemies 224 and 228
// put into step 10 in the real pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "game/pools/enemies.h"
#include "trace_kit.h"

namespace {

using script_test::CallsOf;
using script_test::Record;
using script_trace::Aim;
using script_trace::Call;
using script_trace::CallKind;
using script_trace::Context;
using script_trace::Pt;
using script_trace::Recording;
using script_trace::Skewed;

// Slack for recorded floats against values worked out here in double. Exact comparisons in the
// tests below are kept for values the script hands through unchanged.
constexpr float kTol = 1e-4f;

// Sets t and difficulty and leaves the rest of Context at its defaults. The volley table's owner
// of 20 and the pool test's Enemies[20] both rest on the default slot.
Context At(int t, int difficulty) {
  Context c;
  c.t = t;
  c.difficulty = difficulty;
  return c;
}

// Bullets by kind, enemies as 1000 + kind, effects as 2000 + kind, step writes on spawned
// enemies as 3000 + step.
std::map<int, int> Counts(const Recording& r) {
  // The offsets keep the call kinds apart in one map: enemy kind 178 lands on 1178 and a write of
  // step 10 on 3010. Keys appear only once something is counted, so a frame that fires nothing
  // gives an empty map, which the table writes as {}.
  std::map<int, int> n;
  for (const Call& c : r.calls) switch (c.kind) {
      case CallKind::kBullet: ++n[c.bulletKind]; break;
      case CallKind::kEnemy: ++n[1000 + c.enemyKind]; break;
      case CallKind::kEffect: ++n[2000 + c.effectKind]; break;
      case CallKind::kSpawnedStep: ++n[3000 + c.value]; break;
      // Calls of other kinds, a sound for instance, fall under -1. No expected map holds that key,
      // so such a call fails its row instead of passing unnoticed.
      default: ++n[-1]; break;
    }
  return n;
}

TEST(Scripts206To231, VolleysFollowTheirPeriodsOnEachDifficulty) {
  struct Case {
    int id, difficulty, t, mode;
    std::map<int, int> expected;
    // How many random numbers the script takes. It is checked apart from the volley, since an
    // extra or missing draw would shift the later results of a seeded run even where the bullets
    // still match.
    int draws;
  };
  // Many rows come in pairs that pin a period from both sides. 206 fires at t 17 on d0 and is
  // silent at 15, while d1 fires at 15. 228 spawns at t 8 without a step write and at 16 with one,
  // so its second period is twice the first.
  const Case cases[] = {
      {206, 0, 17, 0, {{1162, 2}, {6, 1}, {4, 2}, {2, 4}}, 0},
      {206, 0, 15, 0, {}, 0},
      {206, 1, 15, 0, {{1162, 2}, {6, 2}, {4, 3}, {2, 5}}, 0},
      {206, 2, 12, 0, {{1162, 2}, {6, 2}, {4, 3}, {2, 5}}, 0},
      {206, 3, 10, 0, {{1162, 2}, {6, 2}, {4, 3}, {2, 5}}, 0},
      {206, 3, 15, 0, {}, 0},
      {207, 0, 9, 0, {{1162, 3}, {6, 2}, {4, 2}, {2, 3}}, 0},
      {207, 1, 8, 0, {{1162, 3}, {6, 2}, {4, 3}, {2, 5}}, 0},
      {207, 2, 6, 0, {{1162, 3}, {6, 2}, {4, 3}, {2, 5}}, 0},
      {207, 3, 5, 0, {{1162, 3}, {6, 2}, {4, 3}, {2, 5}}, 0},
      {207, 3, 9, 0, {}, 0},
      {208, 0, 48, 0, {{2026, 1}, {1164, 1}}, 1},
      {208, 1, 18, 0, {{1164, 1}}, 1},
      {208, 2, 32, 0, {{2026, 1}}, 0},
      {208, 3, 8, 0, {{1164, 1}}, 1},
      {210, 0, 15, 0, {{4, 1}, {3, 5}}, 0},
      {210, 1, 15, 0, {{3, 3}, {4, 5}}, 0},
      {210, 2, 15, 0, {{3, 3}, {4, 5}}, 0},
      {210, 3, 15, 0, {{3, 3}, {4, 5}, {5, 2}}, 0},
      {210, 3, 30, 0, {}, 0},
      {211, 3, 24, 0, {{1148, 1}}, 0},
      {212, 2, 20, 0, {{1148, 2}}, 0},
      {213, 0, 16, 0, {{2026, 1}, {1169, 1}, {1, 2}, {3, 1}, {5, 1}}, 0},
      {213, 0, 8, 0, {{1170, 1}, {1, 2}, {3, 1}, {5, 1}}, 0},
      {213, 1, 12, 0, {{1169, 1}, {1, 2}, {3, 1}, {5, 1}}, 0},
      {213, 1, 18, 0, {{1170, 1}, {1, 2}, {3, 1}, {5, 1}}, 0},
      {213, 2, 10, 0, {{1169, 1}, {1, 2}, {3, 1}, {5, 1}}, 0},
      {213, 3, 4, 0, {{1170, 1}, {1, 2}, {3, 1}, {5, 1}}, 0},
      {214, 0, 20, 0, {{11, 1}}, 0},
      {214, 3, 20, 0, {{11, 3}}, 0},
      {215, 0, 10, 0, {{1172, 1}, {2025, 1}}, 1},
      {215, 1, 10, 0, {}, 0},
      {216, 0, 60, 0, {{12, 9}}, 0},
      {217, 0, 48, 0, {{2026, 1}, {1164, 1}, {2025, 1}}, 2},
      {217, 2, 10, 0, {{1164, 1}, {2025, 1}}, 2},
      {217, 3, 8, 0, {{1164, 1}, {2025, 1}}, 2},
      {218, 1, 20, 0, {{2, 6}}, 0},
      {219, 0, 20, 0, {{1173, 4}}, 0},
      {219, 1, 20, 0, {}, 0},
      {220, 0, 40, 0, {{1174, 3}}, 0},
      {220, 1, 40, 0, {{1174, 3}, {11, 6}}, 0},
      {220, 2, 30, 0, {{1174, 3}, {11, 12}}, 0},
      {220, 3, 30, 0, {{1174, 5}, {11, 18}}, 0},
      {223, 2, 32, 0, {{2024, 1}}, 0},
      {224, 0, 20, 0, {{1178, 60}, {3010, 30}}, 0},
      {224, 3, 32, 0, {{2026, 1}}, 0},
      {225, 0, 30, 0, {{12, 1}}, 0},
      {225, 1, 20, 0, {{12, 1}}, 0},
      {225, 3, 15, 0, {{12, 1}}, 0},
      {225, 3, 20, 0, {}, 0},
      {226, 0, 40, 0, {{1181, 1}}, 0},
      {226, 2, 40, 0, {}, 0},
      {227, 0, 40, 0, {{4, 4}, {6, 2}, {2, 30}, {1182, 3}}, 6},
      {227, 3, 40, 0, {}, 0},
      {228, 0, 8, 0, {{1178, 1}}, 1},
      {228, 0, 16, 0, {{1178, 1}, {3010, 1}}, 1},
      {228, 1, 6, 0, {{1178, 1}}, 1},
      {228, 1, 12, 0, {{1178, 1}, {3010, 1}}, 1},
      {228, 2, 15, 0, {{1178, 1}}, 1},
      {228, 3, 8, 0, {{1178, 1}, {3010, 1}}, 1},
      {229, 2, 15, 0, {{1184, 4}}, 0},
      {230, 0, 48, 0, {{2026, 1}, {1183, 1}}, 4},
      {230, 1, 18, 0, {{1183, 1}}, 4},
      {230, 2, 14, 0, {{1183, 1}}, 4},
      {230, 3, 8, 0, {{1183, 1}}, 4},
      {231, 1, 20, 0, {{6, 4}}, 0},
      {231, 3, 20, 0, {{6, 4}}, 0},
      // No rule of this range has a death bypass: a death call runs a guarded rule only when
      // the dying enemy's t meets it, and the three unguarded scripts always.
      {206, 0, 57, 1, {}, 0},
      {206, 0, 34, 1, {{1162, 2}, {6, 1}, {4, 2}, {2, 4}}, 0},
      {208, 0, 0, 1, {{2026, 1}, {1164, 1}}, 1},
      {210, 0, 57, 1, {}, 0},
      {224, 0, 57, 1, {}, 0},
      {227, 0, 57, 1, {}, 0},
      {230, 3, 57, 1, {}, 0},
      {209, 0, 57, 1, {{1165, 1}}, 0},
      {209, 0, 71, 1, {{1167, 1}, {21, 40}}, 0},
      {221, 3, 57, 1, {{22, 7}}, 0},
      {222, 0, 57, 1, {{1176, 3}}, 0},
      {222, 2, 57, 1, {{1176, 4}}, 0},
      {222, 3, 57, 1, {{1176, 6}}, 0},
  };
  // Maps are compared whole, so a kind too many fails just as a missing one does. The text in
  // `where` names the row, as the failing expression alone would not.
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), static_cast<int16_t>(k.id), k.mode);
    const std::string where = std::to_string(k.id) + " d" + std::to_string(k.difficulty) + " t " +
                              std::to_string(k.t) + " mode " + std::to_string(k.mode);
    EXPECT_EQ(Counts(r), k.expected) << where;
    EXPECT_EQ(r.draws, k.draws) << where;
    // A bullet from a death call (mode 1) must carry owner -1 and one from a living enemy its
    // slot, 20. Rows without bullets pass through this loop untouched.
    for (const Call& c : CallsOf(r, CallKind::kBullet))
      EXPECT_EQ(c.owner, k.mode ? -1 : 20) << where;
  }
}

// Runs 209 at frames on both sides of the change at t 70. Each expected place is worked out from
// c.facing, so a script that used another angle of the context would miss.
TEST(Scripts206To231, BeamSpriteFlickersOnceChargedAndItsRowFollowsTheFacing) {
  for (int difficulty : {0, 3})
    for (int t : {1, 69, 70, 71, 300}) {
      Context c = Skewed(difficulty);
      c.t = t;
      const Recording r = Record(c, 209, 0);
      const std::vector<Call> sprite = CallsOf(r, CallKind::kEnemy);
      ASSERT_EQ(sprite.size(), 1u) << t;
      // Below 70 the charging sprite 165 shows; from 70 on parity picks the kind, so 70 and 300
      // give 166 and 71 gives 167.
      EXPECT_EQ(sprite[0].enemyKind, t < 70 ? 165 : (t % 2 == 0 ? 166 : 167)) << t;
      const auto [sx, sy] = Pt(c, 240, c.facing);
      EXPECT_NEAR(sprite[0].ex, sx, kTol);
      EXPECT_NEAR(sprite[0].ey, sy, kTol);
      EXPECT_EQ(sprite[0].theta, c.facing);
      EXPECT_EQ(sprite[0].mu, c.facing);

      const std::vector<Call> row = CallsOf(r, CallKind::kBullet);
      // Asserted rather than expected, because the loop below indexes by this size. While the beam
      // charges the row is empty and the loop does nothing.
      ASSERT_EQ(row.size(), t < 70 ? 0u : 40u) << t;
      for (size_t i = 0; i < row.size(); ++i) {
        // The index is cast to int before 20 is taken off; as a size_t the difference would wrap
        // to a huge number for the first twenty bullets. Bullet 0 stands at 260 - 240 = 20 and
        // bullet 39 at 260 + 228 = 488.
        const auto [bx, by] = Pt(c, 260.0 + 12.0 * (static_cast<int>(i) - 20), c.facing);
        EXPECT_NEAR(row[i].ox, bx, kTol) << i;
        EXPECT_NEAR(row[i].oy, by, kTol) << i;
        EXPECT_EQ(row[i].bulletKind, 21);
        // With a life of 1 and dr of 0 the bullets are not meant to travel. The row is fired anew
        // on each call from t 70 on, as the checks at 70, 71 and 300 show.
        EXPECT_EQ(row[i].life, 1);
        EXPECT_EQ(row[i].dr, 0.0f);
        EXPECT_EQ(row[i].angleC, 0.0f);
      }
      // The row runs from 20 to 488 units out, along the facing and not the heading.
      if (!row.empty()) {
        // Measured straight from the enemy's position without Pt, so a mistake inside that helper
        // cannot hide one in the script.
        EXPECT_NEAR(std::hypot(row[0].ox - c.x, row[0].oy - c.y), 20, kTol);
      }
    }
}

TEST(Scripts206To231, BarOf221LiesAcrossTheEnemyAlongTheFacing) {
  Context c = Skewed(2);
  // 221 has no period to meet, so an arbitrary t will do.
  c.t = 3;
  const std::vector<Call> bar = CallsOf(Record(c, 221, 0), CallKind::kBullet);
  ASSERT_EQ(bar.size(), 7u);
  for (size_t i = 0; i < bar.size(); ++i) {
    // Seven bullets 10 units apart, from -30 to 30, with the middle one (i = 3) on the enemy
    // itself. The cast keeps the first three offsets negative.
    const auto [bx, by] = Pt(c, 10.0 * (static_cast<int>(i) - 3), c.facing);
    EXPECT_NEAR(bar[i].ox, bx, kTol);
    EXPECT_NEAR(bar[i].oy, by, kTol);
    EXPECT_EQ(bar[i].bulletKind, 22);
    EXPECT_EQ(bar[i].life, 1);
  }
}

TEST(Scripts206To231, SpiralMovesOutwardAndTurnsWithTheFrame) {
  struct Case {
    int difficulty, t, kind;
  };
  // The kind alternates with the count of periods, which are 8, 6, 5 and 4 frames for d0 to d3:
  // 200 / 8 = 25 is odd and gives 170, 208 / 8 = 26 is even and gives 169.
  for (const Case& k : {Case{0, 8, 170}, Case{0, 200, 170}, Case{0, 208, 169}, Case{1, 36, 169},
                        Case{1, 42, 170}, Case{2, 50, 169}, Case{3, 12, 170}, Case{3, 600, 169}}) {
    Context c = Skewed(k.difficulty);
    c.t = k.t;
    const Recording r = Record(c, 213, 0);
    const std::vector<Call> spawn = CallsOf(r, CallKind::kEnemy);
    ASSERT_EQ(spawn.size(), 1u) << k.t;
    // Five degrees a frame, not reduced to one turn: t 600 gives 3000 degrees. The theta, mu and
    // angleC checks below compare with this full value, so a script that wrapped its angle would
    // fail them.
    const double w = DegToRad(5 * k.t);
    EXPECT_EQ(spawn[0].enemyKind, k.kind) << k.t;
    EXPECT_NEAR(std::hypot(spawn[0].ex - c.x, spawn[0].ey - c.y), 0.3 * k.t, 1e-3) << k.t;
    // atan2 answers within half a turn of zero while w keeps growing, so the difference is folded
    // by whole turns first. At t 200, w is 1000 degrees and atan2 gives -80; they differ by 1080,
    // three turns, which folds to 0.
    EXPECT_NEAR(
        std::remainder(std::atan2(spawn[0].ey - c.y, spawn[0].ex - c.x) - w, 2 * std::numbers::pi),
        0, 1e-4)
        << k.t;
    EXPECT_NEAR(spawn[0].theta, w, kTol);
    EXPECT_NEAR(spawn[0].mu, w, kTol);
    // The cross: either side of w, behind it, along it; each spinning with its own angle.
    const std::vector<Call> cross = CallsOf(r, CallKind::kBullet);
    ASSERT_EQ(cross.size(), 4u);
    // The order matters: speeds[] below pairs with it by index, the two sideways bullets slow and
    // the two along the line of w fast.
    const double offsets[] = {DegToRad(90), -DegToRad(90), -DegToRad(180), 0};
    const float slow = k.difficulty == 0 ? 2.0f : 2.4f, fast = k.difficulty == 0 ? 2.6f : 3.0f;
    const float speeds[] = {slow, slow, fast, fast};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(cross[i].angleC, w + offsets[i], kTol) << k.t << " " << i;
      EXPECT_EQ(cross[i].spin, cross[i].angleC);
      EXPECT_FLOAT_EQ(cross[i].dr, speeds[i]);
      EXPECT_EQ(cross[i].life, 800);
      EXPECT_EQ(cross[i].ox, c.x);
    }
  }
}

TEST(Scripts206To231, DropsOf217LandOnTheInnerColumnsOnly) {
  std::set<int> columns;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    // On d0 the drop comes at t 12 without the kind 26 effect that joins it at 48, so the single
    // effect asserted below is the drop's own.
    Context c = At(12, 0);
    c.seed = seed;
    const Recording r = Record(c, 217, 0);
    const std::vector<Call> drop = CallsOf(r, CallKind::kEnemy);
    const std::vector<Call> fx = CallsOf(r, CallKind::kEffect);
    ASSERT_EQ(drop.size(), 1u);
    ASSERT_EQ(fx.size(), 1u);
    const int column = static_cast<int>(drop[0].ex);
    // Equality after the cast to int shows that the column is a whole number, which the column
    // test below relies on.
    EXPECT_EQ(drop[0].ex, static_cast<float>(column));
    // 140 to 500 in steps of 20 makes 19 columns; 121 and 519 bring them to the 21 counted at the
    // end.
    EXPECT_TRUE(column == 121 || column == 519 ||
                (column >= 140 && column <= 500 && column % 20 == 0))
        << column;
    EXPECT_GE(drop[0].ey, 2.0f);
    EXPECT_LE(drop[0].ey, 50.0f);
    EXPECT_NEAR(drop[0].theta, DegToRad(90), kTol);
    EXPECT_EQ(fx[0].effectKind, 25);
    // The effect must reuse the drop's place exactly. The table allows 217 two draws in all, which
    // leaves none for a second position.
    EXPECT_EQ(fx[0].fx, drop[0].ex);
    EXPECT_EQ(fx[0].fy, drop[0].ey);
    columns.insert(column);
  }
  // 21 equally likely columns over 400 seeds: every one, both moved edge columns included.
  EXPECT_EQ(columns.size(), 21u);
  EXPECT_TRUE(columns.count(121) && columns.count(519));
}

TEST(Scripts206To231, DrawnOffsetsAndScattersStayInTheirRanges) {
  struct Range230 {
    int difficulty, t, rx, ry;
  };
  for (const Range230& k :
       {Range230{0, 24, 150, 50}, Range230{2, 14, 180, 80}, Range230{3, 8, 180, 100}}) {
    // The limits start inside out, so the first seed replaces all four.
    float loX = 1e9f, hiX = -1e9f, loY = 1e9f, hiY = -1e9f;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      Context c = At(k.t, k.difficulty);
      c.seed = seed;
      const std::vector<Call> e = CallsOf(Record(c, 230, 0), CallKind::kEnemy);
      ASSERT_EQ(e.size(), 1u);
      loX = std::min(loX, e[0].ex - c.x), hiX = std::max(hiX, e[0].ex - c.x);
      loY = std::min(loY, e[0].ey - c.y), hiY = std::max(hiY, e[0].ey - c.y);
    }
    EXPECT_GE(loX, -k.rx);
    EXPECT_LE(hiX, k.rx);
    EXPECT_GE(loY, -k.ry);
    EXPECT_LE(hiY, k.ry);
    // The wider ranges of d2 and d3 are really reached.
    EXPECT_GT(hiX - loX, 1.6f * k.rx) << "d" << k.difficulty;
    // The samples must span over 80 percent of the full width 2 * ry. For d3 that is more than 160
    // units, which offsets within d2's 80 either way could not give.
    EXPECT_GT(hiY - loY, 1.6f * k.ry) << "d" << k.difficulty;
  }

  // 227: each of its six scattered bullets lies within its own spread of the player's bearing.
  const int spreads[] = {20, 20, 20, 20, 10, 10};
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    Context c = Skewed(0);
    c.t = 40;
    c.seed = seed;
    const std::vector<Call> shots = CallsOf(Record(c, 227, 0), CallKind::kBullet);
    // The same 36 as the table's 4 + 2 + 30. The scattered six come first, and their order has to
    // match spreads[].
    ASSERT_EQ(shots.size(), 36u);
    for (int i = 0; i < 6; ++i) {
      EXPECT_LE(std::abs(shots[i].angleC - Aim(c)), DegToRad(spreads[i]) + kTol) << seed;
      EXPECT_EQ(shots[i].life, 400);
    }
    // The seventh bullet is the first without scatter, so it equals the bearing exactly, with no
    // tolerance.
    EXPECT_EQ(shots[6].angleC, Aim(c));
    EXPECT_EQ(shots[6].life, 1000);
  }
}

TEST(Scripts206To231, Script226PlacesItsEnemiesOnAlternatingSidesEachLower) {
  struct Case {
    int t;
    float x, y;
  };
  // Both values follow from t: y is 20 + t / 2, and x is 500 when t / 40 is odd and 140 when it is
  // even. At t 600 that is the 15th period, hence 500 and 320.
  for (const Case& k : {Case{40, 500, 40}, Case{80, 140, 60}, Case{120, 500, 80},
                        Case{160, 140, 100}, Case{600, 500, 320}}) {
    const std::vector<Call> e = CallsOf(Record(At(k.t, 0), 226, 0), CallKind::kEnemy);
    ASSERT_EQ(e.size(), 1u) << k.t;
    EXPECT_EQ(e[0].ex, k.x) << k.t;
    EXPECT_EQ(e[0].ey, k.y) << k.t;
  }
}

// With the real pool behind the recorder: the enemies 224 and 228 send into step 10 are the
// ones they just spawned, the running enemy keeps its own step, and the steps really land.
TEST(Scripts206To231, SpawnedEnemiesEnterStep10InThePool) {
  const Recording burst = Record(At(20, 1), 224, 0);
  const std::vector<Call> spawns = CallsOf(burst, CallKind::kEnemy);
  ASSERT_EQ(spawns.size(), 60u);
  int inStep10 = 0;
  for (size_t i = 0; i < spawns.size(); ++i) {
    // Looks the enemy up by the slot its spawn returned, so the checks see what the step write did
    // in the pool and not merely that it was recorded.
    const Enemy& e = Enemies[spawns[i].returnedSlot];
    EXPECT_EQ(e.template_, kEnemyKindTemplateBase + 178);
    EXPECT_EQ(e.step, i % 2 == 1 ? 10 : 0) << i;
    inStep10 += e.step == 10;
    // Spawns come in pairs sharing one direction, the second of each pair going to step 10. Spawns
    // 0 and 1 head at 0 degrees and 58 and 59 at 29 * 12 = 348, which closes the ring.
    EXPECT_NEAR(spawns[i].theta, DegToRad(12 * static_cast<int>(i / 2)), kTol);
  }
  EXPECT_EQ(inStep10, 30);
  // Slot 20 is the running enemy; a step write aimed at the script's own slot would show up here.
  EXPECT_EQ(Enemies[20].step, 0);

  for (int t : {8, 16}) {
    const Recording one = Record(At(t, 0), 228, 0);
    const std::vector<Call> spawn = CallsOf(one, CallKind::kEnemy);
    ASSERT_EQ(spawn.size(), 1u);
    EXPECT_EQ(Enemies[spawn[0].returnedSlot].step, t == 16 ? 10 : 0) << t;
    EXPECT_EQ(Enemies[20].step, 0);
  }
}

}  // namespace
