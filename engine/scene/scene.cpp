// The scene module: its list, its vertex shader, the device hooks, and the scene, layer and
// texture holder objects.
#include "engine/scene/scene.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "platform/d3dx8.h"
#include "platform/win32.h"

namespace {

VornObjectList sceneList;
// One shader serves all scenes; the handle stays kNoShader unless Initialize manages to create it.
uint32_t shaderHandle = VornScene::kNoShader;

// Transforms the position by c0-c3, modulates the vertex colour by c4, passes the texture
// coordinates on.
constexpr char kShaderSource[] =
    "vs.1.1\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "; 座標変換\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "m4x4\toPos,\t\tv0,\t\t\tc[0]\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "; 頂点カラー\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "mul\toD0,\t\tv1,\t\t\tc[4]\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "; テクスチャ\t\t\t\t\t\t\t\t\t\t\t\n"
    ";------------------------------------------------------\n"
    "mov\toT0,\t\tv2\t\t\t\t\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";

// Stream 0: position (v0), diffuse (v1), texture coordinates (v2); 24 bytes a vertex.
constexpr DWORD kDeclaration[] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3),
    D3DVSD_REG(1, D3DVSDT_D3DCOLOR),
    D3DVSD_REG(2, D3DVSDT_FLOAT2),
    D3DVSD_END(),
};

uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

// The cast is unchecked, so T must be the type the list was filled with.
template <typename T>
T* At(VornObject* o) {
  return static_cast<T*>(o);
}

}  // namespace

VornObjectList& VornScene::List() { return sceneList; }
uint32_t VornScene::GetShaderHandle() { return shaderHandle; }
const char* VornScene::GetShaderSource() { return kShaderSource; }

uint32_t VornScene::Initialize() {
  VornApp::Log("\n============================================== Initialize Scene\n");
  sceneList.Init();
  ID3DXBuffer* code = nullptr;
  // The length leaves out the terminating null. If the source does not assemble, the module still
  // starts and reports 1, with no shader handle.
  if (FAILED(
          D3DXAssembleShader(kShaderSource, sizeof kShaderSource - 1, 0, nullptr, &code, nullptr)))
    return 1;
  // A caps value of 1 selects software vertex processing here and system-memory buffers in
  // RestoreBuffers; the two choices have to agree.
  const DWORD usage = VornGraphics::GetCapsValue() == 1 ? D3DUSAGE_SOFTWAREPROCESSING : 0;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  DWORD handle = kNoShader;
  if (device &&
      SUCCEEDED(device->CreateVertexShader(
          kDeclaration, static_cast<const DWORD*>(code->GetBufferPointer()), &handle, usage)))
    shaderHandle = handle;
  // The assembled code is needed only for the creation call, so it is released whether or not that
  // succeeded.
  code->Release();
  return 1;
}

void VornScene::Finalize() {
  VornApp::Log("\n============================================== Destroy Scene\n");
  if (shaderHandle != kNoShader) {
    if (IDirect3DDevice8* device = VornGraphics::GetDevice())
      device->DeleteVertexShader(shaderHandle);
    // A later start must not draw with, or delete again, a handle the device has let go.
    shaderHandle = kNoShader;
  }
  sceneList.ReleaseAll();
}

// Direct3D 8 refuses a reset while default-pool buffers are still alive, which is why they are
// released and not just marked as stale.
void VornScene::OnLostDeviceAll() {
  for (VornObject* o = sceneList.GetTop(); o; o = o->GetNext())
    At<VornScene>(o)->ReleaseLayerBuffers();
}

void VornScene::OnResetDeviceAll() {
  for (VornObject* o = sceneList.GetTop(); o; o = o->GetNext())
    At<VornScene>(o)->RestoreLayerBuffers();
}

VornScene::VornScene() {
  projection.Identity();
  view.Identity();
  VornApp::Log("○ LoadScene ID [0x%08X] / ", Id(this));
}

// The camera item is held apart from the items list and needs its own delete. Layers go before
// textures because their surfaces point at textures they do not own.
VornScene::~VornScene() {
  delete cameraItem;
  cameraItem = nullptr;
  items.ReleaseAll();
  layers.ReleaseAll();
  textures.ReleaseAll();
  VornApp::Log("● ReleaseScene ID [0x%08X]\n", Id(this));
}

// D3DX reads fovB as the vertical angle in radians and aspect as width over height, for a
// left-handed view space. SetNearFar calls this again because both distances are part of the
// matrix.
void VornScene::BuildProjection() {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, fovB, aspect, nearZ, farZ);
  projection.FromD3DMatrix(m);
}

void VornScene::SetNearFar(float zNear, float zFar) {
  nearZ = zNear;
  farZ = zFar;
  BuildProjection();
}

// Alpha comes first in the call but last in the array, the order the shader constant needs: (0.5,
// 1, 0, 0) is stored as {1, 0, 0, 0.5}.
void VornScene::SetColor(float alpha, float red, float green, float blue) {
  colour[0] = red, colour[1] = green, colour[2] = blue, colour[3] = alpha;
}

VornSceneItem* VornScene::GetItem(int32_t parentKind, int32_t parentNumber) {
  if (parentKind == VornSceneItem::kParentCamera) return cameraItem;
  // Tested before the cast, which would turn -1 into 4294967295. The camera kind above ignores the
  // number.
  if (parentNumber < 0) return nullptr;
  return At<VornSceneItem>(items.GetData(static_cast<uint32_t>(parentNumber)));
}

