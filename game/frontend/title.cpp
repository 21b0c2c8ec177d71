/*
 * Runs the title screen as a small state machine over a scrolling background with drifting grass.
 * TitleMenuLevel picks both the input handler and the menu drawn, and the pages share TitleCursor.
 * Choices for a run go into RunState at once, while a way out is only noted in TitleChoice as the
 * wipe starts. When the fade has ended, ReleaseTitle frees the pictures and acts on that choice.
 * Drawing has to go on while leaving, because it is what advances the fade.
 */
#include "game/frontend/title.h"

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/game_math.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/core/sound_effects.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/data/system_data.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

int8_t TitleMenuLevel = kTitleMain;
int8_t TitleCursor = 0;
// Where to go once the wipe is over; set by Leave and read by ReleaseTitle.
uint8_t TitleChoice = 0;
// 1 when practice was picked on the main page. It adds the stage page after the difficulty and
// becomes the run's gameMode.
uint8_t TitlePractice = 0;
// Drives both the background scroll and the rhythm of new grass.
uint32_t TitleFrame = 0;
TitleGrassRecord TitleGrass[kTitleGrassCount] = {};

VornSurface* TitleBackground = nullptr;
VornTexture* TitleMenuPicture = nullptr;
VornTexture* TitleStagePicture = nullptr;
VornTexture* TitleGrassPicture = nullptr;
VornTexture* TitleLogoPicture = nullptr;
VornFont* TitleFont = nullptr;

