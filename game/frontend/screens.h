// The front end's screen drivers: one frame each, called by the main loop while ScreenState
// holds their number.
#pragma once

void UpdateLogo();           // 3
void UpdateFormSelect();     // 4
void UpdateStartSettings();  // 5
void UpdateTitle();          // 6
void UpdateRankingView();    // 7
void UpdateReplaySelect();   // 8
void UpdateUnlockShop();     // 9
void UpdateResult();         // 11
void UpdateEndingA();        // 12
void UpdateEndingB();        // 13
void UpdateBadEnding();      // 14
void UpdateOpeningMovie();   // 15
