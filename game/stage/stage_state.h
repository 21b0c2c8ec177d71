// The stage's own switches: the end request, the banner wait and the three panels.
#pragma once

#include <cstdint>

// 1: the stage finishes at the end of this frame.
extern uint8_t StageEndRequest;

// The start and boss-warning wait (151 frames); no pass draws it.
struct StageBannerState {
  uint8_t active;
  uint8_t kind;  // the stage number at the start, 1 at the warning
  int16_t timer;
};
extern StageBannerState StageBanner;

enum : uint8_t { kPanelClosed = 0, kPanelOpen = 1, kPanelClosing = 2 };

// The pause panel (choice 0 quit, 1 resume) and the continue panel (choice 0 continue,
// 1 give up). Each keeps the phase it interrupted.
struct PanelState {
  uint8_t state;
  int16_t alpha;  // 0-255
  uint8_t choice;
  int8_t savedPhase;
};
extern PanelState PausePanel;
extern PanelState ContinuePanel;
// In playback: 1 on the frame on which the recorded continue panel closed.
extern uint8_t ReplayPanelCloses;

// The result panel after the boss: one alpha per line, each capped at 255.
struct StageResultPanelState {
  uint8_t shown;
  int32_t alpha[4];
};
extern StageResultPanelState StageResultPanel;
