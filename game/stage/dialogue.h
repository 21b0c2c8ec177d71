// The dialogue scenes of the story game: their state, starting one, and their per-frame pass
// (which stands in for the player pass).
#pragma once

#include <cstdint>

#include "game/data/dialogue_data.h"

struct DialogueStateData {
  uint8_t active;
  uint8_t rendered;    // 1 once the current line's text is in the text texture
  int16_t line;        // 0-49
  int32_t leftOffset;  // portrait slide: -150 hidden .. 0 in place
  int32_t rightOffset;
  int16_t leftAlpha;  // 0-255
  int16_t rightAlpha;
};
extern DialogueStateData DialogueState;
// The block of the scene being played.
extern DialogueData DialogueBlock;

// Starts block `block` of "stg2.dat", read anew on every call. Without a readable file or for
// a block outside 0-29 the scene ends at once (active 0); a missing or damaged file is named
// once on stderr (ReportDataFileOnce).
void LoadDialogue(int32_t block);
void UpdateDialogue();
