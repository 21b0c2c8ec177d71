// Every stored id on every difficulty byte, over a run of t and the odd ones, through the real
// call-outs: no fault, no heap allocation in a call, the same pools from the same generator
// state, and no enemy record touched but the ones a call spawns (or writes by step and hp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"
#include "game/scripts/allocation_count.h"

namespace {
int* volatile escaped = nullptr;
}  // namespace

namespace {

constexpr uint32_t kSeed = 777;

struct Pools {
  Enemy enemies[kEnemyCount];
  EnemyBullet bullets[kEnemyBulletCount];
  Effect effects[kEffectCount];
};
Pools clean;
Pools first;

// The slots the current call's SpawnEnemy calls returned: a spawn into a fixed slot overwrites
// whatever lived there.
bool spawnedInto[kEnemyCount];

int32_t SpawnNoted(int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot) {
  const int32_t made = kRealScriptCallOuts.spawnEnemy(kind, x, y, angle, moveAngle, slot);
  if (made >= 0 && made < kEnemyCount) spawnedInto[made] = true;
  return made;
}

void Place(int slot, int t) {
  std::memset(Enemies, 0, sizeof Enemies);
  std::memset(EnemyBullets, 0, sizeof EnemyBullets);
  std::memset(Effects, 0, sizeof Effects);
  for (Enemy& e : Enemies) e.x = kEnemyParkedX;
  Enemy running{};
  running.active = 1;
  running.hp = running.maxHp = 5;
  running.angle = running.moveAngle = 1.5707964f;
  running.x = 320;
  running.y = 120;
  running.stepTimer = static_cast<int16_t>(t);
  Enemies[slot] = running;
  if (slot != 0) {
    Enemies[0] = running;
    Enemies[0].x = 200;
    Enemies[0].y = 100;
  }
  std::memcpy(clean.enemies, Enemies, sizeof Enemies);
  std::memset(spawnedInto, 0, sizeof spawnedInto);
}

void Keep(Pools& p) {
  std::memcpy(p.enemies, Enemies, sizeof Enemies);
  std::memcpy(p.bullets, EnemyBullets, sizeof EnemyBullets);
  std::memcpy(p.effects, Effects, sizeof Effects);
}

bool SamePools(const Pools& p) {
  return std::memcmp(p.enemies, Enemies, sizeof Enemies) == 0 &&
         std::memcmp(p.bullets, EnemyBullets, sizeof EnemyBullets) == 0 &&
         std::memcmp(p.effects, Effects, sizeof Effects) == 0;
}

// A record that was live before the call may differ only in its step and hp.
bool OnlyStepOrHpWritten(const Enemy& before, const Enemy& after) {
  Enemy a = after;
  a.step = before.step;
  a.hp = before.hp;
  return std::memcmp(&a, &before, sizeof a) == 0;
}

class ScriptSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerState.state = kShipPlaying;
    PlayerState.x = 320;
    PlayerState.y = 400;
    RunState.soundOn = 1;
    ScriptDoor.spawnEnemy = SpawnNoted;
    savedDifficulty_ = RunState.difficulty;
    // The counter sees an allocation.
    const long before = AllocationCount();
    escaped = new int(1);
    ASSERT_GT(AllocationCount(), before);
    delete escaped;
  }
  void TearDown() override {
    RunState.difficulty = savedDifficulty_;
    ScriptDoor = kRealScriptCallOuts;
  }

  // One call, checked; returns false (with a message) on the first fault.
  ::testing::AssertionResult Check(int16_t id, int difficulty, int slot, int t, int mode) {
    RunState.difficulty = static_cast<uint8_t>(difficulty);
    Place(slot, t);
    SeedRandom(kSeed);
    const long before = AllocationCount();
    RunEnemyScript(slot, id, mode);
    const long made = AllocationCount() - before;
    auto where = [&] {
      return "id " + std::to_string(id) + " difficulty " + std::to_string(difficulty) + " slot " +
             std::to_string(slot) + " t " + std::to_string(t) + " mode " + std::to_string(mode);
    };
    if (made != 0) return ::testing::AssertionFailure() << made << " allocations: " << where();
    for (int i = 0; i < kEnemyCount; ++i)
      if (clean.enemies[i].active && !spawnedInto[i] &&
          !OnlyStepOrHpWritten(clean.enemies[i], Enemies[i]))
        return ::testing::AssertionFailure() << "enemy " << i << " changed: " << where();
    for (const EnemyBullet& b : EnemyBullets)
      if (b.active && b.owner != (mode == 1 ? -1 : slot))
        return ::testing::AssertionFailure() << "owner " << b.owner << ": " << where();
    Keep(first);
    Place(slot, t);
    SeedRandom(kSeed);
    RunEnemyScript(slot, id, mode);
    if (!SamePools(first)) return ::testing::AssertionFailure() << "not repeatable: " << where();
    return ::testing::AssertionSuccess();
  }

  static std::vector<int16_t> StoredIds() {
    std::vector<int16_t> ids;
    for (int id = 1; id <= kScriptBaseIds; ++id) ids.push_back(static_cast<int16_t>(id));
    for (int id : {0, -1, 232, 1005, 3232, 32767, -32767}) ids.push_back(static_cast<int16_t>(id));
    return ids;
  }

  static constexpr int kDifficulties[] = {0, 1, 2, 3, 7};

 private:
  uint8_t savedDifficulty_ = 0;
};

TEST_F(ScriptSweep, BehaviourCallsOverSixHundredFrames) {
  const std::vector<int16_t> ids = StoredIds();
  for (int16_t id : ids)
    for (int d : kDifficulties) {
      const int resulting = id != 0 && d >= 1 && d <= 3 ? id + 1000 * d : id;
      if (FindScriptBody(static_cast<int16_t>(resulting)) != nullptr) {
        for (int t = 1; t <= 600; ++t) ASSERT_TRUE(Check(id, d, 12, t, 0));
        continue;
      }
      // A variant without rules does nothing at all: the pools stay as placed.
      RunState.difficulty = static_cast<uint8_t>(d);
      Place(12, 0);
      Keep(first);
      const long before = AllocationCount();
      for (int t = 1; t <= 600; ++t) {
        Enemies[12].stepTimer = static_cast<int16_t>(t);
        RunEnemyScript(12, id, 0);
      }
      Enemies[12].stepTimer = 0;
      ASSERT_EQ(AllocationCount(), before) << id << " on " << d;
      ASSERT_TRUE(SamePools(first)) << id << " on " << d;
    }
}

TEST_F(ScriptSweep, OddFramesSlotsAndDeathCalls) {
  const std::vector<int16_t> ids = StoredIds();
  for (int16_t id : ids)
    for (int d : kDifficulties)
      for (int slot : {0, 1, 12, 299})
        for (int t : {0, 57, -1, 32767, -32768})
          for (int mode : {0, 1}) ASSERT_TRUE(Check(id, d, slot, t, mode));
}

TEST_F(ScriptSweep, SlotsOutsideThePoolAreIgnored) {
  RunState.difficulty = 0;
  Place(12, 40);
  Keep(first);
  for (int slot : {-1, 300, 32767}) RunEnemyScript(slot, 1, 0);
  EXPECT_TRUE(SamePools(first));
}

}  // namespace
