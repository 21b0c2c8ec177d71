/*
 * Defines the stage clocks, all zero at first except the scroll speed.
 */
#include "game/pools/stage_clocks.h"

int8_t StagePhase = 0;
int16_t StageFrame = 0;
int16_t ScrollY = 0;
int16_t ScrollSpeed = 2;
int16_t WaveAngle = 0;
int16_t ShakeTimer = 0;
int16_t EventCountdown = 0;
uint8_t AmbientEffects = 0;
