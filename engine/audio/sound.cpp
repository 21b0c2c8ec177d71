#include "engine/audio/sound.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornSound::Initialize() { VornTrace::Hit("VornSound::Initialize"); }
void VornSound::Finalize() { VornTrace::Hit("VornSound::Finalize"); }
