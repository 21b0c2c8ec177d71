// The enemy layer runs behaviour scripts only inside the field, but for the raw ids 61 and 122:
// a carrier parked above the field with script 61 keeps releasing kind 125 on its period, one
// with script 62 fires nothing there.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/run_state.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"

namespace {

// What reached the script door, with the frame it came on.
struct Emitted {
  int frame;
  int bulletKind;  // 0 for an enemy
  int enemyKind;   // 0 for a bullet
};
std::vector<Emitted> emitted;
int frame = 0;

void CountBullet(int16_t owner, int16_t kind, int16_t life, float ox, float oy, float r, float s,
                 float dr, float ds, float spin, float spinRate, float angleC, float angleD,
                 float turnC, float turnD, int16_t timer) {
  emitted.push_back({frame, kind, 0});
  kRealScriptCallOuts.fireBullet(owner, kind, life, ox, oy, r, s, dr, ds, spin, spinRate, angleC,
                                 angleD, turnC, turnD, timer);
}

int32_t CountEnemy(int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot) {
  emitted.push_back({frame, 0, kind});
  return kRealScriptCallOuts.spawnEnemy(kind, x, y, angle, moveAngle, slot);
}

class ScriptsOutsideField : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // Empty pools and templates, the ship playing, and the counting door in place.
  static void Reset() {
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
    std::memset(EnemyBullets, 0, sizeof EnemyBullets);
    PlayerState.state = kShipPlaying;
    PlayerState.x = 320;
    PlayerState.y = 400;
    ScriptCallOuts counting = kRealScriptCallOuts;
    counting.fireBullet = CountBullet;
    counting.spawnEnemy = CountEnemy;
    ScriptDoor = counting;
    EnemyScriptDoor = RunEnemyScript;
    emitted.clear();
    frame = 0;
  }
  void TearDown() override {
    ScriptDoor = kRealScriptCallOuts;
    RunState.difficulty = 0;
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
    std::memset(EnemyBullets, 0, sizeof EnemyBullets);
  }

  // A motionless carrier (kind 1) at (x, y) whose one long step runs `script`; kind 125 holds
  // still too. Runs the enemy passes for `frames` frames.
  static void Fly(int16_t script, float x, float y, int frames) {
    for (int kind : {1, 125}) {
      EnemyTemplate& t = EnemyTemplates[kEnemyKindTemplateBase + kind];
      t.length[0] = 1000;
      t.hp = 10;
    }
    EnemyTemplates[kEnemyKindTemplateBase + 1].scriptId[0] = script;
    SpawnEnemy(1, x, y, 1.5707964f, 1.5707964f, -1);
    for (frame = 1; frame <= frames; ++frame) {
      MoveEnemies();
      RunEnemyScripts();
    }
  }
};

TEST_F(ScriptsOutsideField, Script61ReleasesKind125AboveTheField) {
  for (int difficulty : {0, 3}) {
    Reset();
    RunState.difficulty = static_cast<uint8_t>(difficulty);
    Fly(61, 320, -30, 60);
    std::vector<int> frames;
    for (const Emitted& e : emitted) {
      EXPECT_EQ(e.enemyKind, 125);
      frames.push_back(e.frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{15, 30, 45, 60})) << "d" << difficulty;
  }
}

TEST_F(ScriptsOutsideField, Script62FiresOnlyInsideTheField) {
  Fly(62, 320, -30, 120);
  EXPECT_TRUE(emitted.empty());

  Reset();
  Fly(62, 320, 120, 120);
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].frame, 60);
  EXPECT_EQ(emitted[0].bulletKind, 2);
  EXPECT_EQ(emitted[1].frame, 120);
}

}  // namespace