// The holder keeps the reference, so callers must not release what they get. A null result is
// remembered under its name as well: later requests for it return null without another load.
VornTexture* VornScene::GetTexture(const char* entry) {
  for (VornObject* o = textures.GetTop(); o; o = o->GetNext())
    if (std::strcmp(At<VornSceneTexture>(o)->name, entry) == 0)
      return At<VornSceneTexture>(o)->texture;
  auto* holder = new (std::nothrow) VornSceneTexture();
  if (!holder) return nullptr;
  textures.InsertEnd(holder);
  VornApp::Log("          -> ");
  holder->texture = CreateTexture(textureArchive, entry, 0, nullptr);
  // Copies at most 63 characters; the name starts zeroed, so its last byte stays the terminator.
  std::strncpy(holder->name, entry, sizeof holder->name - 1);
  return holder->texture;
}

// The comparison is case-sensitive, and the first layer with the name wins.
VornSceneLayer* VornScene::FindLayer(const char* modelName) {
  for (VornObject* o = layers.GetTop(); o; o = o->GetNext())
    if (std::strcmp(At<VornSceneLayer>(o)->modelName, modelName) == 0) return At<VornSceneLayer>(o);
  return nullptr;
}

void VornScene::ReleaseLayerBuffers() {
  for (VornObject* o = layers.GetTop(); o; o = o->GetNext())
    At<VornSceneLayer>(o)->ReleaseBuffers();
}

void VornScene::RestoreLayerBuffers() {
  for (VornObject* o = layers.GetTop(); o; o = o->GetNext())
    At<VornSceneLayer>(o)->RestoreBuffers();
}

// Works in two passes: cycles can be looked for only once all parent links are set, since a walk
// up may pass through any item.
void VornScene::LinkParents() {
  if (cameraItem) cameraItem->parent = GetItem(cameraItem->parentKind, cameraItem->parentNumber);
  for (VornObject* o = items.GetTop(); o; o = o->GetNext()) {
    auto* item = At<VornSceneItem>(o);
    item->parent = GetItem(item->parentKind, item->parentNumber);
  }
  // An item that meets itself on the way up is on a cycle: cutting its own link ends it.
  auto breakCycle = [this](VornSceneItem* item) {
    const VornSceneItem* p = item->parent;
    // For A under B and B under A, the walk from A meets B, then A, and cuts A's link; B keeps A
    // as its parent. The step limit ends the walk for an item that hangs below a cycle without
    // being on it.
    for (int32_t step = 0; p && step < ChainLimit(); ++step, p = p->parent)
      if (p == item) {
        item->parent = nullptr;
        return;
      }
  };
  if (cameraItem) breakCycle(cameraItem);
  for (VornObject* o = items.GetTop(); o; o = o->GetNext()) breakCycle(At<VornSceneItem>(o));
}

// Texture holders and layers.

VornSceneTexture::~VornSceneTexture() {
  if (texture) texture->Release();
  texture = nullptr;
}

VornSceneLayer::~VornSceneLayer() {
  surfaces.ReleaseAll();
  ReleaseBuffers();
  // MEM_RELEASE requires size 0 and the base address VirtualAlloc returned, so neither copy
  // pointer may be moved.
  if (vertexCopy) VirtualFree(vertexCopy, 0, MEM_RELEASE);
  if (indexCopy) VirtualFree(indexCopy, 0, MEM_RELEASE);
  vertexCopy = indexCopy = nullptr;
}

// Clearing the pointers lets this run again without a second Release, as when a layer is destroyed
// after a device loss.
void VornSceneLayer::ReleaseBuffers() {
  if (vertexBuffer) vertexBuffer->Release();
  if (indexBuffer) indexBuffer->Release();
  vertexBuffer = nullptr;
  indexBuffer = nullptr;
}

void VornSceneLayer::RestoreBuffers() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  const D3DPOOL pool = VornGraphics::GetCapsValue() == 1 ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
  // Dropping the old buffers first avoids leaking them on a repeated call, and leaves both
  // pointers null if the next line returns.
  ReleaseBuffers();
  // The counts are signed; a negative one would become a huge size in the casts below.
  if (!device || vertexCount <= 0 || indexCount <= 0) return;
  // 100 vertices of 24 bytes take 2400 bytes; 300 indices of 16 bits take 600.
  const UINT vertexBytes = static_cast<UINT>(vertexCount) * stride;
  const UINT indexBytes = static_cast<UINT>(indexCount) * 2;
  if (FAILED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0, pool, &vertexBuffer)))
    vertexBuffer = nullptr;
  if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool,
                                       &indexBuffer)))
    indexBuffer = nullptr;
  BYTE* bits = nullptr;
  // Offset and size 0 lock the whole buffer. Each buffer is filled on its own, so a failure in one
  // does not stop the other.
  if (vertexBuffer && vertexCopy && SUCCEEDED(vertexBuffer->Lock(0, 0, &bits, 0))) {
    std::memcpy(bits, vertexCopy, vertexBytes);
    vertexBuffer->Unlock();
  }
  if (indexBuffer && indexCopy && SUCCEEDED(indexBuffer->Lock(0, 0, &bits, 0))) {
    std::memcpy(bits, indexCopy, indexBytes);
    indexBuffer->Unlock();
  }
}
