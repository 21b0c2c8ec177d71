// The ship's and the option units' shots.
#pragma once

#include <cstdint>

#include "game/data/player_shot_kind_table.h"
#include "game/pools/slot_search.h"

struct PlayerShot {
  uint8_t active;
  uint8_t vanishes;  // 1: removed on its first hit; 0: pierces
  int8_t kind;       // row of the shot kind table
  float x, y;
  float speed;
  int16_t damage;
  float drawAngle;
  float drawAngleRate;
  float heading;
  int16_t life;  // frames left
};
constexpr int kPlayerShotCount = 300;
extern PlayerShot PlayerShots[kPlayerShotCount];
extern PlayerShotKind PlayerShotKinds[kPlayerShotKindCount];
// Shots are freed by their update pass, by the collisions (a vanishing shot) and by
// InitPlayerShots: a take-only sweep may span any other stretch of the frame.
extern SlotSearch PlayerShotSlots;

const PlayerShotKind& PlayerShotKindRow(int kind);

// Stage start: every shot inactive, the kind table filled.
void InitPlayerShots();

// Fires shot type `type` (the ship's main shot is type 0) from (x, y) toward `angle`.
void FirePlayerShot(int16_t type, float x, float y, float angle);
