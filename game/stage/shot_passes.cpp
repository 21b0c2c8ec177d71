/*
 * Moves the player's live shots and the option units by one frame. A shot flies along its heading
 * until it leaves its bounds or its life runs out. A unit flies to the place PlaceOption gives it
 * and may fire only once docked there. Its timer is counted up before the move, then read by the
 * firing and regathering tests.
 */
#include "game/stage/shot_passes.h"

#include <algorithm>
#include <cmath>

#include "game/core/input.h"
#include "game/pools/formations.h"
#include "game/pools/hit_test.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/pools/player_shots.h"
#include "game/stage/dialogue.h"

namespace {

constexpr float kUnitSpeed = 5.4f;
constexpr int kRegatherType = 9;

void MoveShot(PlayerShot& s) {
  s.drawAngle += s.drawAngleRate;
  s.x += std::cos(s.heading) * s.speed;
  s.y += std::sin(s.heading) * s.speed;
  if (s.y < -40.0f || s.y > 520.0f || s.x > 560.0f || s.x < 80.0f) s.active = 0;
  --s.life;
  if (s.life <= 0) s.active = 0;
}

// Flies an undocked unit one step toward its place, docking within 18 pixels of it; a docked
// unit follows its place exactly.
void MoveUnit(PlayerOption& o, float tx, float ty, float ta) {
  if (o.docked == 0) {
    o.moveAngle = std::atan2(ty - o.y, tx - o.x);
    o.x += std::cos(o.moveAngle) * kUnitSpeed;
    o.y += std::sin(o.moveAngle) * kUnitSpeed;
    o.fireAngle = o.moveAngle;
    if (TestHitRadius(o.x, o.y, 2.0f, tx, ty, 16.0f)) {
      o.docked = 1;
      // UnitFires wants a timer above 0, so a unit does not fire in the frame it docks.
      o.timer = 0;
    }
  } else {
    o.x = tx;
    o.y = ty;
    o.fireAngle = o.moveAngle = ta;
  }
  o.x = std::clamp(o.x, 0.0f, 640.0f);
  o.y = o.docked ? std::clamp(o.y, 0.0f, 480.0f) : std::clamp(o.y, -100.0f, 580.0f);
}

// A docked unit fires on its formation's rhythm while the shot is held; an interval of 0 (the
// empty rows) never fires.
bool UnitFires(const PlayerOption& o, const FormationPart& part) {
  const PlayerStateData& p = PlayerState;
  // The interval is tested before the modulo, which would otherwise divide by zero. With an
  // interval of 7, shots fall on frames 7, 14 and so on.
  return ButtonState[kButtonShot] == kInputHeld && p.state == kShipPlaying && part.interval > 0 &&
         p.frame % part.interval == 0 && o.docked == 1 && o.timer > 0 && DialogueState.active == 0;
}

void Regather() {
  PlayerStateData& p = PlayerState;
  p.anchorX = p.x;
  p.anchorY = p.y;
  for (PlayerOption& o : PlayerOptions) {
    o.docked = 0;
    o.timer = 0;
  }
}

}  // namespace

void UpdatePlayerShots() {
  for (PlayerShot& s : PlayerShots)
    if (s.active == 1) MoveShot(s);
}

void UpdateOptions() {
  const int type = FormationTypeOf(PlayerState.formationType);
  const FormationPart& part = FormationPartRow(type);
  for (int i = 0; i < kPlayerOptionCount; ++i) {
    PlayerOption& o = PlayerOptions[i];
    if (o.active != 1) continue;
    // Wrapping to 101 instead of 0 keeps the timer above 0, so a docked unit's fire is not
    // interrupted.
    if (++o.timer > 1000) o.timer = 101;
    float tx, ty, ta;
    PlaceOption(i, &tx, &ty, &ta);
    o.speed = kUnitSpeed;
    MoveUnit(o, tx, ty, ta);
    if (UnitFires(o, part)) FirePlayerShot(part.shot, o.x, o.y, o.fireAngle);
    // Regather zeroes the timers of all units, so the later units of this loop cannot trigger it
    // again in the same frame.
    if (type == kRegatherType && o.timer > 400) Regather();
  }
}
