// The player's ship: one record, reset at every stage start from the run.
#pragma once

#include <cstdint>

enum : uint8_t { kShipPlaying = 1, kShipOutOfLives = 2 };
enum GaugeState : uint8_t {
  kGaugeCharging = 0,
  kGaugeReady = 1,
  kGaugeBomb = 2,
  kGaugeHeldFull = 3
};

struct PlayerStateData {
  uint8_t state;  // kShipPlaying or kShipOutOfLives
  int8_t lives;
  int16_t frame;       // playing: 1..2000 then 1 again; out of lives: the death count 0..255
  int16_t invincible;  // frames of invincibility left
  float x, y;          // kept in x 120..520, y 0..480
  float anchorX, anchorY;
  uint32_t score;
  uint32_t shownScore;
  uint32_t stageBonus;  // paid into the score when the stage finishes
  uint32_t chain;
  int16_t chainTimer;
  uint32_t maxChain;  // longest chain of the stage
  float itemsToOptions;
  float optionAngle;
  float optionRadius;
  uint8_t formationType;
  uint8_t parts[3];
  uint8_t partIndex;
  int8_t options;  // option units in use, 0..10
  int16_t gauge;   // bomb gauge 0..360
  int16_t shownGauge;
  uint8_t gaugeState;  // 0 charging, 1 ready, 2 bomb active, 3 held full
};
extern PlayerStateData PlayerState;

// Lives lost in the current stage.
extern int16_t StageMissCount;

// The ship at stage start: lives, score and formation from the run, in the middle of the
// bottom of the field, with the run's option units.
void ResetStageState();

// The ship is touched by a bullet or an enemy body.
void PlayerHit();
