#include "engine/scene/scene.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornScene::Initialize() { vorn_trace::Hit("VornScene::Initialize"); }
void VornScene::Finalize() { vorn_trace::Hit("VornScene::Finalize"); }
void VornScene::OnLostDeviceAll() { vorn_trace::Hit("VornScene::OnLostDeviceAll"); }
void VornScene::OnResetDeviceAll() { vorn_trace::Hit("VornScene::OnResetDeviceAll"); }