namespace {

constexpr int8_t kMainItems = 6;
constexpr int8_t kDifficultyItems = 4;
constexpr int8_t kPracticeItems = 7;
constexpr int8_t kAllStagesItem = 0;
constexpr uint8_t kEveryStageCleared = 6;

// The first tufts stand at 620, 560 and so on down to -100. Their distance of 60 is what a tuft
// drifts in one spawn period, 10 frames of 6 pixels, so later ones follow at the same spacing;
// change these numbers together.
constexpr int16_t kGrassEntryCount = 13;
constexpr int16_t kGrassStartX = -100;
constexpr int16_t kGrassDrift = 6;
// A tuft from -100 passes this after 141 frames, at 746, so with one every 10 frames about 14 are
// alive at once.
constexpr int16_t kGrassGoneX = 740;
constexpr uint32_t kGrassSpawnPeriod = 10;

constexpr uint32_t kOpaque = 0xFFFFFFFF;
constexpr uint32_t kNearAlpha = 0x60FFFFFF;
constexpr uint32_t kFarAlpha = 0x30FFFFFF;
constexpr uint32_t kRefusedAlpha = 0x80FFFFFF;

RECT ToRect(const SheetRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Whole degrees from -10 to 10, as radians.
float RandomTilt() {
  return static_cast<float>(GetRandomRange(-10, 10)) * (1.0f / 360.0f) * 6.2831855f;
}

// Takes the first free record. When all are in use the tuft is simply left out.
void SpawnGrass(int16_t x) {
  for (TitleGrassRecord& g : TitleGrass) {
    if (g.active) continue;
    g.active = 1;
    g.x = x;
    g.yOffset = static_cast<int16_t>(GetRandomRange(0, 60));
    g.tilt = RandomTilt();
    return;
  }
}

// Handles steps of one only: with six items, 6 becomes 0 and -1 becomes 5.
int8_t Wrap(int8_t cursor, int8_t count) {
  if (cursor >= count) return 0;
  if (cursor < 0) return static_cast<int8_t>(count - 1);
  return cursor;
}

// Right or down moves on, left or up moves back, each with the cursor sound; two presses in one
// frame both act.
void MoveCursor(int8_t count) {
  // Right and down together count as one step, whereas right with left moves on and back again.
  if (MenuPressed(kButtonRight) || MenuPressed(kButtonDown)) {
    PlayMenuSe(kMenuSeCursor);
    TitleCursor = Wrap(static_cast<int8_t>(TitleCursor + 1), count);
  }
  if (MenuPressed(kButtonLeft) || MenuPressed(kButtonUp)) {
    PlayMenuSe(kMenuSeCursor);
    TitleCursor = Wrap(static_cast<int8_t>(TitleCursor - 1), count);
  }
}

void EnterPage(int8_t level) {
  TitleMenuLevel = level;
  TitleCursor = 0;
}

// The level change stops the page handlers from running and the menu from being drawn, so no
// further press can alter the choice during the wipe.
void Leave(uint8_t choice) {
  TitleChoice = choice;
  TitleMenuLevel = kMenuLeaving;
  StartLeavingFade(FadeArea::kFullScreen);
}

void CancelToMain() {
  if (!MenuPressed(kButtonCancel)) return;
  PlayMenuSe(kMenuSeCancel);
  // What was already written to RunState stays; starting again from the main page sets the stage
  // fields anew.
  EnterPage(kTitleMain);
}

void UpdateMainPage() {
  UpdateMenuInput();
  MoveCursor(kMainItems);
  if (!MenuPressed(kButtonDecide)) return;
  PlayMenuSe(kMenuSeDecide);
  switch (TitleCursor) {
    case kTitleItemStart:
    case kTitleItemPractice:
      // Both items begin as a full run from stage 1. For practice, the stage page overwrites these
      // two fields later.
      RunState.stageChain = 1;
      RunState.stage = 1;
      TitlePractice = TitleCursor == kTitleItemPractice ? 1 : 0;
      EnterPage(kTitleDifficulty);
      break;
    case kTitleItemReplay: Leave(kTitleToReplaySelect); break;
    case kTitleItemShop: Leave(kTitleToUnlockShop); break;
    case kTitleItemRanking:
      // The first table, no row lit.
      RunState.rankingHighlight = 6;
      Leave(kTitleToRankingView);
      break;
    default: Leave(kTitleToQuit); break;
  }
}

void UpdateDifficultyPage() {
  UpdateMenuInput();
  MoveCursor(kDifficultyItems);
  if (MenuPressed(kButtonDecide)) {
    PlayMenuSe(kMenuSeDecide);
    RunState.difficulty = static_cast<uint8_t>(TitleCursor);
    // The stage page opens on its first item, all stages, instead of on the number of the
    // difficulty.
    TitleCursor = 0;
    if (TitlePractice)
      TitleMenuLevel = kTitlePracticeStage;
    else
      Leave(kTitleToFormSelect);
  }
  // A decide that started the leaving fade ends the page's work; a cancel in the same frame as
  // a decide that opened the stage page still acts.
  if (TitleMenuLevel != kMenuLeaving) CancelToMain();
}

void UpdatePracticeStagePage() {
  UpdateMenuInput();
  MoveCursor(kPracticeItems);
  if (MenuPressed(kButtonDecide)) {
    PlayMenuSe(kMenuSeDecide);
    // The stage is tested only at the decide; the cursor may rest on one that is not offered yet.
    // Such a decide gives the cancel sound after the decide sound and stays on the page.
    if (TitlePracticeOffered(TitleCursor, SystemData.highestClearedStage)) {
      RunState.stageChain = TitleCursor == kAllStagesItem ? 1 : 0;
      // Items 1 to 6 are the stage numbers themselves, and item 0 starts the whole chain at stage
      // 1.
      RunState.stage = static_cast<int8_t>(TitleCursor == kAllStagesItem ? 1 : TitleCursor);
      TitleCursor = 0;
      Leave(kTitleToFormSelect);
    } else {
      PlayMenuSe(kMenuSeCancel);
    }
  }
  // Without this test a cancel would set the level back to the main page although the wipe is
  // already running, and the screen would not be released.
  if (TitleMenuLevel != kMenuLeaving) CancelToMain();
}

void AdvanceAnimations() {
  // After the first frame the counter runs from 1 to the scroll period, and the step past it
  // becomes 1 again.
  if (++TitleFrame > static_cast<uint32_t>(kTitleScrollPeriod)) TitleFrame -= kTitleScrollPeriod;
  for (TitleGrassRecord& g : TitleGrass) {
    if (!g.active) continue;
    g.x = static_cast<int16_t>(g.x + kGrassDrift);
    // Only the flag is cleared; SpawnGrass fills the record anew when it reuses it.
    if (g.x > kGrassGoneX) g.active = 0;
  }
  // Spawned after the drift loop, so a new tuft is first drawn at its start position.
  if (TitleFrame % kGrassSpawnPeriod == 0) SpawnGrass(kGrassStartX);
}

void DrawItem(VornTexture* picture, const SheetRect& source, RECT destination, uint32_t colour) {
  if (!picture) return;
  const RECT from = ToRect(source);
  picture->Draw(&destination, 0, &from, colour, kVornBlendNormal);
}

// The carousel: the outer pair (when `outer`), the inner pair, then the item under the cursor.
void DrawCarousel(VornTexture* picture, SheetRect (*item)(int32_t), int8_t count, bool outer,
                  uint32_t centreColour) {
  // In C++ the remainder of a negative number is negative, hence the added count: cursor 0 and k
  // -2 with six items give -2, then 4.
  const auto at = [&](int k) { return item(((TitleCursor + k) % count + count) % count); };
  // Drawn from the outside in, so nearer items cover farther ones. The four-item difficulty page
  // leaves the outer pair out, as two steps either way reach the same item there.
  if (outer) {
    DrawItem(picture, at(2), {372, 430, 628, 480}, kFarAlpha);
    DrawItem(picture, at(-2), {22, 430, 278, 480}, kFarAlpha);
  }
  DrawItem(picture, at(1), {312, 400, 568, 450}, kNearAlpha);
  DrawItem(picture, at(-1), {72, 400, 328, 450}, kNearAlpha);
  DrawItem(picture, at(0), {192, 380, 448, 430}, centreColour);
}

// These three give the item lookups the one function type that DrawCarousel takes.
SheetRect MainItem(int32_t i) { return TitleMainItem(i); }
SheetRect DifficultyItem(int32_t i) { return TitleDifficultyItem(i); }
SheetRect StageItem(int32_t i) { return BannerRow(i); }

void DrawMenu() {
  constexpr RECT kCaption = {192, 430, 448, 450};
  switch (TitleMenuLevel) {
    case kTitleMain:
      DrawCarousel(TitleMenuPicture, MainItem, kMainItems, true, kOpaque);
      DrawItem(TitleMenuPicture, TitleDescription(TitleCursor), kCaption, kOpaque);
      break;
    case kTitleDifficulty:
      DrawCarousel(TitleMenuPicture, DifficultyItem, kDifficultyItems, false, kOpaque);
      DrawItem(TitleMenuPicture, kTitleDifficultyCaption, kCaption, kOpaque);
      break;
    case kTitlePracticeStage:
      // The same test as at the decide picks the brightness, so a stage that would be refused is
      // shown dimmed.
      DrawCarousel(TitleStagePicture, StageItem, kPracticeItems, true,
                   TitlePracticeOffered(TitleCursor, SystemData.highestClearedStage)
                       ? kOpaque
                       : kRefusedAlpha);
      DrawItem(TitleMenuPicture, kTitleStageCaption, kCaption, kOpaque);
      break;
    default: break;  // leaving: no menu under the wipe
  }
}

}  // namespace

bool TitlePracticeOffered(int8_t item, uint8_t cleared) {
  // With cleared at 3, items 1 to 3 are offered; all stages needs exactly 6.
  if (item == kAllStagesItem) return cleared == kEveryStageCleared;
  return item > 0 && cleared >= item;
}

void InitTitle() {
  TitleBackground = CreateSurface("stg3.dat", "bgp_mode", 1, nullptr);
  TitleMenuPicture = CreateTexture("stg3.dat", "title_menu", 1, nullptr);
  TitleStagePicture = CreateTexture("stg3.dat", "msg", 1, nullptr);
  TitleGrassPicture = CreateTexture("stg3.dat", "grass", 1, nullptr);
  TitleLogoPicture = CreateTexture("stg3.dat", "rogo_g", 1, nullptr);
  TitleFont = CreateFont("ＭＳ ゴシック", 14, 0, 1, nullptr);
  // These globals outlive the screen, so a return to the title has to reset what the last visit
  // left.
  TitleCursor = 0;
  TitleMenuLevel = kTitleMain;
  TitleChoice = 0;
  TitlePractice = 0;
  TitleFrame = 0;
  RequestBgm(1);
  StartScreenFade(kFadeWipeIn, FadeArea::kFullScreen);
  // Must come before the spawning below, which takes only records that are not active.
  for (TitleGrassRecord& g : TitleGrass) g.active = 0;
  // The screen starts full: tufts from the right edge back to beyond the left one.
  for (int16_t i = 0; i < kGrassEntryCount; ++i) SpawnGrass(static_cast<int16_t>(620 - 60 * i));
}

void DrawTitle() {
  if (!BeginScreenDraw(true)) return;
  const int32_t f = static_cast<int32_t>(TitleFrame);
  if (TitleBackground) {
    // Two blits close the loop: the background from column f fills the left part, and its
    // beginning fills the remaining f columns at the right.
    TitleBackground->Blit(f, 0, 0, 0, kTitleScrollPeriod - f, 480);
    TitleBackground->Blit(0, 0, kTitleScrollPeriod - f, 0, kTitleScrollPeriod, 480);
  }
  if (TitleGrassPicture) {
    const RECT tuft = ToRect(kGrassTuft);
    for (const TitleGrassRecord& g : TitleGrass) {
      if (!g.active) continue;
      // A 256-pixel square centred on g.x, moved down by up to 60 pixels so that the tufts do not
      // stand in a line.
      const RECT to = {g.x - 128, 244 + g.yOffset, g.x + 128, 500 + g.yOffset};
      TitleGrassPicture->DrawRotate(&to, 0, &tuft, VornMath::RadianToAngle(g.tilt), kOpaque,
                                    kVornBlendNormal);
    }
  }
  DrawItem(TitleLogoPicture, kTitleLogo, {64, 42, 576, 298}, kOpaque);
  DrawMenu();
  if (TitleFont && TitleFont->Begin()) {
    TitleFont->SetDestination(0, nullptr);
    // The dark copy lies one pixel right and down of the white one drawn over it, as a shadow.
    VornFont::DrawTextFormat(TitleFont, 500, 270, 0xFF0A0A0A, "Ver 1.03a");
    VornFont::DrawTextFormat(TitleFont, 499, 269, kOpaque, "Ver 1.03a");
    TitleFont->End();
  }
  EndScreenDraw();
}

void ReleaseTitle() {
  if (TitleBackground) TitleBackground->Release();
  for (VornTexture** t :
       {&TitleMenuPicture, &TitleStagePicture, &TitleGrassPicture, &TitleLogoPicture}) {
    if (*t) (*t)->Release();
    *t = nullptr;
  }
  if (TitleFont) TitleFont->Release();
  TitleBackground = nullptr;
  TitleFont = nullptr;
  // Makes the next screen load itself on its first frame.
  ScreenInitPending = 1;
  switch (TitleChoice) {
    case kTitleToFormSelect:
      // gameMode is written only on the way to the form select; the other ways out leave it alone.
      RunState.gameMode = TitlePractice;
      ScreenState = kScreenFormSelect;
      break;
    case kTitleToReplaySelect: ScreenState = kScreenReplaySelect; break;
    case kTitleToRankingView: ScreenState = kScreenRankingView; break;
    case kTitleToUnlockShop: ScreenState = kScreenUnlockShop; break;
    default:
      // Quit: ScreenState stays 6; the loop ends after this frame.
      ReleaseAllSounds();
      VornApp::Exit();
      break;
  }
}

void UpdateTitle() {
  if (ScreenInitPending == 1) {
    InitTitle();
    ScreenInitPending = 0;
  }
  DrawTitle();
  switch (TitleMenuLevel) {
    case kTitleMain: UpdateMainPage(); break;
    case kTitleDifficulty: UpdateDifficultyPage(); break;
    case kTitlePracticeStage: UpdatePracticeStagePage(); break;
    // While leaving, no page handler runs and input is not read.
    default: break;
  }
  // Leave sets the level and starts the wipe together, so a fade mode of 0 at this level means
  // that the wipe is finished.
  if (TitleMenuLevel == kMenuLeaving && FadeMode == 0) {
    ReleaseTitle();
    // After quit the sound layer is gone: nothing more is asked of it, not even the music.
    if (TitleChoice == kTitleToQuit) return;
  }
  AdvanceAnimations();
  UpdateBgm();
}
