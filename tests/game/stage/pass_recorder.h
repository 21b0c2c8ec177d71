// Recorders in place of the stage frame's passes: each call is noted by the pass's name.
#pragma once

#include <string>
#include <vector>

#include "game/stage/stage_passes.h"

// The names of the calls since the last ClearPassLog, in order.
std::vector<std::string>& PassLog();

// The stage's pass table with every pass replaced by its recorder.
StagePassTable RecordingPasses();
