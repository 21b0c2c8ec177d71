#include "engine/audio/music.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornMusic::Initialize() { VornTrace::Hit("VornMusic::Initialize"); }
void VornMusic::Finalize() { VornTrace::Hit("VornMusic::Finalize"); }
