#include "engine/scene/camera.h"

#include "engine/core/app_trace.h"
#include "engine/core/matrix.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornCamera::Initialize() { VornTrace::Hit("VornCamera::Initialize"); }
void VornCamera::Finalize() { VornTrace::Hit("VornCamera::Finalize"); }
void VornCamera::OnResetDeviceAll() { VornTrace::Hit("VornCamera::OnResetDeviceAll"); }

// No camera has been applied: the view and the projection are the identity.
void VornCamera::GetViewProjection(VornMatrix* out) {
  VornTrace::Hit("VornCamera::GetViewProjection");
  if (out) out->Identity();
}
