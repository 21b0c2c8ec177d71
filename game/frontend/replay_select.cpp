/*
 * Lets the player pick a saved replay from a paged list and then one of its stages, and sets up
 * the run for playing that stage back. ReplayMenuLevel decides which list is drawn and which input
 * handler runs; the two leaving levels take no input and wait for the fade. Both lists work from
 * ReplaySummaries, while the full ReplayData is read only on release, just before StartPlayback
 * copies from it. The value kPlaybackChain in RunState.stageChain marks a playback, and finding it
 * on entry reopens the stage list.
 */
#include "game/frontend/replay_select.h"

#include <initializer_list>

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/data/replay_record.h"
#include "game/frontend/record_rows.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

int8_t ReplayMenuLevel = kReplaySlotList;
int8_t ReplayPage = 0;
int8_t ReplayRow = 0;
int8_t ReplayStageCursor = 0;
int8_t ReplayChosenSlot = 0;
uint8_t ReplayChoice = 0;
int32_t ReplayRowAlpha[kFadeRowCount] = {};
int16_t ReplayIntroTimer = 0;
float ReplaySpinAngle = 0.0f;

VornSurface* ReplayBackground = nullptr;
VornTexture* ReplayMenuPicture = nullptr;
VornTexture* ReplayNamePicture = nullptr;
VornTexture* ReplayItemPicture = nullptr;
VornTexture* ReplayResultPicture = nullptr;
VornTexture* ReplayFormPicture = nullptr;
VornTexture* ReplayStagePicture = nullptr;
VornTexture* ReplayEmblemPicture = nullptr;

