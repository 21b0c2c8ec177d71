#include "engine/scene/model.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornModel::Initialize() { vorn_trace::Hit("VornModel::Initialize"); }
void VornModel::Finalize() { vorn_trace::Hit("VornModel::Finalize"); }
void VornModel::OnLostDeviceAll() { vorn_trace::Hit("VornModel::OnLostDeviceAll"); }
void VornModel::OnResetDeviceAll() { vorn_trace::Hit("VornModel::OnResetDeviceAll"); }
