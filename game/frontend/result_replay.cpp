// The result screen's replay saving: the question, the slot list, the replay name, and the
// write into the chosen slot when the screen is left.
#include "game/frontend/result.h"

#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/sheet_layout.h"
#include "game/frontend/record_rows.h"
#include "game/frontend/screen_frame.h"
#include "game/core/screen_rect.h"

namespace {

// Alpha FF leaves the picture's own colours as they are; kUnchosen's C0 is 192 of 255, about three
// quarters.
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr uint32_t kUnchosen = 0xC0FFFFFFu;
constexpr int8_t kSlots = static_cast<int8_t>(kReplaySlots);
constexpr int32_t kSlotsPerPage = 5;

// One correction by 30 is enough, because the largest step is 5. From slot 28, 28 + 5 = 33 becomes
// 3, and from slot 2, 2 - 5 = -3 becomes 27; both keep their row, since 30 divides evenly into
// pages of five.
int8_t WrapSlot(int slot) {
  if (slot > kSlots - 1) slot -= kSlots;
  if (slot < 0) slot += kSlots;
  return static_cast<int8_t>(slot);
}

// EnterNameCells calls this only while no cell is entered, so namePos is already 0. Only the six
// visible cells are blanked; the seventh byte is never drawn.
void BackToSlotList() {
  PlayMenuSe(kMenuSeCancel);
  for (int k = 0; k < 6; ++k) ResultScreen.replayName[k] = kResultBlankCell;
  ResultScreen.subState = kResultSlotList;
}

// Yes or no: white and pulsing at `centreX` when chosen, dimmed and still otherwise.
void DrawChoice(const SheetRect& source, bool chosen, float centreX, float p) {
  // The pulse p lies within -1 to 1, so the chosen answer swings about 12 pixels in width and 8 in
  // height around 70 x 50.
  if (chosen)
    DrawSheetRect(ResultPicture, source,
                  CentredRect(centreX, 200.0f, 70 + 70 * p / 6, 50 + 50 * p / 6), kOpaque);
  else {
    // This is the pulse's resting size and centre: 260 gives 225 to 295, and 175 to 225 is centred
    // on 200, so an answer does not jump when it gains or loses the choice.
    const int32_t left = static_cast<int32_t>(centreX) - 35;
    DrawSheetRect(ResultPicture, source, RECT{left, 175, left + 70, 225}, kUnchosen);
  }
}

void DrawSlotRow(int32_t row) {
  // At 0 or below the row's turn to fade in has not come yet.
  if (ResultScreen.rowFade[row] <= 0) return;
  const int32_t y = RecordRowTop(row);
  // Integer division finds the page's first slot: with replaySlot 13, 5 x (13 / 5) is 10, so the
  // rows show slots 10 to 14. Paging therefore needs no state besides replaySlot.
  const int32_t slot = kSlotsPerPage * (ResultScreen.replaySlot / kSlotsPerPage) + row;
  const ReplaySummary& s = ReplaySummaries[slot];
  // The bar goes down first so that the number, name and figures are drawn over it.
  if (slot == ResultScreen.replaySlot) DrawResultBar(RECT{50, y, 600, y + 80});
  DrawSheetRectTurned(ResultItemPicture, HudDigitCell(slot / 10), RECT{80, y, 100, y + 50},
                      kOpaque);
  DrawSheetRectTurned(ResultItemPicture, HudDigitCell(slot % 10), RECT{100, y, 120, y + 50},
                      kOpaque);
  DrawRecordName(ResultNamePicture, s.name, y, kOpaque);
  // A slot without a valid summary still shows its number and name cells, so it can be chosen, but
  // it has no score, chain or formation to draw.
  if (!s.valid) return;
  DrawRecordFigures(ResultItemPicture, ResultPicture, s.score, s.maxChain, y, kOpaque);
  DrawRecordFormation(ResultFormPicture, s.formation, y, kOpaque);
}

}  // namespace