namespace {

constexpr int16_t kIntroFrames = 100;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr uint32_t kDim = 0x60FFFFFFu;
constexpr uint8_t kPlaybackChain = 2;
constexpr uint8_t kPlaybackHighlight = 20;
// The stage list shows seven labels; the cursor reaches the first six.
constexpr int32_t kStageLabels = 7;

// Takes a page one step outside the range: -1 becomes 5 and 6 becomes 0. Without the added page
// count, -1 would stay negative and index before the summaries.
int8_t WrapPage(int page) { return static_cast<int8_t>((page + kReplayPages) % kReplayPages); }

void TurnPage(int step) {
  ReplayPage = WrapPage(ReplayPage + step);
  ResetRowFades(ReplayRowAlpha);
}

// The slot number outlives a visit, which is how the stage list finds its replay again after a
// playback. The modulo wraps a number past the last slot, so 30 would give slot 0.
const ReplaySummary& Chosen() { return ReplaySummaries[ReplayChosenSlot % kReplaySlots]; }

void UpdateSlotList() {
  if (FadeMode != 0) return;
  if (MenuPressed(kButtonRight)) {
    PlayMenuSe(kMenuSeCursor);
    TurnPage(1);
  }
  if (MenuPressed(kButtonLeft)) {
    PlayMenuSe(kMenuSeCursor);
    TurnPage(-1);
  }
  if (MenuPressed(kButtonDown)) {
    PlayMenuSe(kMenuSeCursor);
    // Moving past the last row goes on to the first row of the next page, and from the last page
    // to the first: page 5, row 4 leads to page 0, row 0. Up does the reverse.
    if (++ReplayRow >= kReplayRowsPerPage) {
      ReplayRow = 0;
      TurnPage(1);
    }
  }
  if (MenuPressed(kButtonUp)) {
    PlayMenuSe(kMenuSeCursor);
    if (--ReplayRow < 0) {
      ReplayRow = kReplayRowsPerPage - 1;
      TurnPage(-1);
    }
  }
  if (MenuPressed(kButtonDecide)) {
    // Slots are numbered straight through the pages, so page 3, row 2 is slot 17. Decide on a slot
    // without a valid replay does nothing and plays no sound.
    const int slot = kReplayRowsPerPage * ReplayPage + ReplayRow;
    if (ReplaySummaries[slot].valid) {
      PlayMenuSe(kMenuSeDecide);
      ReplayChosenSlot = static_cast<int8_t>(slot);
      // The cursor may stand on a later stage from another replay, so each newly opened list
      // starts at its first stage.
      ReplayStageCursor = 0;
      ReplayMenuLevel = kReplayStageList;
    }
  }
  if (MenuPressed(kButtonCancel)) {
    PlayMenuSe(kMenuSeCancel);
    // This level, unlike kMenuLeaving, keeps the slot list on screen during the fade. Cancel is
    // tested after decide, so with both pressed in one frame the screen leaves for the title.
    ReplayMenuLevel = kMenuLeavingByCancel;
    ReplayChoice = kReplayToTitle;
    StartLeavingFade(FadeArea::kFullScreen);
  }
}

// The stage cursor moves also under a fade; decide and cancel wait for it to end.
void UpdateStageList() {
  if (MenuPressed(kButtonDown)) {
    // The cursor stops at either end instead of wrapping, but the sound plays even when it cannot
    // move.
    if (ReplayStageCursor < kReplayStages - 1) ++ReplayStageCursor;
    PlayMenuSe(kMenuSeCursor);
  }
  if (MenuPressed(kButtonUp)) {
    if (ReplayStageCursor > 0) --ReplayStageCursor;
    PlayMenuSe(kMenuSeCursor);
  }
  if (FadeMode != 0) return;
  // Only a stage recorded as complete can be chosen. Once the level is kMenuLeaving this handler
  // no longer runs, so the cursor still names the checked stage when the release reads it.
  if (MenuPressed(kButtonDecide) && Chosen().stageComplete[ReplayStageCursor] == 1) {
    PlayMenuSe(kMenuSeDecide);
    ReplayMenuLevel = kMenuLeaving;
    ReplayChoice = kReplayToPlayback;
    StartLeavingFade(FadeArea::kFullScreen);
    // Without this return, a cancel in the same frame would put the level back to the slot list
    // while the leaving fade was already running.
    return;
  }
  if (MenuPressed(kButtonCancel)) {
    PlayMenuSe(kMenuSeCancel);
    ReplayMenuLevel = kReplaySlotList;
    // Page and row are worked out from the slot, because after a playback the set-up has put both
    // at 0. Slot 17 gives page 3, row 2.
    ReplayPage = static_cast<int8_t>(ReplayChosenSlot / kReplayRowsPerPage);
    ReplayRow = static_cast<int8_t>(ReplayChosenSlot % kReplayRowsPerPage);
  }
}

// The run of stage c + 1 of the replay just read, as it stood when that stage began.
void StartPlayback() {
  // ReplayData must already hold the chosen replay, so this runs only after ReadReplayForPlayback
  // has succeeded. The cursor counts stages from 0 and RunState.stage from 1.
  const ReplayStageBlock& block = ReplayData.stages[ReplayStageCursor];
  RunState.difficulty = ReplayData.difficulty;
  RunState.gameMode = ReplayData.gameMode;
  RunState.controlType = ReplayData.controlType;
  for (int k = 0; k < 3; ++k) RunState.formation[k] = ReplayData.formation[k];
  RunState.score = block.startScore;
  RunState.lives = block.lives;
  RunState.options = block.options;
  RunState.extendCount = block.extendCount;
  RunState.stage = static_cast<int8_t>(ReplayStageCursor + 1);
  // The chain records and credits start at 0 rather than coming from the replay; score, lives,
  // options and extend count come from the stage's own block.
  RunState.maxChain = 0;
  RunState.lastStageMaxChain = 0;
  RunState.credits = 0;
  RunState.rankingHighlight = kPlaybackHighlight;
  // InitReplaySelect looks for this mark to tell a return from playback from a fresh visit.
  RunState.stageChain = kPlaybackChain;
}

void DrawBackdrop() {
  if (ReplayBackground) ReplayBackground->Blit(0, 0, 0, 0, 640, 480);
  DrawListBackdrop(ReplayEmblemPicture, ReplayIntroTimer, ReplaySpinAngle, ReplayMenuPicture,
                   TitleMainItem(2), RECT{192, 10, 448, 60});
}

void DrawSlotRow(int32_t row) {
  const int32_t alpha = ReplayRowAlpha[row];
  if (alpha <= 0) return;
  const int32_t y = RecordRowTop(row);
  const int slot = kReplayRowsPerPage * ReplayPage + row;
  const ReplaySummary& s = ReplaySummaries[slot];
  const uint32_t c = RowColour(alpha);
  if (row == ReplayRow) DrawRowBar(ReplayResultPicture, y, alpha);
  // The slot number is shown counting from 0 and with two digits, so slot 7 reads 07.
  DrawSheetRectTurned(ReplayItemPicture, HudDigitCell(slot / 10), RECT{80, y, 100, y + 50}, c);
  DrawSheetRectTurned(ReplayItemPicture, HudDigitCell(slot % 10), RECT{100, y, 120, y + 50}, c);
  DrawRecordName(ReplayNamePicture, s.name, y, c);
  // A slot without a valid replay still shows its number, its name cells and, when chosen, the
  // bar; only the figures and parts are left out.
  if (!s.valid) return;
  DrawRecordFigures(ReplayItemPicture, ReplayResultPicture, s.score, s.maxChain, y, c);
  // The parts stay opaque while the row fades in.
  DrawRecordFormation(ReplayFormPicture, s.formation, y, kOpaque);
}

void DrawStageLine(const ReplaySummary& s, int32_t stage) {
  // Lines share the 50-pixel pitch of the labels in DrawReplayStages, so stage index 2 lies at y
  // 200 beside its label.
  const int32_t y = 100 + 50 * stage;
  if (s.stageComplete[stage] != 1) {
    DrawSheetRect(ReplayResultPicture, kNotRecordedLabel, RECT{300, y, 440, y + 50}, kDim);
    return;
  }
  DrawDigits(ReplayItemPicture, static_cast<uint32_t>(s.stageScore[stage]), 400, y, 20, 50,
             kOpaque);
  DrawSheetRectTurned(ReplayResultPicture, kScoreUnit, RECT{400, y, 500, y + 50}, kOpaque);
  // The smaller chain digits start 20 pixels lower so that they end on the same bottom line, y +
  // 50, as the score.
  DrawDigits(ReplayItemPicture, s.stageMaxChain[stage], 550, y + 20, 15, 30, kOpaque);
  DrawSheetRectTurned(ReplayResultPicture, kChainUnit, RECT{550, y + 20, 610, y + 50}, kOpaque);
}

}  // namespace

