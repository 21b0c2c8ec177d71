#include "engine/scene/primitive3d.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornPrimitive3D::Initialize() { VornTrace::Hit("VornPrimitive3D::Initialize"); }
void VornPrimitive3D::Finalize() { VornTrace::Hit("VornPrimitive3D::Finalize"); }
void VornPrimitive3D::OnLostDeviceAll() { VornTrace::Hit("VornPrimitive3D::OnLostDeviceAll"); }
void VornPrimitive3D::OnResetDeviceAll() { VornTrace::Hit("VornPrimitive3D::OnResetDeviceAll"); }
