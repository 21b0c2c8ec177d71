// What the boss-fight tests read back from stage play: which conversation block was loaded and
// which cut-in runs.
#pragma once

#include <memory>

#include "game/data/dialogue_data.h"

constexpr int kNoneRunning = -1;

class StageEventsProbe {
 public:
  // Reads the demo conversations ("stg2.dat" in the current folder): false when it cannot.
  bool ReadConversations();
  // The block the conversation holds, or kNoneRunning when it matches none of the file's.
  int LoadedBlock() const;
  // The cut-in that runs (1-13), found by starting each in turn over a copy of the state and
  // comparing the parts it shows; kNoneRunning when none runs, -2 when none matches.
  static int RunningCutIn();

 private:
  std::unique_ptr<DialogueFile> file_ = std::make_unique<DialogueFile>();
};
