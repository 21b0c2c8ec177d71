// The result screen (ScreenState 11): after every run that is not quit it tallies the score, the
// longest chain and the points over the play field, shows the place the run reached, takes a
// name for a placed run, offers to store the replay in one of the 30 slots, and on leaving
// enters the run into the ranking, adds its points to the progress record and opens the ranking
// view.
#pragma once

#include <cstdint>

#include "game/frontend/screen_kit.h"
#include "platform/win32_types.h"

class VornSurface;
class VornTexture;

// Pages.
enum : uint8_t {
  kResultScorePage = 0,
  kResultNameEntry = 1,
  kResultSaveAsk = 2,
  kResultSlotList = 3,
  kResultReplayName = 4,
};
// rankReached past the five shown places: only the entry slot, or not even that.
constexpr int8_t kRankEntrySlotOnly = 5;
constexpr int8_t kRankNone = 6;
constexpr int32_t kResultGridCells = 40;
constexpr int32_t kResultBlankCell = 38;

struct ResultScreenState {
  uint8_t subState;  // page
  int8_t cursor;     // grid cell 0-39 on pages 1 and 4; on page 2 0 yes, 1 no
  uint8_t leaving;   // 1 once the leaving fade has started
  int16_t pulse;     // 1-360, +1 a frame
  int32_t rowFade[kFadeRowCount];
  uint8_t name[7];  // six cells and the byte the confirming press goes to
  int8_t namePos;   // cells entered, 0-7
  int8_t rankReached;
  int8_t replaySlot;  // 0-29; kept from one result screen to the next
  uint8_t replayName[7];
  uint8_t saveAllowed;
  float spinAngle;
  int16_t zoom;  // 100 down to 0
};
extern ResultScreenState ResultScreen;

extern VornSurface* ResultBackground;     // "bgp_re"
extern VornTexture* ResultPicture;        // "result"
extern VornTexture* ResultItemPicture;    // "item"
extern VornTexture* ResultNamePicture;    // "name"
extern VornTexture* ResultGridPicture;    // "name2"
extern VornTexture* ResultFormPicture;    // "form"
extern VornTexture* ResultEmblemPicture;  // "mozi_result"

void InitResult();
void ReleaseResult();
// Step 1 of the release: the seven pictures.
void ReleaseResultPictures();
void DrawResultScore();
void DrawResultNameEntry();
void DrawResultSaveAsk();
void DrawResultSlotList();
void DrawResultReplayName();
// UpdateResult, the driver, is declared with the others in screens.h.

// The first of slots 0-5 of `table` whose score `score` beats (strictly, as signed values),
// else 6.
int8_t RankReachedIn(uint32_t table, uint32_t score);
// Whether the run's replay may be stored: a stage block recorded to its end, and in a story
// game no continue used.
uint8_t ReplaySaveAllowed();
// The progress points after adding a run's points: the sum in 64 bits, at most 99,999.
uint32_t AddProgressPoints(uint32_t points, uint32_t runPoints);

// Pages' input and what they share (result_tally.cpp, result_replay.cpp).
void StartResultLeaving();
void UpdateScorePageInput();
void UpdateNameEntryInput();
void UpdateSaveAskInput();
void UpdateSlotListInput();
void UpdateReplayNameInput();
// Writes ReplayData with the replay name into the chosen slot's file.
void StoreResultReplay();
// Decide, cancel and the grid moves of a six-cell name on pages 1 and 4: `confirm` runs at the
// seventh decide, `cancelEmpty` (when given) at a cancel with no cell entered.
void EnterNameCells(uint8_t name[7], void (*confirm)(), void (*cancelEmpty)());
// The frame around every page: false when the scene could not begin (nothing is drawn).
bool BeginResultPage(bool presentWhenRefused);
void EndResultPage();
// The bar under the chosen place or slot: "result"'s bar added at half alpha.
void DrawResultBar(const RECT& place);
// The six places of a name with the bar on the next one, and the 40-cell grid.
void DrawNameEntryCells(const uint8_t name[7]);
// sin of 6 x `steps` degrees: the pulse of the chosen cell, one period every 60 frames.
float ResultPulse(int32_t steps);
