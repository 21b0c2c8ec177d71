// The cut-in: its state, its picture parts, its cell table and the guards that keep each
// cut-in of a boss fight from starting twice.
#pragma once

#include <cstdint>

#include "game/data/cutin_cell_table.h"

struct CutInPart {
  uint8_t active;
  uint8_t cell;   // row of the cell table
  int16_t timer;  // below 0: delay left; from 0: frames shown
  int16_t life;
  float x, y;  // centre on the screen
  float vx, vy;
  float alpha, alphaStep;
  float scale, scaleStep;
};
constexpr int kCutInPartCount = 20;
extern CutInPart CutInParts[kCutInPartCount];
extern CutInCell CutInCells[kCutInCellCount];

struct CutInStateData {
  uint8_t active;
  int16_t timer;      // frames left
  int8_t savedPhase;  // the phase to return to
};
extern CutInStateData CutIn;

// g0-g5 of the sequencers; stage start clears all ten bytes.
constexpr int kCutInGuardBytes = 10;
extern uint8_t CutInGuards[kCutInGuardBytes];

const CutInCell& CutInCellRow(int cell);
