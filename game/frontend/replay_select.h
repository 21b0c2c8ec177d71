// Replay select (ScreenState 8): the 30 replay slots in six pages of five rows; decide on a
// saved replay opens its stage list, decide on a recorded stage loads the replay and plays that
// stage back (ScreenState 10). After a playback the screen opens again on the same replay's
// stage list. Cancel on the slot list leads back to the title menu.
#pragma once

#include <cstdint>

#include "game/frontend/screen_kit.h"

class VornSurface;
class VornTexture;

// Menu levels besides kMenuLeavingByCancel (to the title) and kMenuLeaving (to the playback).
enum : int8_t { kReplaySlotList = 0, kReplayStageList = 1 };
// Where the release goes.
enum : uint8_t { kReplayToTitle = 10, kReplayToPlayback = 11 };
constexpr int8_t kReplayPages = 6;
constexpr int8_t kReplayRowsPerPage = 5;
constexpr int8_t kReplayStages = 6;

extern int8_t ReplayMenuLevel;
extern int8_t ReplayPage;         // 0-5
extern int8_t ReplayRow;          // 0-4
extern int8_t ReplayStageCursor;  // 0-5: stage 1-6
extern int8_t ReplayChosenSlot;   // 0-29; kept from one visit to the next
extern uint8_t ReplayChoice;      // 0 on a fresh entry, then kReplayToTitle or kReplayToPlayback
extern int32_t ReplayRowAlpha[kFadeRowCount];
extern int16_t ReplayIntroTimer;
extern float ReplaySpinAngle;

extern VornSurface* ReplayBackground;     // "bgp_ra"
extern VornTexture* ReplayMenuPicture;    // "title_menu"
extern VornTexture* ReplayNamePicture;    // "name"
extern VornTexture* ReplayItemPicture;    // "item"
extern VornTexture* ReplayResultPicture;  // "result"
extern VornTexture* ReplayFormPicture;    // "form"
extern VornTexture* ReplayStagePicture;   // "msg"
extern VornTexture* ReplayEmblemPicture;  // "mozi_replay"

void InitReplaySelect();
void DrawReplayList();
void DrawReplayStages();
void ReleaseReplaySelect();
// UpdateReplaySelect, the driver, is declared with the others in screens.h.
