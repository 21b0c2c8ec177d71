// Scripts 181-205 where a transcription slips most easily: how much each volley holds on each
// difficulty (loop bounds, inclusive or not, and the ring sizes), which half of the hundreds a
// ring pattern belongs to, the beam's charge and its row, the kinds slot 1 fires, the fan that
// goes into step 4 and how that enemy then moves through the enemy pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/harness/script_recorder.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/stage/enemy_passes.h"

namespace {

using script_test::Call;
using script_test::CallKind;
using script_test::Context;
using script_test::KindCounts;
using script_test::Record;
using script_test::Recording;

int Count(const Recording& r, CallKind kind) {
  int n = 0;
  for (const Call& c : r.calls) n += c.kind == kind;
  return n;
}

TEST(Scripts181To205, VolleysHoldWhatTheirRulesCount) {
  struct Case {
    int id, difficulty, t, mode, slot;
    std::map<int, int> expected;  // bullets by kind, enemies as 1000 + kind
    int sounds;
  };
  const Case cases[] = {
      // The ring patterns change with (t div 100) mod 2; 182 takes the opposite halves, and its
      // spawn kind is 133 from d1 on.
      {181, 0, 40, 0, 20, {{1132, 1}, {11, 4}}, 0},
      {181, 0, 108, 0, 20, {{1132, 1}}, 0},
      {181, 0, 160, 0, 20, {{1132, 1}, {5, 9}}, 0},
      {181, 0, 41, 1, 20, {{1132, 1}}, 0},
      {181, 3, 216, 0, 20, {{1132, 1}, {13, 20}}, 0},
      {182, 0, 40, 0, 20, {{1132, 1}, {5, 9}}, 0},
      {182, 0, 160, 0, 20, {{1132, 1}, {11, 4}}, 0},
      {182, 1, 40, 0, 20, {{1133, 1}, {5, 12}}, 0},
      {182, 2, 18, 0, 20, {{1133, 1}, {5, 18}}, 0},
      // The beam charges below t 30, then a row of 40 under one of two flickering sprites.
      {183, 0, 10, 0, 20, {{1134, 1}}, 1},
      {183, 0, 29, 0, 20, {{1134, 1}}, 0},
      {183, 0, 30, 0, 20, {{1135, 1}, {21, 40}}, 0},
      {183, 3, 31, 0, 20, {{1136, 1}, {21, 40}}, 0},
      // Exclusive loop bounds: 5, 7, 9 and 9 enemies.
      {185, 0, 5, 0, 20, {{1138, 5}}, 0},
      {185, 1, 5, 0, 20, {{1138, 7}}, 0},
      {185, 2, 5, 0, 20, {{1138, 9}}, 0},
      {185, 3, 5, 0, 20, {{1138, 9}}, 0},
      {187, 3, 38, 0, 20, {{12, 12}}, 0},
      {189, 1, 10, 0, 20, {}, 0},
      {190, 0, 5, 0, 20, {{1142, 1}}, 0},
      {190, 0, 10, 0, 20, {{1142, 1}, {2, 6}}, 0},
      {190, 3, 57, 1, 20, {{1142, 1}}, 0},
      {190, 3, 6, 0, 20, {{1142, 1}, {6, 15}}, 0},
      {194, 0, 50, 0, 20, {{2, 18}}, 0},
      {194, 1, 40, 0, 20, {{2, 20}}, 0},
      {194, 2, 30, 0, 20, {{2, 48}}, 0},
      {194, 3, 30, 0, 20, {{4, 54}}, 0},
      {195, 0, 57, 1, 20, {{12, 2}}, 0},
      {195, 1, 3, 0, 20, {}, 0},
      {196, 3, 10, 0, 20, {{1157, 3}}, 0},
      {197, 3, 40, 0, 20, {{1158, 5}}, 0},
      // Two fans of 3, 5, 6 and 8.
      {198, 0, 10, 0, 20, {{1159, 6}}, 0},
      {198, 1, 10, 0, 20, {{1159, 10}}, 0},
      {198, 2, 10, 0, 20, {{1159, 12}}, 0},
      {198, 3, 10, 0, 20, {{1159, 16}}, 0},
      {199, 3, 12, 0, 20, {{12, 4}}, 0},
      {201, 0, 57, 1, 20, {{1128, 5}}, 1},
      {201, 3, 8, 0, 20, {}, 0},
      // Slot 1 fires kinds 4 and 6, every other slot 3 and 5.
      {202, 0, 16, 0, 1, {{4, 12}}, 0},
      {202, 0, 16, 0, 7, {{3, 12}}, 0},
      {202, 0, 8, 0, 1, {{6, 12}}, 0},
      {202, 0, 8, 0, 7, {{5, 12}}, 0},
      {202, 1, 10, 0, 1, {{4, 15}}, 0},
      {202, 2, 5, 0, 12, {{5, 20}}, 0},
      {205, 0, 16, 0, 20, {}, 0},
      {205, 0, 10, 0, 20, {{1161, 1}}, 0},
  };
  for (const Case& k : cases) {
    Context c;
    c.t = k.t;
    c.difficulty = k.difficulty;
    c.slot = k.slot;
    const Recording r = Record(c, static_cast<int16_t>(k.id), k.mode);
    EXPECT_EQ(KindCounts(r), k.expected) << k.id << " d" << k.difficulty << " t " << k.t;
    EXPECT_EQ(Count(r, CallKind::kSound), k.sounds) << k.id << " d" << k.difficulty << " t " << k.t;
  }
}

// The step writes of 198 name the slot the right-hand spawn just before them returned, and only
// those spawns; 201's writes go to the fixed slots whatever SpawnEnemy returned.
TEST(Scripts181To205, StepWritesFollowTheirSpawns) {
  for (int difficulty = 0; difficulty < 4; ++difficulty) {
    Context c;
    c.t = 10;
    c.difficulty = difficulty;
    const Recording r = Record(c, 198, 0);
    int right = 0;
    for (size_t i = 0; i < r.calls.size(); ++i) {
      const Call& call = r.calls[i];
      if (call.kind == CallKind::kEnemy && call.ex > c.x) {
        ++right;
        ASSERT_LT(i + 1, r.calls.size());
        const Call& write = r.calls[i + 1];
        EXPECT_EQ(write.kind, CallKind::kSpawnedStep);
        EXPECT_EQ(write.targetSlot, call.returnedSlot);
        EXPECT_EQ(write.value, 4);
      }
    }
    EXPECT_EQ(Count(r, CallKind::kSpawnedStep), right) << "d" << difficulty;
    EXPECT_EQ(2 * right, Count(r, CallKind::kEnemy)) << "d" << difficulty;
  }

  Context c;
  c.t = 16;
  c.slot = 3;  // the running enemy is one of the slots it rebuilds
  const Recording r = Record(c, 201, 0);
  std::map<int, int> steps, hps;
  for (const Call& call : r.calls) {
    if (call.kind == CallKind::kSlotStep) steps[call.targetSlot] = call.value;
    if (call.kind == CallKind::kSlotHp) hps[call.targetSlot] = call.value;
  }
  EXPECT_EQ(steps, (std::map<int, int>{{2, 5}, {3, 10}, {4, 10}, {5, 10}}));
  EXPECT_EQ(hps, (std::map<int, int>{{3, 100}, {4, 100}, {5, 100}}));
}

// 198 through the enemy pass and MoveEnemies with the real call-outs: an enemy put into step 4
// moves by step 4's turns from the next frame, keeping the speed and angles it was spawned
// with; step 4's set-up (its speed, angles and step effect) never runs.
TEST(Scripts181To205, AnEnemyPutIntoStepFourMovesByItFromTheNextFrame) {
  std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
  std::memset(Enemies, 0, sizeof Enemies);
  std::memset(EnemyBullets, 0, sizeof EnemyBullets);
  InitEnemyKinds();
  InitEffects();
  EnemyTemplates[1].length[0] = 100;
  EnemyTemplates[1].scriptId[0] = 198;
  EnemyTemplate& kind = EnemyTemplates[kEnemyKindTemplateBase + 159];
  kind.hp = 3;
  kind.length[0] = 100;
  kind.speed[0] = 2;
  kind.turn[0] = 0.01f;
  kind.moveTurn[0] = 0.02f;
  kind.length[4] = 100;
  kind.speed[4] = 7;
  kind.angle[4] = 1.0f;
  kind.moveAngle[4] = 1.1f;
  kind.turn[4] = 0.03f;
  kind.moveTurn[4] = 0.05f;
  kind.stepEffect[4] = 1;
  Enemy& carrier = Enemies[7];
  carrier.active = 1;
  carrier.template_ = 1;
  carrier.hp = 1;
  carrier.x = 320;
  carrier.y = 200;
  carrier.stepTimer = 10;
  PlayerState.state = 1;
  PlayerState.x = 320;
  PlayerState.y = 400;
  RunState.difficulty = 0;
  RunEnemyScripts();

  Enemy before[kEnemyCount];
  std::memcpy(before, Enemies, sizeof Enemies);
  auto liveEffects = [] {
    int n = 0;
    for (const Effect& e : Effects) n += e.active != 0;
    return n;
  };
  const int effects = liveEffects();
  MoveEnemies();
  EXPECT_EQ(liveEffects(), effects) << "no step set-up, so no step effect";

  int inStep4 = 0, inStep0 = 0;
  for (int slot = kEnemyFirstFreeSlot; slot < kEnemyCount; ++slot) {
    const Enemy& b = before[slot];
    const Enemy& e = Enemies[slot];
    if (!b.active || b.template_ != kEnemyKindTemplateBase + 159) continue;
    const bool right = b.x > carrier.x;
    EXPECT_EQ(b.step, right ? 4 : 0) << slot;
    EXPECT_EQ(e.step, b.step) << slot;
    EXPECT_EQ(e.stepTimer, 1) << slot;
    EXPECT_EQ(e.speed, 2.0f) << "the spawn's speed is kept";
    const EnemyTemplate& t = kind;
    const float moveTurn = right ? t.moveTurn[4] : t.moveTurn[0];
    const float turn = right ? t.turn[4] : t.turn[0];
    EXPECT_FLOAT_EQ(e.moveAngle, b.moveAngle + moveTurn) << slot;
    EXPECT_FLOAT_EQ(e.angle, b.angle + turn) << slot;
    EXPECT_NEAR(e.x, b.x + 2.0 * std::cos(e.moveAngle), 1e-3) << slot;
    EXPECT_NEAR(e.y, b.y + 2.0 * std::sin(e.moveAngle), 1e-3) << slot;
    (right ? inStep4 : inStep0) += 1;
  }
  EXPECT_EQ(inStep4, 3);
  EXPECT_EQ(inStep0, 3);
  std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
  std::memset(Enemies, 0, sizeof Enemies);
}

}  // namespace
