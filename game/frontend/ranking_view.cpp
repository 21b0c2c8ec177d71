/*
 * Shows one ranking table at a time and lets the player step through the tables or leave for the
 * title screen. UpdateRankingView runs each frame in a fixed order: pending set-up, drawing,
 * input, release, then the animation counters. RunState.rankingHighlight picks both the table that
 * opens and the row that is lit. Leaving takes two steps: Leave marks the menu level and starts a
 * fade, and the release follows when FadeMode is back at 0.
 */
#include "game/frontend/ranking_view.h"

#include <initializer_list>

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/data/ranking.h"
#include "game/frontend/record_rows.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

int8_t RankingMenuLevel = 0;
int8_t RankingShownTable = 0;
int32_t RankingRowAlpha[kFadeRowCount] = {};
int16_t RankingIntroTimer = 0;
float RankingSpinAngle = 0.0f;

VornSurface* RankingBackground = nullptr;
VornTexture* RankingMenuPicture = nullptr;
VornTexture* RankingNamePicture = nullptr;
VornTexture* RankingItemPicture = nullptr;
VornTexture* RankingResultPicture = nullptr;
VornTexture* RankingFormPicture = nullptr;
VornTexture* RankingEmblemPicture = nullptr;

namespace {

constexpr int16_t kIntroFrames = 100;

// Callers may pass one step past either end. Adding the table count before the remainder keeps it
// from going negative: with four tables, -1 becomes 3 and 4 becomes 0. The row fades restart so
// that the new table's rows fade in afresh.
void ShowTable(int8_t table) {
  RankingShownTable = static_cast<int8_t>((table + kRankingTables) % kRankingTables);
  ResetRowFades(RankingRowAlpha);
}

// Only marks the screen as leaving. The pictures must outlive the fade, because DrawRankingView
// goes on using them until UpdateRankingView sees the fade end.
void Leave() {
  PlayMenuSe(kMenuSeCancel);
  RankingMenuLevel = kMenuLeaving;
  StartLeavingFade(FadeArea::kFullScreen);
}

// The menu acts only while no fade runs: not under the entry wipe, and not once it leaves.
void UpdateMenu() {
  if (FadeMode != 0) return;
  if (MenuPressed(kButtonDown) || MenuPressed(kButtonRight)) {
    PlayMenuSe(kMenuSeCursor);
    ShowTable(static_cast<int8_t>(RankingShownTable + 1));
  }
  if (MenuPressed(kButtonUp) || MenuPressed(kButtonLeft)) {
    PlayMenuSe(kMenuSeCursor);
    ShowTable(static_cast<int8_t>(RankingShownTable - 1));
  }
  // Both buttons leave, with the cancel sound; the fade started by the first stops the second.
  if (MenuPressed(kButtonDecide)) Leave();
  if (MenuPressed(kButtonCancel) && FadeMode == 0) Leave();
}

void DrawRow(int32_t row) {
  const int32_t alpha = RankingRowAlpha[row];
  // A row whose fade value has not risen above 0 is still waiting for its turn and is skipped
  // whole, bar included.
  if (alpha <= 0) return;
  const int32_t y = RecordRowTop(row);
  // Entries of all tables lie in one flat array, ten to a table, so table 2, row 3 is entry 23,
  // the same form the highlight uses.
  const int e = RankingShownTable * kRankingSlots + row;
  const uint32_t c = RowColour(alpha);
  // The highlight is read as signed, so a stored 255 becomes -1 and lights no row. The bar is
  // drawn first to lie under the row's text.
  if (e == static_cast<int8_t>(RunState.rankingHighlight))
    DrawRowBar(RankingResultPicture, y, alpha);
  DrawSheetRect(RankingResultPicture, RankCell(row), RECT{50, y, 110, y + 40}, c);
  DrawRecordName(RankingNamePicture, RankingData.name[e], y, c);
  DrawRecordFigures(RankingItemPicture, RankingResultPicture, RankingData.score[e],
                    RankingData.maxChain[e], y, c);
  DrawRecordFormation(RankingFormPicture, RankingData.formation[e], y, c);
}

}  // namespace

void InitRankingView() {
  RankingBackground = CreateSurface("stg3.dat", "bgp_ra", 1, nullptr);
  RankingMenuPicture = CreateTexture("stg3.dat", "title_menu", 1, nullptr);
  RankingNamePicture = CreateTexture("stg3.dat", "name", 1, nullptr);
  RankingItemPicture = CreateTexture("stg3.dat", "item", 1, nullptr);
  RankingResultPicture = CreateTexture("stg3.dat", "result", 1, nullptr);
  RankingFormPicture = CreateTexture("stg3.dat", "form", 1, nullptr);
  RankingEmblemPicture = CreateTexture("stg3.dat", "mozi_rank", 1, nullptr);
  RankingSpinAngle = 0.0f;
  // The highlight names table and slot as 10 t + s; the table opens (signed division). No
  // writer leaves a value outside the four tables; one would show table 0.
  RankingShownTable = static_cast<int8_t>(static_cast<int8_t>(RunState.rankingHighlight) / 10);
  if (RankingShownTable < 0 || RankingShownTable >= kRankingTables) RankingShownTable = 0;
  // The last visit ended with kMenuLeaving here. Left standing, it would keep the menu shut and
  // release the screen as soon as the entry wipe ended.
  RankingMenuLevel = 0;
  RankingIntroTimer = kIntroFrames;
  ResetRowFades(RankingRowAlpha);
  StartScreenFade(kFadeWipeIn, FadeArea::kFullScreen);
}

void DrawRankingView() {
  if (!BeginScreenDraw(true)) return;
  if (RankingBackground) RankingBackground->Blit(0, 0, 0, 0, 640, 480);
  DrawListBackdrop(RankingEmblemPicture, RankingIntroTimer, RankingSpinAngle, RankingMenuPicture,
                   TitleMainItem(4), RECT{122, 10, 378, 60});
  DrawSheetRect(RankingMenuPicture, TitleDifficultyItem(RankingShownTable), RECT{386, 35, 514, 60},
                0xFFFFFFFFu);
  // RankingRowAlpha has kFadeRowCount elements, so kRankingShownSlots must not exceed that count.
  for (int32_t row = 0; row < kRankingShownSlots; ++row) DrawRow(row);
  EndScreenDraw();
}

void ReleaseRankingView() {
  if (RankingBackground) RankingBackground->Release();
  RankingBackground = nullptr;
  for (VornTexture** t : {&RankingMenuPicture, &RankingItemPicture, &RankingNamePicture,
                          &RankingResultPicture, &RankingFormPicture, &RankingEmblemPicture}) {
    if (*t) (*t)->Release();
    *t = nullptr;
  }
  // The next screen sets itself up only when it finds this flag, so it is raised together with the
  // change of ScreenState.
  ScreenInitPending = 1;
  ScreenState = kScreenTitle;
}

void UpdateRankingView() {
  if (ScreenInitPending == 1) {
    InitRankingView();
    ScreenInitPending = 0;
  }
  DrawRankingView();
  UpdateMenuInput();
  if (RankingMenuLevel != kMenuLeaving) UpdateMenu();
  // A fade started by UpdateMenu just above keeps FadeMode from being 0, so the release waits for
  // a later frame. What follows it touches only counters and music, none of the released pictures.
  if (RankingMenuLevel == kMenuLeaving && FadeMode == 0) ReleaseRankingView();
  StepRowFades(RankingRowAlpha, kFadeRowCount);
  RankingSpinAngle = TurnEmblem(RankingSpinAngle);
  if (RankingIntroTimer > 0) --RankingIntroTimer;
  UpdateBgm();
}
