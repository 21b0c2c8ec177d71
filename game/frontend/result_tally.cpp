// The result screen's score page and name entry: their input and their drawing, and the frame
// and name grid every page shares.
#include "game/frontend/result.h"

#include <cmath>

#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/frontend/name_cells.h"
#include "game/frontend/record_rows.h"
#include "game/frontend/screen_frame.h"
#include "game/core/screen_rect.h"

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr uint32_t kHalf = 0x80FFFFFFu;

// Past the grid's ends a move wraps round the 40 cells.
int8_t WrapCell(int cell) {
  // A single correction suffices, as the largest step is one grid row of 10: 35 + 10 = 45 becomes
  // 5, and 3 - 10 = -7 becomes 33, each in its old column.
  if (cell > kResultGridCells - 1) cell -= kResultGridCells;
  if (cell < 0) cell += kResultGridCells;
  return static_cast<int8_t>(cell);
}

// After the score or the name: the save question when the replay may be stored, else away.
void HandOverFromTally() {
  // The cursor may still hold a grid cell; 0 makes yes the first choice on the save question.
  ResultScreen.cursor = 0;
  if (ResultScreen.saveAllowed == 1)
    ResultScreen.subState = kResultSaveAsk;
  else
    StartResultLeaving();
}

// The rank label and the rank cell of rankReached, pulsing with phase `k`.
void DrawRankEmblem(int32_t k) {
  // Each unit of k shifts the phase by 30 degrees. The name page passes 40, which is 1200 degrees
  // or three turns and 120 degrees, so its emblem runs 20 frames ahead of the score page's.
  const float p = ResultPulse(ResultScreen.pulse + 5 * k);
  DrawSheetRect(ResultPicture, kRankLabel, CentredRect(400.0f, 420.0f, 180 + 30 * p, 30 + 5 * p),
                kOpaque);
  // RankCell gets only places 0 to 4, because both callers test against kRankEntrySlotOnly first.
  DrawSheetRect(ResultPicture, RankCell(ResultScreen.rankReached),
                CentredRect(450.0f, 450.0f, 60 + 10 * p, 40 + 40 * p / 6), kOpaque);
}

// One block of the score page: screen heights for the label and the digits below it, and the
// picture cells to take. The x positions are not kept here, since they follow the row's fade.
struct TallyRow {
  SheetRect label;
  int32_t labelTop, labelBottom, digitTop, digitBottom;
  SheetRect unit;
};
// The order must match the values array in DrawResultScore: score, longest chain, points.
constexpr TallyRow kTallyRows[3] = {
    {kTallyLabels[0], 150, 180, 180, 220, kScoreUnit},
    {kTallyLabels[1], 230, 260, 260, 300, kChainUnit},
    {kPointsLabel, 310, 355, 340, 380, kScoreUnit},
};

}  // namespace

float ResultPulse(int32_t steps) {
  // 15 steps are 90 degrees and give 1, 45 steps give -1. A counter running from 1 to 360 covers
  // six whole periods, so its wrap causes no jump.
  return std::sin(static_cast<float>(6 * steps) * 3.14159265f / 180.0f);
}

void UpdateScorePageInput() {
  // Decide is ignored during a fade and until the third row is fully shown.
  if (!MenuPressed(kButtonDecide) || FadeMode != 0 || ResultScreen.rowFade[2] != 255) return;
  // Places 0 to 4 get a name; an entry slot only (5) or no place (6) goes straight on.
  if (ResultScreen.rankReached <= 4)
    ResultScreen.subState = kResultNameEntry;
  else
    HandOverFromTally();
}

// Presses at namePos 0 to 5 fill the visible cells, the one at 6 confirms, and at 7 decide does
// nothing more. Both name pages share cursor and namePos, so a page must reset them before it
// takes a name.
void EnterNameCells(uint8_t name[7], void (*confirm)(), void (*cancelEmpty)()) {
  ResultScreenState& r = ResultScreen;
  bool confirmed = false;
  // The limit keeps the write inside the seven bytes; the seventh press stores its cell in
  // name[6], which is not drawn.
  if (MenuPressed(kButtonDecide) && r.namePos < 7) {
    name[r.namePos] = static_cast<uint8_t>(r.cursor);
    ++r.namePos;
    PlayMenuSe(kMenuSeDecide);
    confirmed = r.namePos == 7;
    if (confirmed) confirm();
  }
  if (MenuPressed(kButtonCancel)) {
    if (r.namePos > 0) {
      // The confirming press of this frame is not taken back.
      PlayMenuSe(kMenuSeCancel);
      // After the confirming press namePos is 7, and name[7] would be past the end of the array.
      if (!confirmed) {
        name[r.namePos] = kResultBlankCell;
        --r.namePos;
      }
    } else if (cancelEmpty) {
      // Page 4 passes a way back to the slot list; page 1 passes null, so cancelling an empty name
      // does nothing there.
      cancelEmpty();
    }
  }
  const struct {
    uint32_t button;
    int step;
  } moves[] = {{kButtonRight, 1}, {kButtonDown, 10}, {kButtonUp, -10}, {kButtonLeft, -1}};
  for (const auto& m : moves) {
    if (!MenuPressed(m.button)) continue;
    // A step of 10 is one grid row. Moves come after the decide, which has therefore taken the
    // cell that was lit when the button went down.
    r.cursor = WrapCell(r.cursor + m.step);
    PlayMenuSe(kMenuSeCursor);
  }
}

