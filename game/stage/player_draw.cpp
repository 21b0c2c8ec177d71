/*
 * Draws the ship with its units and gauge ring, or the sinking ship once lives have run out. The
 * ring's angle comes from the game's random numbers, so drawing advances the sequence that a
 * replay depends on. RingShown decides whether those numbers are taken, both when drawing and when
 * a frame is skipped.
 */
#include "game/stage/player_draw.h"

#include "engine/core/math.h"
#include "game/core/game_math.h"
#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/pools/pools.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

constexpr uint32_t kTiltLeft = 61536;  // -4000 in 16 bits
constexpr uint32_t kTiltRight = 4000;

// The ship and its units flash to their second picture on odd frames while the bomb is on.
bool Flashing(const PlayerStateData& p) {
  return (p.gaugeState == kGaugeBomb || p.gaugeState == kGaugeHeldFull) && p.frame % 2 != 0;
}

bool RingShown(const PlayerStateData& p) {
  // Repeats DrawPlayer's state and blink tests because TakePlayerDrawNumbers calls it without
  // them.
  return p.state == kShipPlaying && p.invincible % 2 == 0 && p.gaugeState != kGaugeCharging;
}

// The ring's two numbers: the first is thrown away, the second turns the ring.
uint32_t RingAngle() {
  // This call must stay although its result is unused: without it every later random number would
  // shift.
  const int32_t discarded = GetRandomRange(0, 360);
  (void)discarded;
  const int32_t degrees = GetRandomRange(0, 360);
  return static_cast<uint32_t>(VornMath::DegreeToAngle(degrees));
}

void DrawOptions(const PlayerStateData& p) {
  if (RunState.formation[0] == 23) return;
  const RECT source = Flashing(p) ? CellRect(104, 0, 24, 24) : CellRect(80, 0, 24, 24);
  for (const PlayerOption& o : PlayerOptions) {
    if (o.active != 1) continue;
    DrawTurned(StagePictures.player, CutRect(o.x - 12.0f, o.y - 12.0f, o.x + 12.0f, o.y + 12.0f),
               source, VornMath::RadianToAngle(o.fireAngle), WhiteWithAlpha(255), kVornBlendNormal);
  }
}

void DrawRing(const PlayerStateData& p) {
  const bool ready = p.gaugeState == kGaugeReady;
  float side = 180.0f;
  if (ready)
    side = static_cast<float>(p.shownGauge) * 0.5f;
  else if (p.gaugeState == kGaugeBomb)
    side = static_cast<float>(p.gauge) * 0.5f;
  const uint32_t angle = RingAngle();
  DrawTurned(StagePictures.effect, CentredRect(p.x, p.y, side, side),
             ready ? CellRect(128, 192, 127, 127) : CellRect(128, 320, 127, 127), angle,
             WhiteWithAlpha(ready ? 192 : 255), kVornBlendAdd);
}

void DrawShip(const PlayerStateData& p) {
  const int32_t column = Flashing(p) ? 40 : 0;
  const int32_t row = (StageFrame / 4) % 2 == 0 ? 0 : 40;
  uint32_t angle = 0;
  // Left wins when both are held, and the frame of the press itself shows no tilt.
  if (ButtonState[kButtonLeft] == kInputHeld)
    angle = kTiltLeft;
  else if (ButtonState[kButtonRight] == kInputHeld)
    angle = kTiltRight;
  DrawTurned(StagePictures.player, CutRect(p.x - 22.0f, p.y - 22.0f, p.x + 22.0f, p.y + 22.0f),
             CellRect(column, row, 40, 40), angle, WhiteWithAlpha(255), kVornBlendNormal);
}

// Out of lives: the ship sinks, turns and fades over the death count.
void DrawDeath(const PlayerStateData& p) {
  const float sink = static_cast<float>(p.frame / 2);
  DrawTurned(StagePictures.player,
             CutRect(p.x - 22.0f, p.y - 22.0f + sink, p.x + 22.0f, p.y + 22.0f + sink),
             CellRect(0, 0, 40, 40), static_cast<uint32_t>(p.frame * 1000) & 0xFFFFu,
             WhiteWithAlpha(static_cast<uint32_t>(255 - p.frame)), kVornBlendNormal);
}

}  // namespace

void DrawPlayer() {
  const PlayerStateData& p = PlayerState;
  if (p.state == kShipOutOfLives) {
    DrawDeath(p);
    return;
  }
  // Skipping odd counts makes the ship blink while its invincibility runs down.
  if (p.state != kShipPlaying || p.invincible % 2 != 0) return;
  DrawOptions(p);
  if (RingShown(p)) DrawRing(p);
  DrawShip(p);
}

void TakePlayerDrawNumbers() {
  // Takes two numbers or none, exactly as DrawRing would; a change to the ring's condition or its
  // draws must go through these shared helpers.
  if (RingShown(PlayerState)) (void)RingAngle();
}
