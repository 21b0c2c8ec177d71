#include "engine/scene/model.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh.h"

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

VornModel::~VornModel() { meshes.ReleaseAll(); }

namespace {

template <void (VornMesh::*Step)()>
void EveryMesh() {
  for (VornObject* o = modelList.GetTop(); o; o = o->GetNext())
    for (VornObject* m = static_cast<VornModel*>(o)->meshes.GetTop(); m; m = m->GetNext())
      (static_cast<VornMesh*>(m)->*Step)();
}

}  // namespace

void VornModel::OnLostDeviceAll() { EveryMesh<&VornMesh::OnLostDevice>(); }

void VornModel::OnResetDeviceAll() { EveryMesh<&VornMesh::OnResetDevice>(); }
