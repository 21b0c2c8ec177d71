// Test controls: how tests drive the platform (virtual clock, captured message boxes, injected
// failures, fed input, read-back of presented frames and mixed audio). Production code never
// calls these. Each area declares its own controls in platform/testing/<area>.h.
#pragma once
#include "platform/testing/base.h"
#include "platform/testing/kernel.h"
#include "platform/testing/window.h"
#include "platform/testing/d3d8.h"
#include "platform/testing/audio.h"
#include "platform/testing/dmusic.h"
#include "platform/testing/input.h"
#include "platform/testing/system.h"
#include "platform/testing/gdi.h"
#include "platform/testing/imm32.h"
#include "platform/testing/dplay8.h"
#include "platform/testing/media.h"
#include "platform/testing/winmm.h"
#include "platform/testing/dxfile.h"
