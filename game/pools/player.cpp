#include "game/pools/player.h"

#include "game/core/run_state.h"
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
  p.options = 0;
  p.gaugeState = 0;
  p.gauge = 0;

  ClearOptions();
  for (int i = 0; i < RunState.options; ++i) AddOption();
  FillFormationParts();
}

void PlayerHit() {}