void InitReplaySelect() {
  ReplayBackground = CreateSurface("stg3.dat", "bgp_ra", 1, nullptr);
  ReplayMenuPicture = CreateTexture("stg3.dat", "title_menu", 1, nullptr);
  ReplayNamePicture = CreateTexture("stg3.dat", "name", 1, nullptr);
  ReplayItemPicture = CreateTexture("stg3.dat", "item", 1, nullptr);
  ReplayResultPicture = CreateTexture("stg3.dat", "result", 1, nullptr);
  ReplayFormPicture = CreateTexture("stg3.dat", "form", 1, nullptr);
  ReplayStagePicture = CreateTexture("stg3.dat", "msg", 1, nullptr);
  ReplayEmblemPicture = CreateTexture("stg3.dat", "mozi_replay", 1, nullptr);
  ReplaySpinAngle = 0.0f;
  ReplayIntroTimer = kIntroFrames;
  ReplayRow = 0;
  ReplayPage = 0;
  ReplayStageCursor = 0;
  // The mark is cleared once used, so that the next ordinary visit opens the slot list.
  // ReplayChosenSlot is deliberately not reset with the other cursors, since the stage list
  // depends on it.
  if (RunState.stageChain == kPlaybackChain) {
    // Back from a playback (or from one quit to the title): the same replay's stage list.
    RunState.stageChain = 0;
    ReplayMenuLevel = kReplayStageList;
  } else {
    ReplayMenuLevel = kReplaySlotList;
    ReplayChoice = 0;
  }
  RequestBgm(1);
  ResetRowFades(ReplayRowAlpha);
  ScanReplaySlots();
  StartScreenFade(kFadeWipeIn, FadeArea::kFullScreen);
}

