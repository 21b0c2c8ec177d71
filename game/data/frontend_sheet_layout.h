// Rectangles the front end's screens take from their own pictures, in sheet pixels (left, top,
// right, bottom), and the cell layouts of the sheets they draw from: the title menu's items,
// the formation select's rows, the shop's labels and messages, the 40-cell name grid, the part
// pictures and the ending scenes' portraits, halves and credits. The sheets the front end shares
// with stage play ("item", "msg", "result", "form") are laid out in sheet_layout.h.
#pragma once

#include <cstdint>

#include "game/data/sheet_layout.h"

// Full-screen backgrounds (surfaces) are 640 x 480 and blitted whole or in pieces.
constexpr SheetRect kFullScreen = {0, 0, 640, 480};

// "title_menu": the six main items in the left column, the four difficulty items in the right
// one, 256 x 50 each; under the difficulty items the six 20-pixel descriptions of the main items
// and the captions of the difficulty and practice-stage pages. The ranking view's and the replay
// select's headings are main items, the ranking's table labels difficulty items.
constexpr int32_t kTitleMainItemCount = 6;
constexpr int32_t kTitleDifficultyCount = 4;
constexpr SheetRect TitleMainItem(int32_t item) { return {0, 50 * item, 256, 50 * item + 50}; }
constexpr SheetRect TitleDifficultyItem(int32_t item) {
  return {256, 50 * item, 512, 50 * item + 50};
}
constexpr SheetRect TitleDescription(int32_t item) {
  return {256, 200 + 20 * item, 512, 220 + 20 * item};
}
constexpr SheetRect kTitleDifficultyCaption = {256, 320, 512, 340};
constexpr SheetRect kTitleStageCaption = {256, 340, 512, 360};
// "grass": one tuft; "rogo_g": the title logo.
constexpr SheetRect kGrassTuft = {0, 0, 256, 256};
constexpr SheetRect kTitleLogo = {0, 0, 512, 256};

// The rotating emblems "mozi_form", "mozi_usa", "mozi_rank", "mozi_replay", "mozi_result", and
// the formation select's side picture "fsel_kv": the whole 512 x 512 sheet.
constexpr SheetRect kEmblem = {0, 0, 512, 512};
constexpr SheetRect kFormSelectSidePicture = {0, 0, 512, 512};

// "formselect": 350 x 50 rows: 0 the cycling layout, 1 the direct layout, 2 to 4 the saved
// formations, 5 to 7 the slots; the 400 x 50 heading under them.
constexpr int32_t kFormSelectRowCount = 8;
constexpr int32_t kFormSelectFormationRow = 2;
constexpr int32_t kFormSelectSlotRow = 5;
constexpr SheetRect FormSelectRow(int32_t row) { return {0, 50 * row, 350, 50 * row + 50}; }
constexpr SheetRect kFormSelectHeading = {0, 400, 400, 450};
// "fsel_win": the 400 x 100 help window of level 0, 1 and 2.
constexpr int32_t kFormSelectLevelCount = 3;
constexpr SheetRect FormSelectHelp(int32_t level) {
  return {0, 100 * level, 400, 100 * level + 100};
}

// "usa_menu": the shop's labels, buttons, the hidden part's list row and the cursor bar.
constexpr SheetRect kShopHeading = {0, 0, 256, 50};
constexpr SheetRect kShopPointsLabel = {0, 50, 256, 100};
constexpr SheetRect kShopBuyableLabel = {0, 100, 256, 150};
constexpr SheetRect kShopYesButton = {300, 100, 370, 140};
constexpr SheetRect kShopNoButton = {370, 100, 440, 140};
constexpr SheetRect kShopOwnedLabel = {300, 140, 440, 190};
constexpr SheetRect kShopHiddenLabel = {300, 190, 440, 240};
constexpr SheetRect kShopHiddenRow = {300, 240, 500, 280};
constexpr SheetRect kShopCursorBar = {300, 280, 500, 320};

// "fm_select" of "stg6.dat": the 256 x 128 cell of shop message m. The shop shows messages 0
// (greeting), 1 (second greeting), 2 (browsing), 3 (confirm), 6 (bought) and 7 (farewell).
constexpr int32_t kShopMessages[6] = {0, 1, 2, 3, 6, 7};
constexpr SheetRect ShopMessageCell(int32_t message) {
  return {256 * (message % 2), 128 * (message / 2), 256 * (message % 2) + 256,
          128 * (message / 2) + 128};
}
// "face_ur" of "stg4.dat": the shopkeeper's faces 0 and 1, in the portrait sheets' cells.
constexpr int32_t kShopkeeperFaceCount = 2;
constexpr SheetRect ShopkeeperFace(int32_t face) { return PortraitCell(face); }

// Part pictures and part windows of "stg6.dat" (entry names in part_picture_names.h).
constexpr SheetRect kPartPicture = {0, 0, 256, 256};
constexpr SheetRect kPartWindow = {0, 0, 256, 128};

// "name" and "name2": the 40-cell name grid, cell c the 30 x 45 glyph at (30 (c mod 8),
// 45 (c div 8)); cell 38 is the blank that fills the places of a name not entered.
constexpr int32_t kNameCellCount = 40;
constexpr int32_t kNameBlankCell = 38;
constexpr int32_t kNameCellWidth = 30;
constexpr int32_t kNameCellHeight = 45;
constexpr SheetRect NameCell(int32_t cell) {
  return {kNameCellWidth * (cell % 8), kNameCellHeight * (cell / 8),
          kNameCellWidth * (cell % 8) + kNameCellWidth,
          kNameCellHeight * (cell / 8) + kNameCellHeight};
}
// The character each cell shows: 'A'-'Z' in cells 0-25, '0'-'9' in 26-35, then '.', '-', the
// blank and '!'.
constexpr char kNameGridCharacters[kNameCellCount + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.- !";
// The cell that shows c, or the blank for a character the grid does not have.
constexpr int32_t NameCellOf(char c) {
  for (int32_t cell = 0; cell < kNameCellCount; ++cell)
    if (kNameGridCharacters[cell] == c) return cell;
  return kNameBlankCell;
}

// Endings ("stg7.dat"). "ed_kv", "ed_mr01" and "ed_mr02": 2 x 2 grids of 256 x 256 cells;
// "bad_kv": a 2 x 2 grid of 200 x 180 cells; "ed_boss": two 512 x 256 halves (half 1 the upper,
// 2 the lower); "staff": 256 x 50 credit cells, cell id in column id / 10, row id % 10.
constexpr SheetRect EndingPortraitCell(int32_t pose) {
  return {256 * (pose % 2), 256 * (pose / 2), 256 * (pose % 2) + 256, 256 * (pose / 2) + 256};
}
constexpr SheetRect BadEndingPortraitCell(int32_t pose) {
  return {200 * (pose % 2), 180 * (pose / 2), 200 * (pose % 2) + 200, 180 * (pose / 2) + 180};
}
constexpr SheetRect EndingBossHalf(int32_t half) { return {0, 256 * (half - 1), 512, 256 * half}; }
constexpr int32_t kStaffCellCount = 15;  // ids 0 to 14; id 4 is not shown
constexpr SheetRect StaffCell(int32_t id) {
  return {256 * (id / 10), 50 * (id % 10), 256 * (id / 10) + 256, 50 * (id % 10) + 50};
}
// The flash of the closing phase stretches the top-left 64 x 64 of "white" or "black".
constexpr SheetRect kFlashArea = {0, 0, 64, 64};
