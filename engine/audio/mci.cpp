#include "engine/audio/mci.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornMCI::Initialize() { vorn_trace::Hit("VornMCI::Initialize"); }
void VornMCI::Finalize() { vorn_trace::Hit("VornMCI::Finalize"); }
void VornMCI::OnNotify() { vorn_trace::Hit("VornMCI::OnNotify"); }
