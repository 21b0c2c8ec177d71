// Scripts 156-180 where a transcription slips most easily: the beams (when they charge, how long
// their rows are and where they lie), 163's groups picked by the enemy's step around one drawn
// offset, the sides 173 swaps, the kind-5 shot 164/165 fire on every call, and 179's second fan
// put into step 4, followed through the enemy motion pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/harness/script_recorder.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"

namespace {

using script_test::Call;
using script_test::CallKind;
using script_test::CallsOf;
using script_test::Context;
using script_test::KindCounts;
using script_test::Record;
using script_test::Recording;

constexpr double kTol = 1e-4;

Context At(int t, int difficulty, int step = 0) {
  Context c;
  c.t = t;
  c.difficulty = difficulty;
  c.step = step;
  return c;
}

TEST(Scripts156To180, VolleysHoldWhatTheirRulesCount) {
  struct Case {
    int id, difficulty, t, mode, step;
    std::map<int, int> expected;  // bullets by kind, enemies as 1000 + kind
    int draws;
  };
  const Case cases[] = {
      // 156 has no death bypass; 159 has.
      {156, 0, 57, 1, 0, {}, 0},
      {156, 0, 54, 1, 0, {{1089, 1}}, 0},
      {156, 2, 18, 0, 0, {{1089, 1}, {3, 15}}, 0},
      {159, 0, 57, 1, 0, {{1095, 1}}, 0},
      // 157 charges until t 50, then lays 48 bullets on every call.
      {157, 0, 49, 0, 0, {{1090, 1}}, 0},
      {157, 0, 50, 0, 0, {{1092, 1}, {21, 48}}, 0},
      {157, 3, 51, 1, 0, {{1091, 1}, {21, 48}}, 0},
      {160, 0, 15, 0, 0, {{1100, 8}}, 0},
      {160, 3, 57, 1, 0, {{1100, 20}}, 0},
      {162, 0, 1, 0, 0, {{22, 18}}, 0},
      // 163: the groups its step names (three, five or seven members) and the centre ring.
      {163, 0, 70, 0, 0, {{1116, 3}}, 1},
      {163, 0, 70, 0, 3, {{1104, 6}, {1116, 3}}, 1},
      {163, 1, 57, 1, 9, {{1104, 5}, {1116, 4}}, 1},
      {163, 2, 140, 0, 6, {{1104, 7}, {1116, 4}}, 1},
      {163, 3, 70, 0, 15, {{1104, 14}, {1116, 5}}, 1},
      {163, 3, 69, 0, 15, {}, 0},
      // 164/165 d3: the kind-5 shot on every call, the enemy on even t only, death or not.
      {164, 3, 3, 0, 0, {{5, 1}}, 0},
      {164, 3, 3, 1, 0, {{5, 1}}, 0},
      {165, 3, 4, 1, 0, {{5, 1}, {1107, 1}}, 0},
      {164, 2, 57, 1, 0, {{3, 1}, {1106, 1}}, 0},
      {170, 0, 30, 0, 0, {{1110, 13}}, 0},
      {170, 3, 30, 0, 0, {}, 0},
      {171, 3, 70, 0, 0, {{1111, 4}}, 0},
      {173, 3, 30, 0, 0, {{1114, 1}, {6, 20}}, 0},
      {174, 2, 2, 0, 0, {{1115, 2}}, 1},
      // 175: charging sprites until t 60, then two rows of 60; its pair every 3 frames.
      {175, 0, 59, 0, 0, {{1063, 2}}, 0},
      {175, 0, 60, 0, 0, {{1064, 2}, {21, 120}, {1115, 2}}, 1},
      {175, 0, 61, 0, 0, {{1065, 2}, {21, 120}}, 0},
      {175, 0, 57, 1, 0, {{1063, 2}, {1115, 2}}, 1},
      // 176 never charges; its kind-129 pair has no death bypass.
      {176, 0, 1, 0, 0, {{1065, 2}, {21, 120}}, 0},
      {176, 0, 50, 0, 0, {{1064, 2}, {21, 120}, {1129, 2}}, 2},
      {176, 3, 57, 1, 0, {{1065, 2}, {21, 120}}, 0},
      {176, 3, 20, 0, 0, {{1064, 2}, {21, 120}, {1129, 2}}, 2},
      {177, 0, 1, 1, 0, {{1117, 6}}, 0},
      {177, 3, 1, 0, 0, {{1117, 6}, {11, 12}}, 0},
      // 179 only at t 40, never as a death call elsewhere.
      {179, 0, 40, 0, 0, {{1049, 6}}, 0},
      {179, 1, 40, 0, 0, {{1049, 8}}, 0},
      {179, 2, 40, 0, 0, {{1049, 12}}, 0},
      {179, 3, 40, 0, 0, {{1049, 16}}, 0},
      {179, 0, 57, 1, 0, {}, 0},
      {180, 3, 40, 0, 0, {{11, 5}}, 0},
  };
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty, k.step), static_cast<int16_t>(k.id), k.mode);
    const std::string where = std::to_string(k.id) + " d" + std::to_string(k.difficulty) + " t " +
                              std::to_string(k.t) + " mode " + std::to_string(k.mode) + " step " +
                              std::to_string(k.step);
    EXPECT_EQ(KindCounts(r), k.expected) << where;
    EXPECT_EQ(r.draws, k.draws) << where;
  }
}

