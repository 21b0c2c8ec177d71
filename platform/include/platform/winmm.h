// The multimedia-timer and RIFF-file subset the engine and the game call.
#pragma once
#include "platform/win32_time.h"
#include "platform/winmm_mmio.h"
