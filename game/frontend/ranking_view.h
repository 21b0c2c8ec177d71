// The ranking view (ScreenState 7): the five best entries of one of the four ranking tables,
// stepped through with the arrow keys, the row of the last run lit; decide or cancel leads back
// to the title menu. It plays no music of its own and never changes the tables.
#pragma once

#include <cstdint>

#include "game/frontend/screen_kit.h"

class VornSurface;
class VornTexture;

extern int8_t RankingMenuLevel;   // 0, or kMenuLeaving
extern int8_t RankingShownTable;  // 0-3, the difficulty whose table is shown
extern int32_t RankingRowAlpha[kFadeRowCount];
extern int16_t RankingIntroTimer;  // 100 at entry, down to 0
extern float RankingSpinAngle;     // radians

extern VornSurface* RankingBackground;     // "bgp_ra"
extern VornTexture* RankingMenuPicture;    // "title_menu"
extern VornTexture* RankingNamePicture;    // "name"
extern VornTexture* RankingItemPicture;    // "item"
extern VornTexture* RankingResultPicture;  // "result"
extern VornTexture* RankingFormPicture;    // "form"
extern VornTexture* RankingEmblemPicture;  // "mozi_rank"

void InitRankingView();
void DrawRankingView();
void ReleaseRankingView();
// UpdateRankingView, the driver, is declared with the others in screens.h.
