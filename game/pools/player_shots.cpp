#include "game/pools/player_shots.h"

#include <cmath>

#include "game/core/input.h"
#include "game/data/angle.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/pools/table_rows.h"

PlayerShot PlayerShots[kPlayerShotCount]{};
PlayerShotKind PlayerShotKinds[kPlayerShotKindCount]{};
SlotSearch PlayerShotSlots;

namespace {

constexpr float kWeave = 0.19634955f;  // π/16: how far the main shot's outer pair swings

// One shot of a type: where it starts relative to the firing point, and what it carries.
struct ShotSpec {
  float dy;
  float speed;
  int16_t damage;
  int16_t life;
  int8_t kind;
  uint8_t vanishes;
  float spin;
};

// The damage a unit's shot loses for the units out: options × falloff × base, the stored
// single-precision falloff multiplied in double and cut toward zero (5 × 0.04 × 20 is 3).
int16_t FallenDamage(int16_t base) {
  const PlayerStateData& p = PlayerState;
  const double falloff = FormationPartRow(FormationTypeOf(p.formationType)).falloff;
  const double loss = static_cast<double>(p.options) * falloff * static_cast<double>(base);
  return static_cast<int16_t>(base - static_cast<int16_t>(std::trunc(loss)));
}

bool SideHeld() {
  return ButtonState[kButtonLeft] == kInputHeld || ButtonState[kButtonRight] == kInputHeld;
}

// The single-shot types; false for a type that fires nothing.
bool SingleShot(int type, ShotSpec* s) {
  switch (type) {
    case 1: *s = {-5, 12, FallenDamage(16), 200, 1, 1, 0}; return true;
    case 101: *s = {-5, 12, FallenDamage(22), 200, 7, 1, 0}; return true;
    case 2: *s = {0, 0, static_cast<int16_t>(SideHeld() ? 24 : 12), 5, 2, 1, 0.3f}; return true;
    case 102: *s = {0, 0, static_cast<int16_t>(SideHeld() ? 30 : 16), 10, 8, 1, 0.3f}; return true;
    case 3: *s = {-5, 5, FallenDamage(16), 200, 1, 1, 0}; return true;
    case 103: *s = {-5, 5, FallenDamage(22), 200, 7, 1, 0}; return true;
    case 4: *s = {0, 0, 20, 2, 2, 1, 0}; return true;
    case 104: *s = {0, 0, 25, 3, 8, 1, 0}; return true;
    case 5: *s = {-5, 14, FallenDamage(16), 200, 9, 0, 0}; return true;
    case 105: *s = {-5, 14, FallenDamage(20), 200, 10, 0, 0}; return true;
    default: return false;
  }
}

// The first free slot; with the pool full, the slot the call's previous shot took.
int TakeSlot(int previous) {
  const int i = PlayerShotSlots.Find(PlayerShots, 0, kPlayerShotCount);
  return i < 0 ? previous : i;
}

int Emit(int previous, const ShotSpec& s, float x, float y, float heading) {
  const int slot = TakeSlot(previous);
  PlayerShot& shot = PlayerShots[slot];
  shot.active = 1;
  shot.vanishes = s.vanishes;
  shot.kind = s.kind;
  shot.x = x;
  shot.y = y + s.dy;
  shot.speed = s.speed;
  shot.damage = s.damage;
  shot.drawAngle = heading;
  shot.drawAngleRate = s.spin;
  shot.heading = heading;
  shot.life = s.life;
  return slot;
}

}  // namespace

const PlayerShotKind& PlayerShotKindRow(int kind) { return TableRowOrZero(PlayerShotKinds, kind); }

void InitPlayerShots() {
  for (PlayerShot& s : PlayerShots) s.active = 0;
  PlayerShotSlots.Freed(0);
  for (int i = 0; i < kPlayerShotKindCount; ++i) PlayerShotKinds[i] = PlayerShotKindTableRow(i);
}

void FirePlayerShot(int16_t type, float x, float y, float angle) {
  const uint8_t gauge = PlayerState.gaugeState;
  const int t = gauge == 2 || gauge == 3 ? type + 100 : type;
  if (t == 0 || t == 100) {
    // The main volley: an outer pair weaving with the wave angle, then two straight up the middle.
    const ShotSpec s{
        -10, 12, static_cast<int16_t>(t == 0 ? 8 : 12), 100, static_cast<int8_t>(t == 0 ? 1 : 7),
        1,   0};
    const float weave = std::sin(DegToRad(WaveAngle)) * kWeave;
    int slot = Emit(0, s, x, y, angle + weave);
    slot = Emit(slot, s, x, y, angle - weave);
    slot = Emit(slot, s, x + 5.0f, y, angle);
    Emit(slot, s, x - 5.0f, y, angle);
    return;
  }
  ShotSpec s{};
  if (SingleShot(t, &s)) Emit(0, s, x, y, angle);
}
