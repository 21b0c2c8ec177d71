#include "engine/graphics/surface.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornSurface::Initialize() { VornTrace::Hit("VornSurface::Initialize"); }
void VornSurface::Finalize() { VornTrace::Hit("VornSurface::Finalize"); }
