#include "engine/sprite/primitive.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornPrimitive::Initialize() { vorn_trace::Hit("VornPrimitive::Initialize"); }
void VornPrimitive::Finalize() { vorn_trace::Hit("VornPrimitive::Finalize"); }
void VornPrimitive::OnLostDeviceAll() { vorn_trace::Hit("VornPrimitive::OnLostDeviceAll"); }
void VornPrimitive::OnResetDeviceAll() { vorn_trace::Hit("VornPrimitive::OnResetDeviceAll"); }
