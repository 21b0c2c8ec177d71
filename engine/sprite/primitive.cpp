#include "engine/sprite/primitive.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornPrimitive::Initialize() { VornTrace::Hit("VornPrimitive::Initialize"); }
void VornPrimitive::Finalize() { VornTrace::Hit("VornPrimitive::Finalize"); }
void VornPrimitive::OnLostDeviceAll() { VornTrace::Hit("VornPrimitive::OnLostDeviceAll"); }
void VornPrimitive::OnResetDeviceAll() { VornTrace::Hit("VornPrimitive::OnResetDeviceAll"); }
