// Fixed rectangles of the draw passes on the common sheets: the ship, its units and the bomb
// ring, the items and score-popup digits, the banner rows of "msg", and what lies over the
// play field (HUD, dial, panels, dialogue window, portraits) together with the front end's
// rectangles on the sheets it shares with the stage. Rectangles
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
// Two rows of ten 25 x 50 digits: digit d of the row at y top is (25d, top)-(25d + 25, top + 50).
constexpr int32_t kDigitWidth = 25;
constexpr int32_t kDigitHeight = 50;
constexpr SheetRect DigitCell(int32_t top, int32_t digit) {
  return {kDigitWidth * digit, top, kDigitWidth * digit + kDigitWidth, top + kDigitHeight};
}
// The score popups' digits: the row at y 80.
constexpr int32_t kPopupDigitTop = 80;
constexpr int32_t kPopupDigitWidth = kDigitWidth;
constexpr int32_t kPopupDigitHeight = kDigitHeight;
constexpr SheetRect PopupDigitCell(int32_t digit) { return DigitCell(kPopupDigitTop, digit); }

// "msg": ten label rows of 256 x 50, row k at y 50k. The stage banner and the front end's stage
// lists read the same rows.
constexpr int32_t kBannerRowCount = 10;
constexpr int32_t kBannerWidth = 256;
constexpr int32_t kBannerHeight = 50;
constexpr SheetRect BannerRow(int32_t row) {
  return {0, kBannerHeight * row, kBannerWidth, kBannerHeight * row + kBannerHeight};
}

// "item": the HUD's digits, the row at y 130; the score, ranking, replay and result screens
// read the same row. Beside them the labels and the life icon.
constexpr int32_t kHudDigitTop = 130;
constexpr SheetRect HudDigitCell(int32_t digit) { return DigitCell(kHudDigitTop, digit); }
constexpr SheetRect kScoreLabel = {100, 180, 200, 230};
constexpr SheetRect kChainLabel = {0, 180, 100, 230};
constexpr SheetRect kLivesLabel = {160, 32, 256, 80};
constexpr SheetRect kLifeIcon = {192, 0, 212, 20};

// "etc": one boss gauge bar per boss id (0 to 8) in rows of 12 pixels from the top, the
// gauge's frame, and the dial with its two needles and its cover.
constexpr int32_t kBossIdCount = 9;
constexpr int32_t kGaugeBarWidth = 240;
constexpr int32_t kGaugeBarHeight = 12;
constexpr SheetRect GaugeBarRow(int32_t bossId) {
  return {0, kGaugeBarHeight * bossId, kGaugeBarWidth, kGaugeBarHeight * bossId + kGaugeBarHeight};
}
constexpr SheetRect kGaugeFrame = {0, 120, 250, 140};
constexpr SheetRect kDialFace = {0, 140, 100, 240};
constexpr SheetRect kChainNeedle = {100, 140, 150, 160};
constexpr SheetRect kBombNeedle = {100, 160, 150, 180};
constexpr SheetRect kDialCover = {150, 140, 250, 240};

// "result": the stage's panels and tally, and the front end's screens on the same sheet. The
// yes and no pictures are the pause and continue panels' choices too; the score and max-chain
// labels and the two units are shared by the stage tally and the result screens.
constexpr SheetRect kCountdownMarker = {300, 250, 400, 300};
constexpr SheetRect kPausePanel = {300, 300, 500, 350};
constexpr SheetRect kContinuePanel = {300, 350, 500, 400};
constexpr SheetRect kContinueCreditsLine = {300, 400, 500, 450};
constexpr SheetRect kCreditCells[3] = {
    {360, 210, 420, 250}, {420, 210, 480, 250}, {420, 250, 480, 290}};
constexpr SheetRect kYesChoice = {360, 95, 430, 145};
constexpr SheetRect kNoChoice = {430, 95, 500, 145};
constexpr SheetRect kStageResultTitle = {0, 0, 300, 50};
// The tally's row labels: score, max chain, stage bonus, total.
constexpr SheetRect kTallyLabels[4] = {
    {0, 50, 300, 100}, {0, 100, 300, 150}, {0, 150, 300, 200}, {0, 200, 300, 250}};
constexpr SheetRect kScoreUnit = {300, 0, 400, 50};
constexpr SheetRect kChainUnit = {400, 0, 500, 50};
constexpr SheetRect kPointsLabel = {300, 450, 500, 500};
constexpr SheetRect kRecordTitle = {0, 250, 300, 300};
constexpr SheetRect kRankLabel = {0, 300, 300, 350};
constexpr int32_t kRankCellCount = 5;
constexpr SheetRect RankCell(int32_t place) { return {300, 50 + 40 * place, 360, 90 + 40 * place}; }
constexpr SheetRect kHighlightBar = {360, 50, 499, 95};
constexpr SheetRect kNotRecordedLabel = {360, 145, 500, 195};
constexpr SheetRect kSaveQuestionTitle = {0, 350, 300, 400};
constexpr SheetRect kSlotChoiceTitle = {0, 400, 300, 450};
constexpr SheetRect kReplayNameTitle = {0, 450, 300, 500};

// Portrait sheets: four 200 x 256 pose cells, cell c at (200 (c mod 2), 256 (c / 2)), and the
// name plate, drawn a quarter turn round.
constexpr int32_t kPortraitCellWidth = 200;
constexpr int32_t kPortraitCellHeight = 256;
constexpr SheetRect PortraitCell(int32_t cell) {
  return {kPortraitCellWidth * (cell % 2), kPortraitCellHeight * (cell / 2),
          kPortraitCellWidth * (cell % 2) + kPortraitCellWidth,
          kPortraitCellHeight * (cell / 2) + kPortraitCellHeight};
}
constexpr SheetRect kNamePlate = {400, 0, 450, 200};

// "window": the dialogue window of speaker s, 256 x 150: speakers below 10 (the left
// character speaks) in the left column, speakers from 10 in the right one.
constexpr int32_t kWindowWidth = 256;
constexpr int32_t kWindowHeight = 150;
constexpr SheetRect DialogueWindow(int32_t speaker) {
  return speaker < 10 ? SheetRect{0, kWindowHeight * speaker, kWindowWidth,
                                  kWindowHeight * speaker + kWindowHeight}
                      : SheetRect{kWindowWidth, kWindowHeight * (speaker - 10), 2 * kWindowWidth,
                                  kWindowHeight * (speaker - 10) + kWindowHeight};
}

// "form": the 200 x 40 name cell of formation part p at (200 (p mod 2), 40 (p / 2)).
constexpr int32_t kFormationPartCells = 30;
constexpr SheetRect FormationPartCell(int32_t part) {
  return {200 * (part % 2), 40 * (part / 2), 200 * (part % 2) + 200, 40 * (part / 2) + 40};
}
