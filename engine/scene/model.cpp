#include "engine/scene/model.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornModel::Initialize() { VornTrace::Hit("VornModel::Initialize"); }
void VornModel::Finalize() { VornTrace::Hit("VornModel::Finalize"); }
void VornModel::OnLostDeviceAll() { VornTrace::Hit("VornModel::OnLostDeviceAll"); }
void VornModel::OnResetDeviceAll() { VornTrace::Hit("VornModel::OnResetDeviceAll"); }
