// The title menu (ScreenState 6), the hub of the front end: a carousel of six items (start,
// practice, replay, shop, ranking, quit) over a background that scrolls right with tufts of
// grass drifting along the bottom; start and practice open a difficulty page, practice then a
// page of the stages the progress file records as cleared.
#pragma once

#include <cstdint>

class VornFont;
class VornSurface;
class VornTexture;

// Pages of the menu.
enum : int8_t { kTitleMain = 0, kTitleDifficulty = 1, kTitlePracticeStage = 2 };
// Items of the main page.
enum : int8_t {
  kTitleItemStart = 0,
  kTitleItemPractice = 1,
  kTitleItemReplay = 2,
  kTitleItemShop = 3,
  kTitleItemRanking = 4,
  kTitleItemQuit = 5,
};
// Where the release goes.
enum : uint8_t {
  kTitleToFormSelect = 0,
  kTitleToReplaySelect = 2,
  kTitleToRankingView = 3,
  kTitleToQuit = 4,
  kTitleToUnlockShop = 5,
};

constexpr int kTitleGrassCount = 20;
constexpr int32_t kTitleScrollPeriod = 640;

struct TitleGrassRecord {
  uint8_t active;   // 1 live, 0 free
  int16_t x;        // horizontal centre on screen
  int16_t yOffset;  // 0 to 60 below the row at 244
  float tilt;       // radians
};

extern int8_t TitleMenuLevel;  // a page, or kMenuLeaving
extern int8_t TitleCursor;
extern uint8_t TitleChoice;
extern uint8_t TitlePractice;  // 1: the difficulty page leads to the practice stages
extern uint32_t TitleFrame;    // 0 at entry, then 1 to 640
extern TitleGrassRecord TitleGrass[kTitleGrassCount];

extern VornSurface* TitleBackground;    // "bgp_mode"
extern VornTexture* TitleMenuPicture;   // "title_menu"
extern VornTexture* TitleStagePicture;  // "msg"
extern VornTexture* TitleGrassPicture;  // "grass"
extern VornTexture* TitleLogoPicture;   // "rogo_g"
extern VornFont* TitleFont;

void InitTitle();
void DrawTitle();
void ReleaseTitle();
// Whether the practice page offers `item` (0 all stages in a row, n stage n) to a player whose
// highest cleared stage is `cleared`.
bool TitlePracticeOffered(int8_t item, uint8_t cleared);
// UpdateTitle, the driver, is declared with the others in screens.h.
