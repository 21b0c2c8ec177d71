// The state the enemy update passes start one frame of stage play from: the stage and the
// difficulty (the template table comes from the stage's "stg.dat"), the generator, the frame
// clock, the ship and the enemy, bullet and effect pools. The whole-stage test writes it for its
// busiest frame; the script benchmark reads it back (gzip-compressed) as a fixture. The file is
// the record itself behind a tag and its size, so it is read only by a build of the same layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/pools/pools.h"

namespace frame_state {

struct State {
  char tag[8];
  uint32_t size;
  int32_t stage;
  int32_t difficulty;
  RandomUse random;
  int16_t stageFrame;
  PlayerStateData player;
  Enemy enemies[kEnemyCount];
  EnemyBullet bullets[kEnemyBulletCount];
  Effect effects[kEffectCount];
};

constexpr char kTag[8] = {'F', 'R', 'A', 'M', 'E', 'S', 'T', '1'};

// The running stage `stage` as it stands now.
inline void Take(State& s, int stage) {
  std::memcpy(s.tag, kTag, sizeof kTag);
  s.size = sizeof(State);
  s.stage = stage;
  s.difficulty = RunState.difficulty;
  s.random = GameRandom;
  s.stageFrame = StageFrame;
  s.player = PlayerState;
  std::memcpy(s.enemies, Enemies, sizeof Enemies);
  std::memcpy(s.bullets, EnemyBullets, sizeof EnemyBullets);
  std::memcpy(s.effects, Effects, sizeof Effects);
}

// Only the pools again, for one more timed run from the same start (the generator included).
inline void RestorePools(const State& s) {
  SeedRandom(s.random.seed);
  while (GameRandom.draws < s.random.draws) DrawRandom();
  StageFrame = s.stageFrame;
  PlayerState = s.player;
  std::memcpy(Enemies, s.enemies, sizeof Enemies);
  std::memcpy(EnemyBullets, s.bullets, sizeof EnemyBullets);
  std::memcpy(Effects, s.effects, sizeof Effects);
}

// Puts the state back: the kind tables and the stage's templates loaded (from "stg.dat" in the
// current folder), the generator seeded and drawn up to where it stood, the pools copied in.
inline void Restore(const State& s) {
  InitEnemyKinds();
  InitEnemyBullets();
  InitEffects();
  LoadStageTemplates(s.stage - 1);
  RunState.difficulty = static_cast<uint8_t>(s.difficulty);
  RestorePools(s);
}

inline bool Write(const State& s, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(&s, sizeof s, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

// A record of this layout for a stage 1-6 and difficulty 0-3.
inline bool Valid(const State& s) {
  return std::memcmp(s.tag, kTag, sizeof kTag) == 0 && s.size == sizeof(State) && s.stage >= 1 &&
         s.stage <= 6 && s.difficulty >= 0 && s.difficulty <= 3;
}

}  // namespace frame_state