TEST(Scripts156To180, SoundsComeOnlyWhereTheRulesAskForThem) {
  struct Case {
    int id, difficulty, t, mode;
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {157, 0, 50, 0, {14}},     {157, 0, 51, 0, {}},   {157, 2, 50, 1, {14}},
      {175, 0, 60, 0, {14, 10}}, {175, 0, 63, 0, {10}}, {175, 0, 61, 0, {}},
      {173, 0, 24, 0, {12}},     {174, 0, 57, 1, {10}}, {176, 0, 50, 0, {}},
  };
  for (const Case& k : cases) {
    std::vector<int> sounds;
    for (const Call& c : CallsOf(Record(At(k.t, k.difficulty), static_cast<int16_t>(k.id), k.mode),
                                 CallKind::kSound))
      sounds.push_back(c.se);
    EXPECT_EQ(sounds, k.sounds) << k.id << " d" << k.difficulty << " t " << k.t;
  }
}

// The beam lies along the facing wherever it points: sprite 280 out, the row 40..510 out.
TEST(Scripts156To180, Script157LaysItsBeamAlongTheFacing) {
  Context c = At(52, 0);
  c.facing = 0.3f;
  const Recording r = Record(c, 157, 0);
  const std::vector<Call> sprites = CallsOf(r, CallKind::kEnemy);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].enemyKind, 92);
  EXPECT_NEAR(sprites[0].ex, c.x + 280 * std::cos(0.3), kTol);
  EXPECT_NEAR(sprites[0].ey, c.y + 280 * std::sin(0.3), kTol);
  EXPECT_FLOAT_EQ(sprites[0].theta, 0.3f);
  const std::vector<Call> row = CallsOf(r, CallKind::kBullet);
  ASSERT_EQ(row.size(), 48u);
  for (size_t i = 0; i < row.size(); ++i) {
    const double d = 40 + 10.0 * static_cast<double>(i);
    EXPECT_NEAR(row[i].ox, c.x + d * std::cos(0.3), kTol) << i;
    EXPECT_NEAR(row[i].oy, c.y + d * std::sin(0.3), kTol) << i;
    EXPECT_EQ(row[i].life, 1);
    EXPECT_EQ(row[i].dr, 0.0f);
    EXPECT_EQ(row[i].angleC, 0.0f);
    EXPECT_EQ(row[i].owner, c.slot);
  }
}

