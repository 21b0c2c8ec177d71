#include "engine/audio/network.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornNetwork::Initialize() { VornTrace::Hit("VornNetwork::Initialize"); }
void VornNetwork::Finalize() { VornTrace::Hit("VornNetwork::Finalize"); }
