/*
 * Runs a three-page menu whose current page is FormSelectLevel, with one cursor shared by the
 * pages. Choices collect in RunState while SystemData keeps the saved values, and
 * ReleaseFormSelect copies them across and writes the file only when the player confirmed.
 * UpdateFormSelect initialises if asked, draws, handles the current page's input, and releases
 * once the leaving fade has ended. The animation counters advance last, so a frame shows the
 * values left by the previous call.
 */
#include "game/frontend/form_select.h"

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/data/part_picture_names.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/frontend/part_panel.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screen_kit.h"
#include "game/frontend/screens.h"

int8_t FormSelectLevel = kFormSelectLayout;
uint8_t FormSelectChoice = kFormSelectChosen;
uint8_t FormSelectFormation = 0;
// Signed on purpose: moving up from row 0 gives -1 for a moment, which MoveCursor then catches.
int8_t FormSelectCursor = 0;
uint8_t FormSelectShownPart = 0;
int16_t FormSelectPictureFade = 0;
int16_t FormSelectEmblemCountdown = 0;
float FormSelectEmblemAngle = 0.0f;
int32_t FormSelectScroll = 0;

VornSurface* FormSelectBackground = nullptr;
VornTexture* FormSelectLabels = nullptr;
VornTexture* FormSelectPartNames = nullptr;
VornTexture* FormSelectHelpWindow = nullptr;
VornTexture* FormSelectPartPicture = nullptr;
VornTexture* FormSelectPartWindow = nullptr;
VornTexture* FormSelectEmblem = nullptr;
VornTexture* FormSelectSidePicture = nullptr;