// Each side: its sprite, then its row; rows 75 out from y + 80 to y + 552, 8 apart.
TEST(Scripts156To180, Scripts175And176LayTwoRowsBesideTheEnemy) {
  for (int id : {175, 176}) {
    const Recording r = Record(At(64, 0), static_cast<int16_t>(id), 0);
    std::vector<Call> beams;
    for (const Call& c : r.calls)
      if (c.kind == CallKind::kBullet || (c.kind == CallKind::kEnemy && c.enemyKind != 115))
        beams.push_back(c);
    ASSERT_EQ(beams.size(), 122u) << id;
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? -1.0f : 1.0f;
      const Call& sprite = beams[static_cast<size_t>(61 * side)];
      EXPECT_EQ(sprite.kind, CallKind::kEnemy) << id;
      EXPECT_EQ(sprite.enemyKind, 64) << id;
      EXPECT_FLOAT_EQ(sprite.ex, 320 + 81 * sign);
      EXPECT_FLOAT_EQ(sprite.ey, 120 + 310);
      for (int i = 0; i < 60; ++i) {
        const Call& b = beams[static_cast<size_t>(61 * side + 1 + i)];
        ASSERT_EQ(b.kind, CallKind::kBullet) << id << " side " << side << " " << i;
        EXPECT_FLOAT_EQ(b.ox, 320 + 75 * sign);
        EXPECT_FLOAT_EQ(b.oy, static_cast<float>(120 + 80 + 8 * i));
        EXPECT_EQ(b.bulletKind, 21);
        EXPECT_EQ(b.life, 1);
      }
    }
  }
}

// Both upper groups of one call share one draw: +r on the left, -r on the right.
TEST(Scripts156To180, Script163SharesOneOffsetBetweenItsGroups) {
  for (uint32_t seed : {1u, 77u, 4242u}) {
    Context c = At(70, 1, 12);
    c.seed = seed;
    const Recording r = Record(c, 163, 0);
    EXPECT_EQ(r.draws, 1);
    std::vector<Call> groups;
    for (const Call& e : CallsOf(r, CallKind::kEnemy))
      if (e.enemyKind == 104) groups.push_back(e);
    ASSERT_EQ(groups.size(), 10u);
    // J = 0, 1, -1, 2, -2 with s = 60; the first member (j 0) of each group sits on its corner.
    const float left = groups[0].ex - 20;
    const float right = 620 - groups[5].ex;
    EXPECT_FLOAT_EQ(left, right) << seed;
    EXPECT_GE(left, -40.0f);
    EXPECT_LE(left, 40.0f);
    const int js[] = {0, 1, -1, 2, -2};
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(groups[i].ex, 20 + left + 60.0f * js[i]);
      EXPECT_FLOAT_EQ(groups[i].ey, -60 - 60.0f * js[i]);
      EXPECT_FLOAT_EQ(groups[i].theta, DegToRad(45));
      EXPECT_FLOAT_EQ(groups[5 + i].ex, 620 - left + 60.0f * js[i]);
      EXPECT_FLOAT_EQ(groups[5 + i].ey, -60 + 60.0f * js[i]);
      EXPECT_FLOAT_EQ(groups[5 + i].mu, DegToRad(135));
    }
  }
}

// The kind-114 enemy and the ring's origin sit on opposite sides, swapping each volley.
TEST(Scripts156To180, Script173SwapsItsSides) {
  struct Case {
    int difficulty, t;
    float enemyDx, ringDx;
  };
  const Case cases[] = {{0, 48, -26, 65}, {0, 24, 26, -65}, {1, 40, -26, 65}, {3, 15, 26, -65}};
  for (const Case& k : cases) {
    const Recording r = Record(At(k.t, k.difficulty), 173, 0);
    const std::vector<Call> e = CallsOf(r, CallKind::kEnemy);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_FLOAT_EQ(e[0].ex, 320 + k.enemyDx) << k.t;
    EXPECT_FLOAT_EQ(e[0].ey, 160);
    for (const Call& b : CallsOf(r, CallKind::kBullet)) {
      EXPECT_FLOAT_EQ(b.ox, 320 + k.ringDx) << k.t;
      EXPECT_FLOAT_EQ(b.oy, 90);
    }
  }
}

