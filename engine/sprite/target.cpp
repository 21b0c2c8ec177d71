#include "engine/sprite/target.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornTarget::Initialize() { vorn_trace::Hit("VornTarget::Initialize"); }
void VornTarget::Finalize() { vorn_trace::Hit("VornTarget::Finalize"); }
