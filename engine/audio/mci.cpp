#include "engine/audio/mci.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornMCI::Initialize() { VornTrace::Hit("VornMCI::Initialize"); }
void VornMCI::Finalize() { VornTrace::Hit("VornMCI::Finalize"); }
void VornMCI::OnNotify() { VornTrace::Hit("VornMCI::OnNotify"); }
