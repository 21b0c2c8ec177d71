// What one frame of the main loop left behind, as the screen and program fixtures note it.
#pragma once

#include <cstdint>
#include <vector>

struct ScreenFrameNote {
  uint32_t screenState = 0;
  uint8_t screenInitPending = 0;
  uint8_t fadeMode = 0;
  float fadeAlpha = 0;
  uint32_t bgmRequested = 0;
  unsigned presents = 0;     // Present calls in this frame
  std::vector<int> effects;  // effect ids started in this frame, in the order of their plays
};

// The note of the frame that has just run; `presentsBefore` is PresentCount() at its start.
// Takes the DirectSound plays logged since the last call.
ScreenFrameNote NoteFrame(unsigned presentsBefore);
