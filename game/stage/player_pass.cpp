/*
 * Advances the player by one frame. A playing ship counts its frames, moves, may fire a bomb,
 * switches formation and shoots, in that order, so bombs and shots start from the new position. A
 * ship out of lives runs its death count instead, which ends in the continue panel or in leaving
 * the stage. Formation spin, shown score, chain, gauge and extra lives are stepped in either
 * state.
 */
#include "game/stage/player_pass.h"

#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/pools/pools.h"
#include "game/stage/stage_state.h"

namespace {

constexpr float kUpAngle = 4.712389f;  // 3*pi/2: straight up the screen
constexpr int16_t kChainHold = 180;
constexpr int16_t kGaugeReadyAt = 240;
constexpr int16_t kGaugeFull = 360;
constexpr int16_t kDeathCount = 255;

bool Down(uint32_t button) {
  return ButtonState[button] == kInputHeld || ButtonState[button] == kInputPressed;
}
bool Pressed(uint32_t button) { return ButtonState[button] == kInputPressed; }
bool Held(uint32_t button) { return ButtonState[button] == kInputHeld; }

// Every flying bullet within reach (gauge - 90 plus its own radius) becomes a popping item, in
// slot order, each item taking its random number as it is made.
void FireBomb(PlayerStateData& p) {
  p.gaugeState = kGaugeBomb;
  // Must come before the bullets are turned into items, or the new popping items would be set to
  // homing at once.
  for (Item& it : Items) it.state = kItemHoming;
  SpawnEffect(11, p.x, p.y, 0.0f, 0);
  SpawnNotice(5, p.x + 70.0f, p.y - 70.0f, 0.0f, 0.0f);
  // A gauge of 240 gives a reach of 150, and 360 gives 270.
  const float reach = static_cast<float>(p.gauge - 90);
  for (EnemyBullet& b : EnemyBullets) {
    // Bullets with a negative timer are not flying yet and survive the bomb.
    if (b.active != 1 || b.timer < 0) continue;
    if (!TestHitRadius(p.x, p.y, reach, b.x, b.y, BulletKindRow(b.kind).radius)) continue;
    SpawnPoppingItem(2, b.x, b.y, 0.05f);
    b.active = 0;
    b.x = -810.0f;
    b.timer = 0;
  }
}

void SwitchFormation(PlayerStateData& p) {
  int part = -1;
  if (RunState.controlType == 0) {
    // The tests run in order, so the last one pressed wins when several buttons go down in the
    // same frame.
    if (Pressed(kButtonFormation)) part = 0;
    if (Pressed(kButtonPart2)) part = 1;
    if (Pressed(kButtonPart3)) part = 2;
  } else if (RunState.controlType == 1) {
    // One button cycles through the parts: 0, 1, 2, then 0 again.
    if (Pressed(kButtonFormation)) part = p.partIndex >= 2 ? 0 : p.partIndex + 1;
  }
  if (part < 0) return;
  p.partIndex = static_cast<uint8_t>(part);
  p.formationType = p.parts[part];
  // The units restart around the ship's present place: the anchor, angle and radius are reset, and
  // each unit is undocked with its timer at 0.
  p.anchorX = p.x;
  p.anchorY = p.y;
  p.optionAngle = kUpAngle;
  p.optionRadius = 50.0f;
  for (PlayerOption& o : PlayerOptions) {
    o.docked = 0;
    o.timer = 0;
  }
}

void FireMainShot(const PlayerStateData& p) {
  // One shot every fifth ship frame while the button is held; the frame of the press does not
  // count as held.
  if (!Held(kButtonShot) || p.frame % 5 != 0) return;
  // Formations 14 and 16 leave the main shot to their units.
  if ((p.formationType == 14 || p.formationType == 16) && p.options != 0) return;
  FirePlayerShot(0, p.x, p.y, kUpAngle);
  PlayRequestedSe(7);
}

void Play(PlayerStateData& p) {
  CountShipFrames(p);
  float v = FormationShipSpeed(p.formationType, p.options);
  if (Down(kButtonSlow)) v *= 0.5f;
  MoveShip(p, v);
  if (Pressed(kButtonBomb) && p.gaugeState == kGaugeReady) FireBomb(p);
  SwitchFormation(p);
  FireMainShot(p);
}

// The death count; at its end the continue panel, or, with no credit left, the game is over.
void CountDeath(PlayerStateData& p) {
  // A finished count returns here, so the panel or the fade is started only once.
  if (p.frame >= kDeathCount) return;
  if (++p.frame < kDeathCount) return;
  // A playback has no credits; it continues where the recorded run did.
  const bool continues =
      RunState.credits > 0 || (RunState.stageChain == 2 && ReplayOpensContinuePanel());
  if (continues) {
    // The phase must be saved before StagePhase is overwritten below, since it is what the panel
    // has to return to.
    ContinuePanel.savedPhase = StagePhase;
    // Choice 1 is the one drawn as No.
    ContinuePanel.choice = 1;
    ContinuePanel.state = kPanelOpen;
    ContinuePanel.alpha = 0;
    StagePhase = kPhaseContinue;
  } else {
    RunState.lives = 0;
    StagePhase = kPhaseLeaving;
    StartFade(4, 0.02f, 120.0f, 0.0f, 400.0f, 480.0f);
  }
}

void StepChain(PlayerStateData& p) {
  // The timer stands still while an event countdown is set.
  if (p.chainTimer <= 0 || EventCountdown != 0) return;
  if (--p.chainTimer == 0) p.chain = 0;
}

}  // namespace

