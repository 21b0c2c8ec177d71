#include "engine/sprite/target.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornTarget::Initialize() { VornTrace::Hit("VornTarget::Initialize"); }
void VornTarget::Finalize() { VornTrace::Hit("VornTarget::Finalize"); }