void DrawReplayList() {
  if (!BeginScreenDraw(true)) return;
  DrawBackdrop();
  for (int32_t row = 0; row < kReplayRowsPerPage; ++row) DrawSlotRow(row);
  EndScreenDraw();
}

void DrawReplayStages() {
  if (!BeginScreenDraw(true)) return;
  DrawBackdrop();
  const ReplaySummary& s = Chosen();
  DrawSheetRect(ReplayMenuPicture, TitleDifficultyItem(s.difficulty), RECT{74, 75, 202, 100},
                kOpaque);
  // The cursor stops at index 5, so the seventh label, index 6, is always dim.
  for (int32_t i = 0; i < kStageLabels; ++i)
    DrawSheetRect(ReplayStagePicture, BannerRow(i + 1), RECT{10, 100 + 50 * i, 266, 150 + 50 * i},
                  i == ReplayStageCursor ? kOpaque : kDim);
  for (int32_t stage = 0; stage < kReplayStages; ++stage) DrawStageLine(s, stage);
  EndScreenDraw();
}

void ReleaseReplaySelect() {
  if (ReplayBackground) ReplayBackground->Release();
  ReplayBackground = nullptr;
  for (VornTexture** t :
       {&ReplayMenuPicture, &ReplayItemPicture, &ReplayNamePicture, &ReplayResultPicture,
        &ReplayFormPicture, &ReplayEmblemPicture, &ReplayStagePicture}) {
    if (*t) (*t)->Release();
    *t = nullptr;
  }
  ScreenInitPending = 1;
  // The order of the test matters: a return to the title skips the read, and a failed read also
  // ends at the title with RunState left as it was.
  if (ReplayChoice == kReplayToTitle ||
      !ReadReplayForPlayback(static_cast<uint32_t>(ReplayChosenSlot),
                             static_cast<uint32_t>(ReplayStageCursor + 1))) {
    ScreenState = kScreenTitle;
    return;
  }
  StartPlayback();
  ScreenState = kScreenGame;
}

void UpdateReplaySelect() {
  if (ScreenInitPending == 1) {
    InitReplaySelect();
    ScreenInitPending = 0;
  }
  // Each leaving level keeps showing the list it was chosen from, so the picture does not change
  // during the fade.
  if (ReplayMenuLevel == kReplaySlotList || ReplayMenuLevel == kMenuLeavingByCancel)
    DrawReplayList();
  else
    DrawReplayStages();
  UpdateMenuInput();
  // The handlers are alternatives, so the press of Decide that opens the stage list is not also
  // taken as choosing a stage in the same frame.
  if (ReplayMenuLevel == kReplaySlotList)
    UpdateSlotList();
  else if (ReplayMenuLevel == kReplayStageList)
    UpdateStageList();
  if ((ReplayMenuLevel == kMenuLeavingByCancel || ReplayMenuLevel == kMenuLeaving) && FadeMode == 0)
    ReleaseReplaySelect();
  StepRowFades(ReplayRowAlpha, kFadeRowCount);
  ReplaySpinAngle = TurnEmblem(ReplaySpinAngle);
  if (ReplayIntroTimer > 0) --ReplayIntroTimer;
  UpdateBgm();
}
