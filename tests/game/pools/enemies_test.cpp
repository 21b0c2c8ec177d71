// The enemy pool: where SpawnEnemy puts an enemy and what it starts with, and KillEnemy.
#include <gtest/gtest.h>

#include <cstring>

#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/items.h"
#include "game/pools/player.h"

namespace {

// Spawns enemies from one hand-made template and checks the slot chosen, the values copied and
// what is left after a kill. SetUp zeroes the templates and then fills in step 0 of template 304,
// which kind 4 uses; SpawnEnemy takes its values from there and also starts that step's effect in
// the Effects pool. CurrentStep finds the same template again through the enemy's template number
// and step. TearDown zeroes the shared templates so that later tests do not see this one.
class EnemyPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
    for (EnemyBullet& b : EnemyBullets) b = EnemyBullet{};
    ClearItems();
    // Kind 4: template 304.
    EnemyTemplate& t = EnemyTemplates[304];
    t.length[0] = 50;
    t.angle[0] = 1.5f;
    t.moveAngle[0] = 0.7f;
    t.speed[0] = 3.0f;
    t.stepEffect[0] = 4;
    t.alpha = 0.75f;
    t.scale = 1.25f;
    t.hp = 40;
  }
  void TearDown() override {
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
  }
  static int LiveEffects() {
    int n = 0;
    for (const Effect& e : Effects) n += e.active;
    return n;
  }
};

TEST_F(EnemyPoolTest, SpawnFillsTheRecordFromTheKindsTemplateAndMakesStepZerosEffect) {
  // Leftovers from an earlier enemy are planted in the slot that the search will pick, to prove
  // that a spawn resets both timers and the step.
  Enemies[10].timer = 77;
  Enemies[10].stepTimer = 5;
  Enemies[10].step = 3;
  const int32_t slot = SpawnEnemy(4, 250.0f, 60.0f, 0.0f, 0.0f, -1);
  ASSERT_EQ(slot, 10);
  const Enemy& e = Enemies[slot];
  EXPECT_EQ(e.active, 1);
  EXPECT_EQ(e.template_, 304);
  EXPECT_EQ(e.step, 0);
  EXPECT_EQ(e.stepTimer, 0);
  EXPECT_EQ(e.timer, 0);
  EXPECT_EQ(e.hp, 40);
  EXPECT_EQ(e.maxHp, 40);
  EXPECT_EQ(e.x, 250.0f);
  EXPECT_EQ(e.y, 60.0f);
  EXPECT_EQ(e.alpha, 0.75f);
  EXPECT_EQ(e.scale, 1.25f);
  EXPECT_EQ(e.speed, 3.0f);
  // Template step 0 names effect 4, so the spawn also makes one effect of that kind at the enemy's
  // own position.
  ASSERT_EQ(LiveEffects(), 1);
  EXPECT_EQ(Effects[0].kind, 4);
  EXPECT_EQ(Effects[0].x, 250.0f);
  EXPECT_EQ(Effects[0].y, 60.0f);
}

