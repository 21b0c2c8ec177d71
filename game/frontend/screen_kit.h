// Drawing that several menu screens share: digit strips, rows that fade in one after another,
// and the turning emblem behind a menu.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

class VornTexture;

// ---- Numbers, drawn digit by digit from the digit cells of "item" (digit d at
// (25d, 130)-(25d + 25, 180)).
constexpr int kMaxDigits = 10;
struct DigitCell {
  int32_t digit;  // 0-9; a negative value's digits are drawn as 0
  int32_t left;   // the cell's left edge on screen
};
// The cells of `value`, most significant first, `width` pixels each, right-aligned so that the
// units cell ends at `unitsRight`. Returns their count (CountDigits of the value).
int LayoutDigits(int32_t value, int32_t unitsRight, int32_t width,
                 struct DigitCell cells[kMaxDigits]);
RECT DigitSource(int32_t digit);

// ---- Rows that fade in one after the other: each value climbs 5 a frame up to 255, a row
// showing once its value is above 0.
constexpr int kFadeRowCount = 5;
// 0, -50, -100, -150, -200: each row starts 10 frames after the one above.
void ResetRowFades(int32_t rows[kFadeRowCount]);
void StepRowFades(int32_t* rows, int count);

// ---- The emblem: a square turning behind the menu that shrinks from the screen's centre to
// the top-right corner while its countdown runs from 100 to 0.
struct EmblemPlacement {
  RECT destination;  // the square, unrotated
  uint32_t colour;   // white with alpha countdown + 64
};
EmblemPlacement PlaceEmblem(int32_t countdown);
// One frame of its turn: -0.02 radians, kept within [0, 2 pi).
float TurnEmblem(float angle);
// Draws the 512 x 512 picture so, turned by `angle` radians, blended additively.
void DrawEmblem(VornTexture* picture, int32_t countdown, float angle);
