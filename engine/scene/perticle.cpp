#include "engine/scene/perticle.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornPerticle::Initialize() { VornTrace::Hit("VornPerticle::Initialize"); }
void VornPerticle::Finalize() { VornTrace::Hit("VornPerticle::Finalize"); }
void VornPerticle::OnLostDeviceAll() { VornTrace::Hit("VornPerticle::OnLostDeviceAll"); }
void VornPerticle::OnResetDeviceAll() { VornTrace::Hit("VornPerticle::OnResetDeviceAll"); }
