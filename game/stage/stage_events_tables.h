// The boss fights of each stage, as rows the sequencers run after the stage's outline steps.
#pragma once

#include "game/stage/stage_event_steps.h"

// The rows of stages 1-4 for `stage`; any other stage has none here.
void RunBossRows(int stage, EventVariant variant);
void RunStage5Rows(EventVariant variant);
// Stage 5's phase-5 step, which waits for record 79 in place of the end of the timeline.
void RunStage5TimelineWait();
// The rows of stage 6: its three fights and the choice of ending.
void RunStage6Rows(EventVariant variant);

// Shared by the stage rows: the tests and hand-overs around the conversations of a fight.
bool WarningEnded();
bool InBossPhase();
bool DialogueEndedIn(int8_t phase);
// The opening conversation (block `block`) and the music of the fight: the story game waits in
// phase 21 for the conversation; practice runs `afterwards` at once.
void BeginOpening(EventVariant variant, int32_t block, uint32_t track, void (*afterwards)());
// The conversation in the middle of a fight: the story game waits in phase 23; practice runs
// `afterwards` at once.
void BeginMiddle(EventVariant variant, int32_t block, void (*afterwards)());
// After the defeat: the closing conversation (phase 22) in the story game, the result at once
// in practice.
void EndFight(EventVariant variant, int32_t block);
