// What the enemy pass tests share: an empty template table and pool, a ship at a known place,
// and a recorder standing in the scripts' door.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"

struct ScriptCall {
  int32_t slot;
  int16_t id;
  int32_t mode;
  int16_t t;       // the enemy's stepTimer as the script saw it
  uint8_t active;  // whether the slot was still live
  bool operator==(const ScriptCall&) const = default;
};

inline std::vector<ScriptCall>& RecordedScripts() {
  static std::vector<ScriptCall> calls;
  return calls;
}

inline void RecordScript(int32_t slot, int16_t id, int32_t mode) {
  const Enemy& e = Enemies[slot];
  RecordedScripts().push_back({slot, id, mode, e.stepTimer, e.active});
}

class EnemyMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
    TimelineIndex = 0;
    TimelineWait = 0;
    PlayerState.x = 320.0f;
    PlayerState.y = 400.0f;
    RecordedScripts().clear();
    EnemyScriptDoor = RecordScript;
  }
  void TearDown() override {
    EnemyScriptDoor = RunEnemyScript;
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
    TimelineIndex = 0;
    TimelineWait = 0;
  }
  // One frame of a timeline phase's enemy passes.
  static void Frame() {
    MoveEnemies();
    RunEnemyScripts();
    RunStageTimeline();
  }
  static int LiveEnemies() {
    int n = 0;
    for (const Enemy& e : Enemies) n += e.active;
    return n;
  }
};