// Zero means that no angle was given. The two angles are decided separately, so one may come from
// the template while the other is kept, and even 0.0001 counts as given.
TEST_F(EnemyPoolTest, AnAngleOfExactlyZeroTakesStepZerosAngleAndAnyOtherIsKept) {
  struct Case {
    float angle, moveAngle, wantAngle, wantMoveAngle;
  } cases[] = {
      {0.0f, 0.0f, 1.5f, 0.7f},
      {0.0001f, 0.0f, 0.0001f, 0.7f},
      {0.0f, -2.0f, 1.5f, -2.0f},
      {3.0f, 0.0001f, 3.0f, 0.0001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // Naming slot 12 makes the cases reuse one slot, even though the enemy of the case before is
    // still active there.
    const Enemy& e = Enemies[SpawnEnemy(4, 300.0f, 100.0f, c.angle, c.moveAngle, 12)];
    EXPECT_EQ(e.angle, c.wantAngle);
    EXPECT_EQ(e.moveAngle, c.wantMoveAngle);
  }
}

TEST_F(EnemyPoolTest, SearchesCoverSlotsTenOnTakeTenWhenFullAndHonourAnExplicitSlot) {
  // Slots 0-9 are free, yet a search never hands them out.
  EXPECT_EQ(SpawnEnemy(4, 1.0f, 1.0f, 0.0f, 0.0f, -1), 10);
  EXPECT_EQ(SpawnEnemy(4, 2.0f, 1.0f, 0.0f, 0.0f, -1), 11);
  // Slots 10 and 11 are taken at this point. Freeing 10 makes the next search return it rather
  // than 12, so the lowest free slot from 10 up wins.
  Enemies[10].active = 0;
  EXPECT_EQ(SpawnEnemy(4, 3.0f, 1.0f, 0.0f, 0.0f, -1), 10);
  EXPECT_EQ(SpawnEnemy(4, 4.0f, 1.0f, 0.0f, 0.0f, 3), 3);
  EXPECT_EQ(Enemies[3].x, 4.0f);
  // With all slots taken a search falls back to slot 10 and overwrites the live enemy there; the
  // planted x of -5 makes the overwrite visible.
  for (Enemy& e : Enemies) e.active = 1;
  Enemies[10].x = -5.0f;
  EXPECT_EQ(SpawnEnemy(4, 5.0f, 1.0f, 0.0f, 0.0f, -1), 10);
  EXPECT_EQ(Enemies[10].x, 5.0f);
  // A slot past the pool is searched for like -1.
  EXPECT_EQ(SpawnEnemy(4, 6.0f, 1.0f, 0.0f, 0.0f, 300), 10);
}

TEST_F(EnemyPoolTest, KillParksTheEnemyAndItsBulletsFlyOnWithoutAnOwner) {
  const int32_t slot = SpawnEnemy(4, 200.0f, 200.0f, 0.0f, 0.0f, -1);
  // The spawn has already made its step 0 effect. It is removed here so that the count of 0 below
  // speaks for the kill alone.
  InitEffects();
  const uint32_t score = PlayerState.score;
  for (int i = 0; i < 3; ++i) {
    EnemyBullets[i].active = 1;
    // The third bullet belongs to the next enemy slot and must keep its owner, which shows that
    // the kill matches owners exactly.
    EnemyBullets[i].owner = static_cast<int16_t>(i == 2 ? slot + 1 : slot);
  }
  KillEnemy(slot);
  EXPECT_EQ(Enemies[slot].active, 0);
  EXPECT_EQ(Enemies[slot].x, 800.0f);
  EXPECT_EQ(EnemyBullets[0].owner, -1);
  EXPECT_EQ(EnemyBullets[1].owner, -1);
  EXPECT_EQ(EnemyBullets[2].owner, slot + 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(EnemyBullets[i].active, 1);
  // KillEnemy only removes: it makes no effect, drops no item and leaves the score as it was.
  EXPECT_EQ(LiveEffects(), 0);
  for (const Item& it : Items) EXPECT_EQ(it.active, 0);
  EXPECT_EQ(PlayerState.score, score);
}

TEST_F(EnemyPoolTest, StrayStepsAndSpriteKindsReadAsZeros) {
  Enemy e{};
  e.template_ = 304;
  e.step = 0;
  EXPECT_EQ(CurrentStep(e).t.length[0], 50);
  // Steps below 0 and from 20 up must not index the template arrays; they read as a step full of
  // zeros.
  for (int8_t step : {int8_t{-1}, int8_t{20}, int8_t{127}}) {
    e.step = step;
    EXPECT_EQ(CurrentStep(e).s, 0);
    EXPECT_EQ(CurrentStep(e).t.length[0], 0);
  }
  // The step is made valid again so that the template number 500 is the sole reason for the zeros.
  e.step = 0;
  e.template_ = 500;
  EXPECT_EQ(CurrentStep(e).t.length[0], 0);
  e.template_ = 304;
  for (int16_t kind : {int16_t{-3}, int16_t{200}, int16_t{399}, int16_t{400}}) {
    EnemyTemplates[304].spriteKind[0] = kind;
    EXPECT_EQ(EnemySpriteKind(CurrentStep(e)), 0) << kind;
  }
  // 199 is the highest sprite kind taken as it stands; together with 200 in the list above it pins
  // the limit from both sides.
  EnemyTemplates[304].spriteKind[0] = 199;
  EXPECT_EQ(EnemySpriteKind(CurrentStep(e)), 199);
}

}  // namespace
