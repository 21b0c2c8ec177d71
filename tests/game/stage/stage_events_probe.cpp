/*
 * Names what stage play has loaded or started by comparing the global state with known candidates:
 * the dialogue block byte for byte with each block of the file that ReadConversations must have
 * read first, and the cut-in with a fresh start of each number from 1 to 13.
 */
#include "stage_events_probe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/pools/cutins.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/cutin_passes.h"
#include "game/stage/dialogue.h"

bool StageEventsProbe::ReadConversations() { return ReadDialogueFile("stg2.dat", *file_) == 1; }

int StageEventsProbe::LoadedBlock() const {
  for (int b = 0; b < kDialogueBlocks; ++b)
    if (std::memcmp(&DialogueBlock, &file_->blocks[b], sizeof DialogueBlock) == 0) return b;
  return kNoneRunning;
}

int StageEventsProbe::RunningCutIn() {
  if (!CutIn.active) return kNoneRunning;
  const CutInStateData state = CutIn;
  const std::vector<CutInPart> parts(CutInParts, CutInParts + kCutInPartCount);
  const int8_t phase = StagePhase;
  // Inactive parts count as equal whatever they still hold. The timer must match too, so a cut-in
  // is recognised only while it stands as StartCutIn leaves it.
  const auto same = [&] {
    if (CutIn.timer != state.timer) return false;
    for (int i = 0; i < kCutInPartCount; ++i) {
      const CutInPart &a = CutInParts[i], &b = parts[i];
      if (a.active != b.active) return false;
      if (a.active &&
          (a.cell != b.cell || a.timer != b.timer || a.life != b.life || a.x != b.x || a.y != b.y))
        return false;
    }
    return true;
  };
  int found = -2;
  for (int n = 1; n <= 13 && found == -2; ++n) {
    CutIn = CutInStateData{};
    for (CutInPart& p : CutInParts) p = CutInPart{};
    StartCutIn(n);
    if (CutIn.active && same()) found = n;
  }
  CutIn = state;
  std::copy(parts.begin(), parts.end(), CutInParts);
  StagePhase = phase;
  return found;
}