void UpdateSaveAskInput() {
  ResultScreenState& r = ResultScreen;
  // Waiting for rowFade[2] to reach 255 holds back the decide until the third row has faded in;
  // starting from -100 at 5 a frame, that takes 71 frames.
  if (MenuPressed(kButtonDecide) && FadeMode == 0 && r.rowFade[2] == 255) {
    PlayMenuSe(kMenuSeDecide);
    if (r.cursor == 1)
      StartResultLeaving();
    else
      r.subState = kResultSlotList;
  }
  if (MenuPressed(kButtonRight)) {
    r.cursor = 1;
    PlayMenuSe(kMenuSeCursor);
  }
  if (MenuPressed(kButtonLeft)) {
    r.cursor = 0;
    PlayMenuSe(kMenuSeCursor);
  }
}

void UpdateSlotListInput() {
  ResultScreenState& r = ResultScreen;
  // The decide acts on replaySlot as it stood before this frame's moves, which come last.
  if (MenuPressed(kButtonDecide) && FadeMode == 0) {
    PlayMenuSe(kMenuSeDecide);
    // The cursor is shared between pages: here 0 is the first cell of the name grid, while on the
    // way back to the question it means yes.
    r.cursor = 0;
    r.namePos = 0;
    r.subState = kResultReplayName;
  }
  if (MenuPressed(kButtonCancel)) {
    PlayMenuSe(kMenuSeCancel);
    r.cursor = 0;
    r.subState = kResultSaveAsk;
  }
  // Up and down go one slot, right and left a page of five. Every button is tested, so opposite
  // presses in one frame cancel out, though each gives its sound.
  const struct {
    uint32_t button;
    int step;
  } moves[] = {{kButtonUp, -1}, {kButtonDown, 1}, {kButtonRight, 5}, {kButtonLeft, -5}};
  for (const auto& m : moves) {
    if (!MenuPressed(m.button)) continue;
    r.replaySlot = WrapSlot(r.replaySlot + m.step);
    PlayMenuSe(kMenuSeCursor);
  }
}

void UpdateReplayNameInput() {
  // Once leaving has begun, the name must stay as confirmed, because it still has to be copied
  // into the replay.
  if (ResultScreen.leaving == 0)
    EnterNameCells(ResultScreen.replayName, StartResultLeaving, BackToSlotList);
}

void StoreResultReplay() {
  const int8_t slot = ResultScreen.replaySlot;
  // The slot is checked before the cast to unsigned, where a negative value would turn into a huge
  // index.
  if (slot < 0 || slot >= kSlots) return;
  // A damaged file in the slot is kept aside first; one that cannot be is not written over.
  if (!ReplaySlotWritable(static_cast<uint32_t>(slot))) return;
  // The name has to be in ReplayData before the write, as the whole record goes to the file. Only
  // six cells are copied; the seventh byte merely took the confirming press.
  for (int k = 0; k < 6; ++k) ReplayData.name[k] = ResultScreen.replayName[k];
  WriteScrambledFile(ReplaySlotFileName(static_cast<uint32_t>(slot)).text, &ReplayData,
                     sizeof(ReplayData));
}

void DrawResultSaveAsk() {
  if (!BeginResultPage(false)) return;
  DrawSheetRect(ResultPicture, kSaveQuestionTitle, RECT{170, 95, 470, 145}, kOpaque);
  const float p = ResultPulse(ResultScreen.pulse);
  DrawChoice(kYesChoice, ResultScreen.cursor == 0, 260.0f, p);
  DrawChoice(kNoChoice, ResultScreen.cursor == 1, 380.0f, p);
  EndResultPage();
}

void DrawResultSlotList() {
  // Unlike the other two pages here, the list presents again when the scene is refused.
  if (!BeginResultPage(true)) return;
  DrawSheetRect(ResultPicture, kSlotChoiceTitle, RECT{170, 5, 470, 55}, kOpaque);
  for (int32_t row = 0; row < kSlotsPerPage; ++row) DrawSlotRow(row);
  EndResultPage();
}

void DrawResultReplayName() {
  if (!BeginResultPage(false)) return;
  DrawNameEntryCells(ResultScreen.replayName);
  DrawSheetRect(ResultPicture, kReplayNameTitle, RECT{170, 35, 470, 85}, kOpaque);
  EndResultPage();
}
