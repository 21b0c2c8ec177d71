/*
 * Sets the ship up from the run at stage start and applies what a hit costs it. Both work on the
 * single PlayerState record and keep its unit count in step with the active bytes in
 * PlayerOptions. A hit is paid for by the running bomb if there is one, otherwise by a life and up
 * to two units.
 */
#include "game/pools/player.h"

#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/pools/effects.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/items.h"
#include "game/pools/options.h"

PlayerStateData PlayerState{};
int16_t StageMissCount = 0;

void ResetStageState() {
  PlayerStateData& p = PlayerState;
  p.itemsToOptions = 0.0f;
  p.lives = static_cast<int8_t>(RunState.lives);
  p.score = RunState.score;
  p.shownScore = RunState.score;
  for (int i = 0; i < 3; ++i) p.parts[i] = RunState.formation[i];
  p.formationType = p.parts[0];
  p.partIndex = 0;

  p.state = kShipPlaying;
  p.invincible = 0;
  p.frame = 0;
  p.stageBonus = 0;
  p.chain = 0;
  p.chainTimer = 0;
  p.maxChain = 0;
  p.x = p.anchorX = 320.0f;
  p.y = p.anchorY = 400.0f;
  p.optionAngle = 4.712389f;
  p.optionRadius = 60.0f;
  // AddOption indexes by this count and places each unit at the ship, so the zeroing here and the
  // position above must come before the loop below.
  p.options = 0;
  p.gaugeState = 0;
  p.gauge = 0;

  ClearOptions();
  for (int i = 0; i < RunState.options; ++i) AddOption();
  FillFormationParts();
}

namespace {

constexpr float kNoticeOffset = 55.0f;

void Burst(const PlayerStateData& p) {
  for (int i = 0; i < 10; ++i) SpawnEffect(6, p.x, p.y, 0.0f, 0);
}

// The last two units leave with a lost life, but never the last pair.
void DropLastTwoOptions(PlayerStateData& p) {
  // Five units become three and three become one; two or fewer stay.
  if (p.options <= 2) return;
  for (int i = p.options - 2; i < p.options; ++i)
    if (i < kPlayerOptionCount) PlayerOptions[i].active = 0;
  p.options = static_cast<int8_t>(p.options - 2);
}

}  // namespace

void PlayerHit() {
  PlayerStateData& p = PlayerState;
  // Set for both outcomes and not tested here, so holding back hits while it runs is up to the
  // caller.
  p.invincible = 150;
  const float nx = p.x + kNoticeOffset, ny = p.y - kNoticeOffset;
  // This path returns early: lives, the miss count and the units stay as they were.
  if (p.gaugeState == kGaugeBomb) {
    // The bomb takes the hit and ends.
    ClearEnemyBullets();
    p.itemsToOptions = 0.0f;
    p.chain = 0;
    p.frame = 0;
    p.gaugeState = kGaugeCharging;
    p.gauge = 0;
    Burst(p);
    PlayRequestedSe(5);
    SpawnNotice(4, nx, ny, 0.0f, 0.0f);
    SpawnEffect(11, p.x, p.y, 0.0f, 0);
    return;
  }
  p.lives = static_cast<int8_t>(p.lives - 1);
  ClearEnemyBullets();
  ++StageMissCount;
  p.chain = 0;
  if (p.lives <= 0) {
    p.state = kShipOutOfLives;
    SpawnNotice(3, nx, ny, 0.0f, 0.0f);
  } else {
    SpawnNotice(1, nx, ny, 0.0f, 0.0f);
  }
  p.frame = 0;
  DropLastTwoOptions(p);
  SpawnEffect(4, p.x, p.y, 0.0f, 0);
  Burst(p);
  PlayRequestedSe(3);
}
