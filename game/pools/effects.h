// Effects: explosions, sparks, flashes, rings and the falling streaks over the field.
#pragma once

#include <cstdint>

#include "game/data/effect_cell_table.h"
#include "game/pools/slot_search.h"

struct Effect {
  uint8_t active;
  uint8_t kind;  // animation kind (may differ from the kind requested)
  int16_t cell;  // row of the cell table drawn
  float x, y;
  float angle;
  float spin;
  float scale, scaleRate;
  float alpha, alphaRate;
  int16_t timer;  // frames lived; negative: delay left
  int16_t life;
};
constexpr int kEffectCount = 300;
extern Effect Effects[kEffectCount];
extern EffectCell EffectCells[kEffectCellCount];
// Effects are freed only by their update pass and InitEffects: a take-only sweep may span any
// other stretch of the frame.
extern SlotSearch EffectSlots;

const EffectCell& EffectCellRow(int cell);

// Stage start: every effect inactive, the cell table filled.
void InitEffects();

// Makes an effect of requested kind `kind` at (x, y); `a` turns kinds 1 and 3, `delay` (0 or
// negative) is the starting timer. Some kinds also sound, shake the screen or post a notice.
void SpawnEffect(int32_t kind, float x, float y, float a, int32_t delay);