// Each axis moves by the full v, so a diagonal covers about 1.4 times the distance. The ship's
// centre is held to x 120 to 520 and y 0 to 480.
void MoveShip(PlayerStateData& p, float v) {
  if (Down(kButtonDown)) {
    p.y += v;
    if (p.y > 480.0f) p.y = 480.0f;
  }
  if (Down(kButtonUp)) {
    p.y -= v;
    if (p.y < 0.0f) p.y = 0.0f;
  }
  if (Down(kButtonRight)) {
    p.x += v;
    if (p.x > 520.0f) p.x = 520.0f;
  }
  if (Down(kButtonLeft)) {
    p.x -= v;
    if (p.x < 120.0f) p.x = 120.0f;
  }
}

void CountShipFrames(PlayerStateData& p) {
  // 2000 is a multiple of 5, so wrapping to 1 keeps the main shot's five-frame beat even.
  if (++p.frame > 2000) p.frame = 1;
  if (p.invincible > 0) --p.invincible;
}

void StepShownScore(PlayerStateData& p) {
  const uint32_t s = p.shownScore;
  // The step shrinks as the gap closes, and the strict comparisons keep it from overshooting: a
  // gap of 1500 takes one step of 1000, four of 100, nine of 10 and ten of 1.
  if (s + 1000u < p.score)
    p.shownScore = s + 1000u;
  else if (s + 100u < p.score)
    p.shownScore = s + 100u;
  else if (s + 10u < p.score)
    p.shownScore = s + 10u;
  else if (s < p.score)
    p.shownScore = s + 1u;
}

void StepGauge(PlayerStateData& p, bool inPlay) {
  switch (p.gaugeState) {
    case kGaugeCharging:
      // On difficulty 0 the gauge also fills by itself, one point every sixth ship frame.
      if (inPlay && RunState.difficulty == 0 && p.frame % 6 == 0) ++p.gauge;
      if (p.gauge < kGaugeReadyAt) break;
      p.gaugeState = kGaugeReady;
      p.shownGauge = 0;
      // Falling through lets shownGauge take its first step of 5 in the frame the gauge becomes
      // ready.
      [[fallthrough]];
    case kGaugeReady:
      if (p.shownGauge < p.gauge) {
        p.shownGauge = static_cast<int16_t>(p.shownGauge + 5);
        if (p.shownGauge > p.gauge) p.shownGauge = p.gauge;
      }
      break;
    case kGaugeBomb:
      --p.gauge;
      // StepChain has already run this frame, so the timer is back at 180 after each step and the
      // chain can't run out while the bomb lasts.
      p.chainTimer = kChainHold;
      if (p.gauge <= 0) p.gaugeState = kGaugeCharging;
      break;
    case kGaugeHeldFull:
      if (!inPlay) break;
      p.chainTimer = kChainHold;
      p.gauge = kGaugeFull;
      break;
    default: break;
  }
}

// One extra life each time the score passes the next multiple of 500,000, at most one a frame.
void CheckExtend(PlayerStateData& p) {
  // With extendCount 1 the mark is 500,000, and a score of exactly that does not pass it yet.
  const uint32_t next = static_cast<uint32_t>(static_cast<int32_t>(RunState.extendCount) * 500000);
  if (p.score <= next) return;
  // At 10 lives none is added, but the mark still moves on and the notice and sound still come.
  if (p.lives < 10) p.lives = static_cast<int8_t>(p.lives + 1);
  RunState.extendCount = static_cast<int8_t>(RunState.extendCount + 1);
  SpawnNotice(2, p.x + 55.0f, p.y - 55.0f, 0.0f, 0.0f);
  SePlayFlags[22] = 1;
  PlayRequestedSe(22);
}

void UpdatePlayerPass() {
  PlayerStateData& p = PlayerState;
  if (p.state == kShipPlaying)
    Play(p);
  else if (p.state == kShipOutOfLives)
    CountDeath(p);
  SpinFormation();
  StepShownScore(p);
  StepChain(p);
  StepGauge(p, true);
  CheckExtend(p);
}
