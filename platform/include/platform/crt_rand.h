// The C runtime's random generator as the original platform defines it, on which replays and
// stage patterns depend: RAND_MAX 32767, state = state * 214013 + 2531011, result =
// (state >> 16) & 0x7FFF, srand(s) sets the state (initially 1). The platform library defines
// rand() and srand() itself; every program links the platform whole, so these definitions
// replace the C library's in the whole program.
//
// One process-wide state (the original keeps one per thread): the engine and the game call
// rand() only from the main thread.
#pragma once

#include <cstdlib>

#undef RAND_MAX
#define RAND_MAX 32767
