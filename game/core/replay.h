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