namespace {

constexpr uint8_t kNoOptionsPart = 23;
constexpr int32_t kScrollPeriod = 640;
constexpr uint32_t kMenuTrack = 9;
constexpr uint32_t kRunStartTrack = 0;
constexpr uint32_t kOpaque = 0xFFFFFFFF;

// Rows under the cursor are lit; the others are dimmed.
uint32_t Lit(int8_t row) { return WhiteAt(row == FormSelectCursor ? 255 : 128); }

void DrawPartName(int32_t part, const RECT& destination) {
  DrawPartNameCell(FormSelectPartNames, part, destination, kOpaque);
}

// Down and up move within 0..last, without wrapping; the move sound plays at the bounds too.
void MoveCursor(int8_t last) {
  if (MenuPressed(kButtonDown)) {
    PlayMenuSe(kMenuSeCursor);
    if (++FormSelectCursor > last) FormSelectCursor = last;
  }
  if (MenuPressed(kButtonUp)) {
    PlayMenuSe(kMenuSeCursor);
    if (--FormSelectCursor < 0) FormSelectCursor = 0;
  }
}

// Going to row 0 keeps the cursor valid for the new page: the layout page has two rows and the
// others three, so row 2 could not be carried over.
void EnterLevel(int8_t level) {
  FormSelectLevel = level;
  FormSelectCursor = 0;
}

void UpdateLayoutLevel() {
  UpdateMenuInput();
  MoveCursor(1);
  if (MenuPressed(kButtonDecide)) {
    PlayMenuSe(kMenuSeDecide);
    // Row 0 stands for control type 1 and row 1 for type 0; InitFormSelect applies the reverse
    // mapping to place the cursor.
    RunState.controlType = FormSelectCursor == 0 ? 1 : 0;
    EnterLevel(kFormSelectFormation);
  }
  // Tested after decide without an else, so if both are pressed in one call, cancel wins and the
  // screen leaves without saving.
  if (MenuPressed(kButtonCancel)) {
    PlayMenuSe(kMenuSeCancel);
    FormSelectLevel = kMenuLeaving;
    FormSelectChoice = kFormSelectCancelled;
    StartLeavingFade(FadeArea::kFullScreen);
  }
}

void UpdateFormationLevel() {
  UpdateMenuInput();
  MoveCursor(2);
  if (MenuPressed(kButtonDecide)) {
    PlayMenuSe(kMenuSeDecide);
    // The slot page edits this copy in RunState, so the saved formation is untouched until
    // release.
    for (int i = 0; i < 3; ++i)
      RunState.formation[i] = SystemData.savedFormations[FormSelectCursor][i];
    // Remembers which saved formation to overwrite on release. It has to be read before EnterLevel
    // resets the cursor.
    FormSelectFormation = static_cast<uint8_t>(FormSelectCursor);
    // Restarts the fade even when the first slot holds the part already loaded, a case in which
    // DrawSlotRows would not reset it.
    FormSelectPictureFade = 0;
    EnterLevel(kFormSelectSlots);
  }
  if (MenuPressed(kButtonCancel)) {
    PlayMenuSe(kMenuSeCancel);
    EnterLevel(kFormSelectLayout);
  }
}

void UpdateSlotLevel() {
  UpdateMenuInput();
  MoveCursor(2);
  // Bound after MoveCursor, so a left or right press in the same call changes the row the cursor
  // has just reached.
  uint8_t& slot = RunState.formation[FormSelectCursor];
  if (MenuPressed(kButtonRight)) {
    PlayMenuSe(kMenuSeCursor);
    slot = NextOwnedPart(slot, 1);
  }
  if (MenuPressed(kButtonLeft)) {
    PlayMenuSe(kMenuSeCursor);
    slot = NextOwnedPart(slot, -1);
  }
  if (MenuPressed(kButtonDecide)) {
    PlayMenuSe(kMenuSeDecide);
    FormSelectCursor = 0;
    FormSelectChoice = kFormSelectChosen;
    FormSelectLevel = kMenuLeaving;
    RequestBgm(kRunStartTrack);
    StartLeavingFade(FadeArea::kFullScreen);
  }
  // The saved formations stay as they are; deciding one again brings its parts back.
  if (FormSelectLevel == kFormSelectSlots && MenuPressed(kButtonCancel)) {
    PlayMenuSe(kMenuSeCancel);
    EnterLevel(kFormSelectFormation);
  }
}

void AdvanceAnimations() {
  FormSelectEmblemAngle = TurnEmblem(FormSelectEmblemAngle);
  if (FormSelectEmblemCountdown > 0) --FormSelectEmblemCountdown;
  FormSelectScroll += 2;
  // The offset runs up to 640 and then goes on from 2. Offsets 0 and 640 show the same picture, so
  // the wrap is not visible.
  if (FormSelectScroll > kScrollPeriod) FormSelectScroll -= kScrollPeriod;
  // Reaches 100 after 20 calls, which DrawSlotRows doubles to an alpha of 200, so the part picture
  // stays slightly see-through.
  if (FormSelectPictureFade < 100)
    FormSelectPictureFade = static_cast<int16_t>(FormSelectPictureFade + 5);
}

void DrawLayoutRows() {
  DrawSheetQuad(FormSelectLabels, FormSelectRow(0), {30, 100, 380, 150}, Lit(0));
  DrawSheetQuad(FormSelectLabels, FormSelectRow(1), {30, 200, 380, 250}, Lit(1));
}

// Each saved formation with its three part names at half size under it.
void DrawFormationRows() {
  for (int8_t t = 0; t < 3; ++t) {
    // Rows start at 100, 180 and 260. The last row of names ends at 325, clear of the help window
    // that begins at 350.
    const int32_t y = 100 + 80 * t;
    DrawSheetQuad(FormSelectLabels, FormSelectRow(kFormSelectFormationRow + t),
                  {30, y, 310, y + 40}, Lit(t));
    for (int32_t i = 0; i < 3; ++i)
      DrawPartName(SystemData.savedFormations[t][i], {40 + 100 * i, y + 45, 140 + 100 * i, y + 65});
  }
}

void DrawSlotRows() {
  for (int8_t k = 0; k < 3; ++k) {
    const int32_t y = 100 + 80 * k;
    DrawSheetQuad(FormSelectLabels, FormSelectRow(kFormSelectSlotRow + k), {30, y, 240, y + 30},
                  Lit(k));
    DrawPartName(RunState.formation[k], {30, y + 30, 230, y + 70});
  }
  const uint8_t part = RunState.formation[FormSelectCursor];
  // Loads pictures only when the part under the cursor changes, through a cursor move or a left or
  // right step, rather than on every frame.
  if (part != FormSelectShownPart) {
    // A part number beyond the name tables shows the pictures of part 0 instead of reading past
    // their end.
    const int named = part < kPartNameCount ? part : 0;
    ReloadPartPicture(&FormSelectPartPicture, PartPictureNames[named]);
    ReloadPartPicture(&FormSelectPartWindow, PartWindowNames[named]);
    // Stores the part itself, not the substituted index; otherwise an out-of-range part would
    // differ on every frame and be reloaded each time.
    FormSelectShownPart = part;
    FormSelectPictureFade = 0;
  }
  DrawSheetQuad(FormSelectPartPicture, kPartPicture, {350, 100, 550, 300},
                WhiteAt(2 * FormSelectPictureFade));
  DrawSheetQuad(FormSelectPartWindow, kPartWindow, {322, 300, 578, 428}, kOpaque);
}

}  // namespace

