#include "engine/scene/scene.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornScene::Initialize() { VornTrace::Hit("VornScene::Initialize"); }
void VornScene::Finalize() { VornTrace::Hit("VornScene::Finalize"); }
void VornScene::OnLostDeviceAll() { VornTrace::Hit("VornScene::OnLostDeviceAll"); }
void VornScene::OnResetDeviceAll() { VornTrace::Hit("VornScene::OnResetDeviceAll"); }
