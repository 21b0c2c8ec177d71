// The clocks and switches of the stage being played. They live with the pools because the
// primitives and the scripts read or set them (an effect starts the shake, shots wobble with
// WaveAngle, scripts wait on the clocks); stage play advances them once a frame.
#pragma once

#include <cstdint>

// The phase of the stage: which update passes run this frame.
enum : int8_t {
  kPhaseStart = 1,
  kPhaseWarning = 2,
  kPhaseSecondTimeline = 4,
  kPhaseTimeline = 5,
  kPhaseBoss = 8,
  kPhaseMidBoss = 9,
  kPhaseLeaving = 10,
  kPhaseResult = 11,
  kPhasePause = 12,
  kPhaseContinue = 13,
  kPhaseCutIn = 14,
  kPhaseDialogueBefore = 21,
  kPhaseDialogueAfter = 22,
  kPhaseDialogueBetween = 23,
  kPhaseDialogueFinal = 24,
  kPhaseLastFight = 90,
};
extern int8_t StagePhase;

extern int16_t StageFrame;      // 1..10000, then 1 again; 0 at stage start
extern int16_t ScrollY;         // background scroll, 0..480
extern int16_t ScrollSpeed;     // added to ScrollY each frame
extern int16_t WaveAngle;       // degrees, +10 a frame, kept in 0..360
extern int16_t ShakeTimer;      // frames of screen shake left
extern int16_t EventCountdown;  // counts down only within 1..9999; kEventHold holds
extern uint8_t AmbientEffects;  // 1: falling streaks over the field

constexpr int16_t kEventHold = 30000;
