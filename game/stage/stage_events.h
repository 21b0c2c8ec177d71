// The stage event sequencers: the outline of every stage and its boss fights, one per game mode
// (A the story game, B practice). They run every frame, also while paused.
#pragma once

void RunStageEventsA();
void RunStageEventsB();
