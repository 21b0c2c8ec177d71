// A screen that is not built yet keeps the driver contract: it loads on its first frame (noted
// as "<driver>.load"), draws nothing, ends its frame with the music update, and once told to
// leave runs its release step ("<driver>.release"), which names the next screen.
#pragma once

#include <cstdint>

void RunPlaceholderScreen(const char* driver, uint32_t nextState);

// Makes the screen that runs next leave at the end of that frame (what its own input or its
// fade would do).
void RequestScreenLeave();
