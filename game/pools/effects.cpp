/*
 * Owns the effect pool and turns a requested kind into a live record. SpawnEffect picks a slot,
 * lets its switch choose the starting values and any sound, shake or notice, and writes the record
 * only after that. InitEffects must run before cells are read, because EffectCells holds zeros
 * until then.
 */
#include "game/pools/effects.h"

#include <algorithm>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/pools/items.h"
#include "game/pools/stage_clocks.h"
#include "game/pools/table_rows.h"

Effect Effects[kEffectCount]{};
EffectCell EffectCells[kEffectCellCount]{};
SlotSearch EffectSlots;

namespace {

// The first free slot; slot 0 when every effect is live.
int FreeEffectSlot() { return std::max(EffectSlots.Find(Effects, 0, kEffectCount), 0); }

float RandomTurn() { return DegToRad(GetRandomRange(0, 360)); }

// Raises the request flag itself and then makes the play call, while the cases that call
// PlayRequestedSe directly leave the flag as they find it.
void PlaySeNow(int32_t id) {
  SePlayFlags[id] = 1;
  PlayRequestedSe(id);
}

// The values a kind fixes, filled by position: {2, 5, 1.0f, 0.08f, 0.96f, -0.02f, 32} is animation
// kind 2, cell 5, scale 1 with rate 0.08, alpha 0.96 with rate -0.02, life 32. Reordering the
// fields would silently change every row below.
struct Look {
  uint8_t kind;
  int16_t cell;
  float scale, scaleRate, alpha, alphaRate;
  int16_t life;
};

}  // namespace

const EffectCell& EffectCellRow(int cell) { return TableRowOrZero(EffectCells, cell); }

void InitEffects() {
  for (Effect& e : Effects) {
    e.active = 0;
    e.kind = 0;
  }
  EffectSlots.Freed(0);
  for (int i = 0; i < kEffectCellCount; ++i) EffectCells[i] = EffectCellTableRow(i);
}

void SpawnEffect(int32_t kind, float x, float y, float a, int32_t delay) {
  // Nothing is written through e until the switch is done, so a kind that returns early leaves the
  // slot as it was, even when the pool is full and this is a live slot 0.
  Effect& e = Effects[FreeEffectSlot()];
  Look look{};
  float angle = 0.0f;
  float spin = 0.0f;
  int16_t timer = static_cast<int16_t>(delay);
  switch (kind) {
    case 1:
      look = {1, 1, 1.0f, 0.2f, 0.8f, 0.0f, 8};
      angle = a;
      break;
    case 2: look = {2, 5, 1.0f, 0.08f, 0.96f, -0.02f, 32}; break;
    case 3:
      look = {3, 13, 0.5f, 0.1f, 1.0f, -0.04f, 25};
      angle = RandomTurn() + a;
      spin = 0.02f;
      break;
    case 4: look = {4, 14, 0.5f, 0.1f, 1.0f, -0.025f, 40}; break;
    case 6:
      look = {6, static_cast<int16_t>(GetRandomRange(13, 16)), 1.0f, -0.01f, 0.8f, -0.02f, 40};
      angle = RandomTurn();
      // This kind ignores the caller's delay and starts at once.
      timer = 0;
      break;
    case 9:
      look = {9, 18, 0.5f, 0.1f, 1.0f, -0.025f, 40};
      PlayRequestedSe(9);
      break;
    case 10: look = {10, 19, 1.0f, 0.06f, 0.5f, -0.01f, 50}; break;
    case 11:
      look = {11, 20, 0.5f, 0.1f, 1.0f, -0.025f, 40};
      PlayRequestedSe(9);
      break;
    case 12:
      look = {12, 21, 0.8f, 0.1f, 1.0f, -0.04f, 25};
      angle = RandomTurn();
      spin = 0.1f;
      break;
    case 13: look = {13, 22, 0.8f, 0.1f, 0.5f, -0.01f, 5}; break;
    case 14:
      // Stored as animation kind 2, like request 2, but it grows faster and lives longer: 48 steps
      // of 0.02 use up exactly the 0.96 of alpha.
      look = {2, 5, 1.0f, 0.1f, 0.96f, -0.02f, 48};
      x += static_cast<float>(GetRandomRange(-50, 50));
      y += static_cast<float>(GetRandomRange(-50, 50));
      PlayRequestedSe(13);
      break;
    case 15:
      look = {15, 23, 1.0f, 0.005f, 1.0f, -0.01f, 100};
      // The caller's position is replaced, so kinds 15 and 16 sit at (320, 240) wherever they were
      // requested.
      x = 320.0f;
      y = 240.0f;
      break;
    case 16:
      look = {16, 23, 1.0f, 0.03f, 1.0f, -0.02f, 50};
      x = 320.0f;
      y = 240.0f;
      break;
    case 17: look = {17, 24, 0.5f, 0.1f, 1.0f, -0.05f, 20}; break;
    case 18: look = {18, 25, 0.8f, 0.2f, 0.9f, -0.06f, 15}; break;
    case 19:
      look = {100, 29, 1.0f, 0.08f, 1.0f, -0.0125f, 80};
      ShakeTimer = 40;
      if (RunState.gameMode == 0) SpawnNotice(8, x + 55.0f, y - 55.0f, 0.0f, 0.0f);
      PlaySeNow(26);
      break;
    case 20:
      look = {19, 26, 1.0f, 0.2f, 1.0f, -0.2f, 5};
      angle = RandomTurn();
      break;
    case 21: look = {20, 27, 0.8f, 0.15f, 1.0f, -0.05f, 20}; break;
    case 22: look = {9, 18, 0.5f, 0.05f, 1.0f, -0.025f, 40}; break;
    // Sound only: returning here skips the writes below, so no effect appears. Request 27 does the
    // same.
    case 23: PlayRequestedSe(20); return;
    case 24:
      look = {100, 28, 0.5f, 0.15f, 1.0f, -0.025f, 40};
      spin = 1.0f;
      break;
    case 25: look = {20, 27, 0.5f, 0.05f, 1.0f, -0.05f, 20}; break;
    case 26:
      look = {100, 28, 0.5f, 0.08f, 1.0f, -0.025f, 40};
      spin = 1.0f;
      break;
    case 27: PlaySeNow(25); return;
    default: return;
  }
  e.active = 1;
  e.kind = look.kind;
  e.cell = look.cell;
  e.x = x;
  e.y = y;
  e.angle = angle;
  e.spin = spin;
  e.scale = look.scale;
  e.scaleRate = look.scaleRate;
  e.alpha = look.alpha;
  e.alphaRate = look.alphaRate;
  e.timer = timer;
  e.life = look.life;
}
