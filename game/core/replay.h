// Replays: every stage played is recorded as its start values, its random seed and one input
// word per frame of stage play; playing a stage back feeds those words into ButtonState instead
// of the live keys, and the rest of the game cannot tell the difference. The records, their
// input words and the slot files are in game/data/replay_record.h.
#pragma once

#include <cstdint>

#include "game/data/replay_record.h"

// The block of the stage being played; copied into ReplayData when the stage ends.
extern ReplayStageBlock LiveReplayBlock;
// Input frames of the current stage so far (0 at stage start).
extern uint32_t ReplayFrame;

// One recorded frame: refreshes ButtonState with the RunState control layout (B for 0, A for
// 1) and stores the packed words at ReplayFrame of the live block.
void SampleInput();
// One played-back frame: ButtonState from word ReplayFrame of the current RunState stage's
// block of ReplayData. Past the block's last word (or outside stages 1-6) every button reads
// up.
void PlayBackInput();

// Stage start, after the live block's start fields: records what the stage's play depends on
// besides the keys (hit detection, continues used); in playback, takes them from the stored
// block where it has them, for this stage only.
void BeginReplayStage();
// Stage end: the configured hit detection is back after a played-back stage.
void EndReplayStage();

// A frame with the continue panel open. Recording: stores a panel word with the panel's
// `choice`. Playback: consumes the stored panel word; true when it is the last one, i.e. the
// recorded panel closed on this frame (ReplayPanelChoice then holds its choice).
void SampleContinueFrame(uint8_t choice);
bool PlayBackContinueFrame();
extern uint8_t ReplayPanelChoice;

// In playback: whether the recorded run took the continue panel at this frame (the next stored
// word is a panel word).
bool ReplayOpensContinuePanel();
