/*
 * Holds the module-wide model list and the state that mesh drawing reads, such as the mirror
 * matrix and shadow camera. Initialize clears that state before use, and Finalize releases the
 * list before the camera and matrix. Device loss and reset walk the list and, within each model,
 * its meshes. A model stripped by ReleaseRenderData can then be attached to another, which holds a
 * reference to it.
 */
#include "engine/scene/model.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/scene/camera.h"
#include "engine/scene/frame.h"
#include "engine/scene/mesh.h"
#include "platform/win32.h"

namespace {

VornObjectList modelList;
VornModel::State state;

}  // namespace

VornObjectList& VornModel::List() { return modelList; }
VornModel::State& VornModel::Module() { return state; }

uint32_t VornModel::Initialize() {
  std::memset(&state, 0, sizeof state);
  modelList.Init();
  // A failed allocation leaves null and still returns 1; BuildMatrixSet tests the pointer and then
  // draws unmirrored.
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

VornModel::VornModel() { world.Identity(); }

VornModel::~VornModel() {
  frames.ReleaseAll();
  meshes.ReleaseAll();
  animations.ReleaseAll();
  quadNodes.ReleaseAll();
  if (attached) attached->Release();
  attached = nullptr;
  if (drawnTable) VirtualFree(drawnTable, 0, MEM_RELEASE);
  drawnTable = nullptr;
  VornApp::Log("● ReleaseModel / ID [0x%08X]\n",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
}

int32_t VornModel::GetMeshCount() { return static_cast<int32_t>(meshes.GetCount()); }

namespace {

// Zero-based position of the first exact, case-sensitive match, or -1 for none or a null name: "b"
// in a, b, b gives 1.
template <class T>
int32_t FindNamed(const VornObjectList& list, const char* name) {
  if (!name) return -1;
  int32_t index = 0;
  for (VornObject* o = list.GetTop(); o; o = o->GetNext(), ++index)
    if (std::strcmp(static_cast<T*>(o)->name, name) == 0) return index;
  return -1;
}

}  // namespace

int32_t VornModel::FindFrame(const char* name) { return FindNamed<VornFrame>(frames, name); }
int32_t VornModel::FindMesh(const char* name) { return FindNamed<VornMesh>(meshes, name); }

int32_t VornModel::ReleaseRenderData() {
  if (renderDataReleased) return 0;
  for (VornObject* o = meshes.GetTop(); o; o = o->GetNext()) {
    auto* mesh = static_cast<VornMesh*>(o);
    mesh->materials.ReleaseAll();
    mesh->OnLostDevice();
    // BeginRendering tests this first, so the mesh stays undrawn even after a device reset
    // rebuilds its buffers.
    mesh->visible = 0;
  }
  renderDataReleased = 1;
  return 1;
}

int32_t VornModel::AttachModel(VornModel* other) {
  // A refusal leaves the current attachment in place.
  if (!other || other == this || other->renderDataReleased == 0) return 0;
  other->AddRef();  // before the old one goes: re-attaching keeps the model alive
  if (attached) attached->Release();
  attached = other;
  return 1;
}

namespace {

// Calling through the member pointer still dispatches virtually, so a derived mesh runs its own
// override.
template <void (VornMesh::*Step)()>
void EveryMesh() {
  for (VornObject* o = modelList.GetTop(); o; o = o->GetNext())
    for (VornObject* m = static_cast<VornModel*>(o)->meshes.GetTop(); m; m = m->GetNext())
      (static_cast<VornMesh*>(m)->*Step)();
}

}  // namespace

void VornModel::OnLostDeviceAll() { EveryMesh<&VornMesh::OnLostDevice>(); }

void VornModel::OnResetDeviceAll() { EveryMesh<&VornMesh::OnResetDevice>(); }
