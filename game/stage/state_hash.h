// A digest of the state stage play carries from one frame to the next: every pool and table of
// game/pools/pools.h (of a pool, its live records), the ship, the boss gauge in a fight, the
// cut-in while one runs, the clocks and the phase, the template table the timeline counts down
// in, and the generator. What a stage reads only, and not what an earlier stage left unread, so
// that two runs of a stage are in step exactly when their digests agree frame by frame, however
// the stage was entered.
#pragma once

#include <cstdint>

uint64_t StageStateHash();
