#include "engine/media/media.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornMedia::Initialize() { VornTrace::Hit("VornMedia::Initialize"); }
void VornMedia::Finalize() { VornTrace::Hit("VornMedia::Finalize"); }
