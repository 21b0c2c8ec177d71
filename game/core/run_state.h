// The run-wide state every layer of the game shares: the screen-state machine's two words, the
// record of the current run, the main window and the program's folder.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

// The screen whose driver runs this frame (3 logo ... 15 opening movie; any other value runs no
// driver), and the flag that makes the next driver frame load its screen first. Whoever
// changes ScreenState sets ScreenInitPending to 1 in the same step.
extern uint32_t ScreenState;
extern uint8_t ScreenInitPending;

enum : uint32_t {
  kScreenLogo = 3,
  kScreenFormSelect = 4,
  kScreenStartSettings = 5,
  kScreenTitle = 6,
  kScreenRankingView = 7,
  kScreenReplaySelect = 8,
  kScreenUnlockShop = 9,
  kScreenGame = 10,
  kScreenResult = 11,
  kScreenEndingA = 12,
  kScreenEndingB = 13,
  kScreenBadEnding = 14,
  kScreenOpeningMovie = 15,
};

// The run of one game: filled by the front end, read and updated by stage play.
struct RunStateData {
  uint8_t controlType;     // in-game control layout 0 or 1
  uint8_t hitDetection;    // 1: enemies and their bullets can hit the player
  uint8_t formation[3];    // the three formation parts of this run
  uint8_t difficulty;      // 0-3
  uint8_t stageChain;      // 0 chosen stage only, 1 go on after a clear, 2 replay playback
  uint8_t gameMode;        // 0 story game, 1 stage practice
  uint8_t soundOn;         // music and sound effects play
  uint8_t altBackgrounds;  // stage backgrounds use their alternative pictures
  int8_t stage;            // 1-6; 100 = quit from the pause panel
  uint8_t lives;
  uint8_t credits;
  uint8_t options;
  uint32_t score;
  uint32_t maxChain;
  uint32_t points;
  int8_t extendCount;  // the next extra life comes at extendCount * 500000 points
  uint8_t rankingHighlight;
  uint8_t endingChoice;  // 1 bad ending, 2 ending B, 3 ending A
  uint8_t continuesUsed;
  uint32_t lastStageMaxChain;  // best chain of the stage played last
};
extern RunStateData RunState;

// Kept by GameMain at start: the main window (the sound device's owner) and the program's
// folder (the base of the sound files' paths).
extern HWND GameWindowHandle;
extern char GameDirectory[256];