uint8_t NextOwnedPart(uint8_t part, int step) {
  // Tries every other number once, so the search ends even if nothing else is owned. With only
  // parts 3 and 7 owned, a step forward from 3 passes 4 to 6 and gives 7, and the next wraps round
  // to 3.
  int p = part;
  for (int i = 0; i < kPartNameCount - 1; ++i) {
    // Adding kPartNameCount keeps the left side of the remainder from going negative when stepping
    // back from 0, which then gives the last number.
    p = (p + step + kPartNameCount) % kPartNameCount;
    if (p <= kLastFormationPart && SystemData.ownedParts[p] != 0) return static_cast<uint8_t>(p);
  }
  return part;
}

void InitFormSelect() {
  FormSelectBackground = CreateSurface("stg3.dat", "bgp_fm", 1, nullptr);
  FormSelectLabels = CreateTexture("stg3.dat", "formselect", 1, nullptr);
  FormSelectPartNames = CreateTexture("stg3.dat", "form", 1, nullptr);
  FormSelectHelpWindow = CreateTexture("stg3.dat", "fsel_win", 1, nullptr);
  // Part 0's pictures are loaded to match FormSelectShownPart = 0 below. If the two disagreed,
  // DrawSlotRows would skip a reload it needs.
  FormSelectPartPicture = CreateTexture("stg6.dat", PartPictureNames[0], 1, nullptr);
  FormSelectPartWindow = CreateTexture("stg6.dat", PartWindowNames[0], 1, nullptr);
  FormSelectEmblem = CreateTexture("stg3.dat", "mozi_form", 1, nullptr);
  FormSelectSidePicture = CreateTexture("stg3.dat", "fsel_kv", 1, nullptr);
  FormSelectEmblemAngle = 0.0f;
  // Opens on the layout saved last time, not on the one left in RunState.
  FormSelectCursor = SystemData.controlType == 1 ? 0 : 1;
  FormSelectLevel = kFormSelectLayout;
  FormSelectChoice = kFormSelectChosen;
  FormSelectShownPart = 0;
  FormSelectPictureFade = 0;
  FormSelectEmblemCountdown = 100;
  FormSelectScroll = 0;
  RequestBgm(kMenuTrack);
  StartScreenFade(kFadeWipeIn, FadeArea::kFullScreen);
}

