// The dialogue scenes of the story game: their state, starting one, and their per-frame pass
// (which stands in for the player pass).
#pragma once

#include <cstdint>

struct DialogueStateData {
  uint8_t active;
  uint8_t rendered;      // 1 once the current line's text is in the text texture
  int16_t line;          // 0-49
  int32_t leftOffset;    // portrait slide: -150 hidden .. 0 in place
  int32_t rightOffset;
  int16_t leftAlpha;     // 0-255
  int16_t rightAlpha;
};
extern DialogueStateData DialogueState;

void LoadDialogue(int32_t block);
void UpdateDialogue();