void UpdateNameEntryInput() {
  if (ResultScreen.leaving == 0) EnterNameCells(ResultScreen.name, HandOverFromTally, nullptr);
}

bool BeginResultPage(bool presentWhenRefused) {
  if (!BeginScreenDraw(presentWhenRefused)) return false;
  if (ResultBackground) ResultBackground->Blit(0, 0, 0, 0, 640, 480);
  // The emblem is drawn after the background and before any page content, so it stays behind the
  // latter.
  DrawEmblem(ResultEmblemPicture, ResultScreen.zoom, ResultScreen.spinAngle);
  return true;
}

void EndResultPage() { EndScreenDraw(); }

void DrawResultScore() {
  if (!BeginResultPage(false)) return;
  const RunStateData& run = RunState;
  const uint32_t values[3] = {run.score, run.maxChain, run.points};
  for (int row = 0; row < 3; ++row) {
    // One value drives both the fade and the slide: x0 goes from -70 at 5 to 180 at 255, so each
    // row moves in from the left and settles with its label at 180 to 360.
    const int32_t a = ResultScreen.rowFade[row];
    if (a <= 0) continue;
    const TallyRow& t = kTallyRows[row];
    const int32_t x0 = a - 75;
    const uint32_t c = RowColour(a);
    DrawSheetRect(ResultPicture, t.label, RECT{x0, t.labelTop, x0 + 180, t.labelBottom}, c);
    DrawDigits(ResultItemPicture, values[row], x0 + 220, t.digitTop, 20, t.digitBottom - t.digitTop,
               c);
    DrawSheetRect(ResultPicture, t.unit, RECT{x0 + 220, t.digitTop, x0 + 320, t.digitTop + 50}, c);
  }
  DrawSheetRect(ResultPicture, kRecordTitle, RECT{170, 95, 470, 145}, kOpaque);
  if (ResultScreen.rankReached < kRankEntrySlotOnly) DrawRankEmblem(0);
  EndResultPage();
}

void DrawResultBar(const RECT& place) {
  if (!ResultPicture) return;
  const RECT from{kHighlightBar.left, kHighlightBar.top, kHighlightBar.right, kHighlightBar.bottom};
  ResultPicture->DrawRotate(&place, 0.0f, &from, 0, kHalf, kVornBlendAdd);
}

void DrawNameEntryCells(const uint8_t name[7]) {
  const ResultScreenState& r = ResultScreen;
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t right = 261 + 30 * i;
    // Drawn before the glyph so the letter lies on top. With six cells entered namePos is 6 and no
    // place has the bar.
    if (i == r.namePos) DrawResultBar(RECT{right - 32, 126, right, 179});
    if (ResultNamePicture) {
      const RECT from = NameGlyphSource(name[i]);
      const RECT place{right - 31, 130, right - 1, 175};
      ResultNamePicture->DrawRotate(&place, 0.0f, &from, 0, kOpaque, kVornBlendNormal);
    }
  }
  if (!ResultGridPicture) return;
  for (int32_t i = 0; i < kResultGridCells; ++i) {
    // Ten cells to a row: cell 23 is column 3 of row 2, centred on (265, 290).
    const float cx = static_cast<float>(175 + 30 * (i % 10));
    const float cy = static_cast<float>(200 + 45 * (i / 10));
    const RECT from = NameGlyphSource(i);
    // With all six cells entered the whole grid stays dim, since the next decide confirms instead
    // of picking a letter.
    if (i == r.cursor && r.namePos <= 5) {
      // The phase depends on the cell, 30 degrees from one to the next, so the pulse shifts as the
      // cursor moves.
      const float q = ResultPulse(r.pulse + 5 * i);
      const RECT place = CentredRect(cx, cy, 30 + 5 * q, 45 + 7.5f * q);
      ResultGridPicture->DrawRotate(&place, 0.0f, &from, 0, kOpaque, kVornBlendNormal);
    } else {
      const RECT place = CentredRect(cx, cy, 30.0f, 45.0f);
      ResultGridPicture->DrawRotate(&place, 0.0f, &from, 0, kHalf, kVornBlendNormal);
    }
  }
}

void DrawResultNameEntry() {
  if (!BeginResultPage(false)) return;
  DrawNameEntryCells(ResultScreen.name);
  // The score page's title sits 60 pixels higher here, clear of the name cells that start at 126.
  DrawSheetRect(ResultPicture, kRecordTitle, RECT{170, 35, 470, 85}, kOpaque);
  if (ResultScreen.rankReached < kRankEntrySlotOnly) DrawRankEmblem(40);
  EndResultPage();
}