// Only the second fan is written into step 4, each through the slot its own spawn returned.
TEST(Scripts156To180, Script179PutsTheSecondFanIntoStep4ByReturnedSlot) {
  const Recording r = Record(At(40, 2), 179, 0);
  int spawned = 0, written = 0;
  for (size_t i = 0; i < r.calls.size(); ++i) {
    const Call& c = r.calls[i];
    if (c.kind == CallKind::kEnemy) {
      ++spawned;
      const bool secondFan = spawned > 6;
      const bool followed = i + 1 < r.calls.size() && r.calls[i + 1].kind == CallKind::kSpawnedStep;
      EXPECT_EQ(followed, secondFan) << spawned;
      if (followed) {
        EXPECT_EQ(r.calls[i + 1].targetSlot, c.returnedSlot);
        EXPECT_EQ(r.calls[i + 1].value, 4);
      }
      EXPECT_FLOAT_EQ(c.mu,
                      DegToRad(secondFan ? 350 - 10 * (spawned - 7) : 190 + 10 * (spawned - 1)));
      EXPECT_EQ(c.theta, 0.0f);
    } else {
      written += c.kind == CallKind::kSpawnedStep;
    }
  }
  EXPECT_EQ(spawned, 12);
  EXPECT_EQ(written, 6);
}

// Through the real pools: an enemy put into step 4 moves by step 4's rules from the next frame,
// keeping the speed and angles it was spawned with; step 4's own set-up never runs.
class Script179InPlay : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    std::memset(Enemies, 0, sizeof Enemies);
    std::memset(EnemyBullets, 0, sizeof EnemyBullets);
    InitEnemyKinds();
    InitEffects();
  }
  static int LiveEffects() {
    int n = 0;
    for (const Effect& e : Effects) n += e.active != 0;
    return n;
  }
};

TEST_F(Script179InPlay, SecondFanMovesByStep4WithoutItsSetUp) {
  EnemyTemplate& kind49 = EnemyTemplates[kEnemyKindTemplateBase + 49];
  kind49.used = 1;
  kind49.hp = 5;
  kind49.alpha = 1;
  kind49.scale = 1;
  kind49.length[0] = 100;
  kind49.speed[0] = 2;
  kind49.angle[0] = 1;
  // Step 4: its own speed, angles and effect would show if its set-up ran.
  kind49.length[4] = 100;
  kind49.speed[4] = 7;
  kind49.angle[4] = 2;
  kind49.moveAngle[4] = 3;
  kind49.moveTurn[4] = 0.05f;
  kind49.turn[4] = 0.02f;
  kind49.stepEffect[4] = 12;

  Enemy& runner = Enemies[7];
  runner.active = 2;  // running its script, but left out of the motion pass below
  runner.x = 320;
  runner.y = 120;
  runner.stepTimer = 40;
  PlayerState.state = 1;
  PlayerState.x = 320;
  PlayerState.y = 400;
  RunState.difficulty = 0;
  RunEnemyScript(7, 179, 0);

  struct Seen {
    int slot;
    float moveAngle;
  };
  std::vector<Seen> fanned;
  for (int slot = kEnemyFirstFreeSlot; slot < kEnemyCount; ++slot)
    if (Enemies[slot].active == 1) fanned.push_back({slot, Enemies[slot].moveAngle});
  ASSERT_EQ(fanned.size(), 6u);
  const int effectsBefore = LiveEffects();

  MoveEnemies();
  for (size_t i = 0; i < fanned.size(); ++i) {
    const Enemy& e = Enemies[fanned[i].slot];
    const bool step4 = i >= 3;
    EXPECT_EQ(e.step, step4 ? 4 : 0) << i;
    EXPECT_EQ(e.stepTimer, 1) << i;
    EXPECT_FLOAT_EQ(e.speed, 2) << "the spawn's speed is kept " << i;
    const float turned = fanned[i].moveAngle + (step4 ? 0.05f : 0.0f);
    EXPECT_FLOAT_EQ(e.moveAngle, turned) << i;
    EXPECT_FLOAT_EQ(e.angle, step4 ? 1.02f : 1.0f) << i;
    EXPECT_NEAR(e.x, 320 + std::cos(turned) * 2, kTol) << i;
    EXPECT_NEAR(e.y, 120 + std::sin(turned) * 2, kTol) << i;
  }
  EXPECT_FLOAT_EQ(fanned[3].moveAngle, DegToRad(340));
  EXPECT_EQ(LiveEffects(), effectsBefore) << "step 4's effect belongs to its set-up";
}

}  // namespace
