#include "engine/scene/model.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/scene/camera.h"

namespace {

VornObjectList modelList;
VornModel::State state;

}  // namespace

VornObjectList& VornModel::List() { return modelList; }
VornModel::State& VornModel::Module() { return state; }

uint32_t VornModel::Initialize() {
  std::memset(&state, 0, sizeof state);
  modelList.Init();
  state.mirrorMatrix = new (std::nothrow) VornMatrix();
  if (state.mirrorMatrix) state.mirrorMatrix->Identity();
  return 1;
}

void VornModel::Finalize() {
  VornApp::Log("\n============================================== Destroy Model\n");
  modelList.ReleaseAll();
  if (state.shadowCamera) state.shadowCamera->Release();
  state.shadowCamera = nullptr;
  delete state.mirrorMatrix;
  state.mirrorMatrix = nullptr;
}

void VornModel::OnLostDeviceAll() {
  for (VornObject* o = modelList.GetTop(); o; o = o->GetNext())
    static_cast<VornModel*>(o)->OnLostDevice();
}

void VornModel::OnResetDeviceAll() {
  for (VornObject* o = modelList.GetTop(); o; o = o->GetNext())
    static_cast<VornModel*>(o)->OnResetDevice();
}
