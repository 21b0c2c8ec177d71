// The multimedia subset the engine and the game call: timers, RIFF files, MCI command strings
// and the audio mixer.
#pragma once
#include "platform/win32_time.h"
#include "platform/winmm_mci.h"
#include "platform/winmm_mixer.h"
#include "platform/winmm_mmio.h"