void DrawFormSelect() {
  if (!BeginScreenDraw(true)) return;
  const int32_t s = FormSelectScroll;
  if (FormSelectBackground) {
    // Draws the background in two pieces to make it scroll round. At offset 200, source columns 0
    // to 440 go to x 200 and columns 440 to 640 fill the gap at x 0.
    FormSelectBackground->Blit(s, 0, 0, 0, kScrollPeriod - s, 480);
    FormSelectBackground->Blit(0, 0, kScrollPeriod - s, 0, kScrollPeriod, 480);
  }
  DrawEmblem(FormSelectEmblem, FormSelectEmblemCountdown, FormSelectEmblemAngle);
  DrawSheetQuad(FormSelectLabels, kFormSelectHeading, {120, 10, 520, 60}, kOpaque);
  DrawSheetQuad(FormSelectSidePicture, kFormSelectSidePicture, {224, -16, 736, 496}, WhiteAt(64));
  switch (FormSelectLevel) {
    case kFormSelectLayout: DrawLayoutRows(); break;
    case kFormSelectFormation: DrawFormationRows(); break;
    case kFormSelectSlots: DrawSlotRows(); break;
    default: break;  // leaving: nothing over the wipe but the heading and pictures
  }
  if (FormSelectLevel >= kFormSelectLayout && FormSelectLevel <= kFormSelectSlots)
    DrawSheetQuad(FormSelectHelpWindow, FormSelectHelp(FormSelectLevel), {0, 350, 400, 450},
                  kOpaque);
  EndScreenDraw();
}

void ReleaseFormSelect() {
  if (FormSelectBackground) FormSelectBackground->Release();
  FormSelectBackground = nullptr;
  ReleasePictures({&FormSelectLabels, &FormSelectPartNames, &FormSelectHelpWindow,
                   &FormSelectPartPicture, &FormSelectPartWindow, &FormSelectEmblem,
                   &FormSelectSidePicture});
  // These resets happen on cancel too; only the saving and the next screen depend on
  // FormSelectChoice.
  RunStateData& run = RunState;
  run.credits = run.gameMode == 1 ? 0 : 3;
  run.continuesUsed = 0;
  run.options = 6;
  run.lives = 5;
  run.rankingHighlight = 20;
  run.extendCount = 1;
  run.maxChain = 0;
  run.lastStageMaxChain = 0;
  run.score = 0;
  run.points = 0;
  ResetReplayRecord();
  // A run without option units has them in no slot.
  bool noOptions = false;
  // One such slot is enough to clear all three: 4, 23, 9 becomes 23, 23, 23. This comes before the
  // save, so the saved formation gets the same values.
  for (uint8_t part : run.formation) noOptions = noOptions || part == kNoOptionsPart;
  if (noOptions)
    for (uint8_t& part : run.formation) part = kNoOptionsPart;
  if (FormSelectChoice == kFormSelectChosen) {
    SystemData.controlType = run.controlType;
    for (int i = 0; i < 3; ++i)
      SystemData.savedFormations[FormSelectFormation][i] = run.formation[i];
    WriteScrambledFile("system.dat", &SystemData, kProgressSize);
    LeaveScreen(run.gameMode == 1 ? kScreenGame : kScreenOpeningMovie);
  } else {
    LeaveScreen(kScreenTitle);
  }
}

void UpdateFormSelect() {
  if (ScreenInitPending == 1) {
    InitFormSelect();
    ScreenInitPending = 0;
  }
  DrawFormSelect();
  // While leaving, no page handler runs, so input can no longer change the choice that the release
  // acts on.
  switch (FormSelectLevel) {
    case kFormSelectLayout: UpdateLayoutLevel(); break;
    case kFormSelectFormation: UpdateFormationLevel(); break;
    case kFormSelectSlots: UpdateSlotLevel(); break;
    default: break;
  }
  // Release comes after drawing, so this call no longer needs the pictures; AdvanceAnimations
  // touches only counters.
  if (FormSelectLevel == kMenuLeaving && FadeMode == 0) ReleaseFormSelect();
  AdvanceAnimations();
  UpdateBgm();
}
