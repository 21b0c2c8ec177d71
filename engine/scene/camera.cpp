#include "engine/scene/camera.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornCamera::Initialize() { VornTrace::Hit("VornCamera::Initialize"); }
void VornCamera::Finalize() { VornTrace::Hit("VornCamera::Finalize"); }
