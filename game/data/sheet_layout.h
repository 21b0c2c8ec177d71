// Fixed rectangles of the stage's draw passes on the common sheets: the ship, its units and
// the bomb ring, the items and score-popup digits, and the banner rows of "msg". Rectangles
// are left, top, right, bottom in sheet pixels. The kind tables (player shots, bullets,
// notices, effects, enemies) hold the other rectangles the passes read.
#pragma once

#include <cstdint>

struct SheetRect {
  int32_t left, top, right, bottom;
};

// "pcha": the ship in four cells, column 0 normal and column 1 the gauge blink, row 0 and row 1
// the two frames of its exhaust. Index = column + 2 * row.
constexpr int32_t kShipCellSize = 40;
constexpr SheetRect kShipCells[4] = {
    {0, 0, 40, 40}, {40, 0, 80, 40}, {0, 40, 40, 80}, {40, 40, 80, 80}};
// The ship falling after its last life is its first cell, not a picture of its own.
constexpr SheetRect kShipDeathCell = kShipCells[0];
// An option unit, and the same unit in its gauge blink.
constexpr SheetRect kUnitCell = {80, 0, 104, 24};
constexpr SheetRect kUnitBlinkCell = {104, 0, 128, 24};

// "effect": the bomb ring while charging and while fired.
constexpr SheetRect kBombRingCharging = {128, 192, 255, 319};
constexpr SheetRect kBombRingFired = {128, 320, 255, 447};

// "item": the small and medium items share one picture; the large item has its own.
constexpr SheetRect kItemSmallCell = {0, 0, 80, 80};
constexpr SheetRect kItemLargeCell = {80, 0, 160, 80};
// The score popups' digits: digit d in (25d, 80)-(25d + 25, 130).
constexpr int32_t kPopupDigitTop = 80;
constexpr int32_t kPopupDigitWidth = 25;
constexpr int32_t kPopupDigitHeight = 50;
constexpr SheetRect PopupDigitCell(int32_t digit) {
  return {kPopupDigitWidth * digit, kPopupDigitTop, kPopupDigitWidth * digit + kPopupDigitWidth,
          kPopupDigitTop + kPopupDigitHeight};
}

// "msg": ten label rows of 256 x 50, row k at y 50k. The stage banner and the front end's stage
// lists read the same rows.
constexpr int32_t kBannerRowCount = 10;
constexpr int32_t kBannerWidth = 256;
constexpr int32_t kBannerHeight = 50;
constexpr SheetRect BannerRow(int32_t row) {
  return {0, kBannerHeight * row, kBannerWidth, kBannerHeight * row + kBannerHeight};
}
