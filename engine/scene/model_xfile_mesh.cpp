// X-file meshes: a Mesh object read by D3DX becomes a plain or, with bones, a skinned mesh.
#include <cstdint>
#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/model_xfile.h"
#include "engine/scene/skin_mesh.h"
#include "platform/d3dx8mesh.h"

namespace {

void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

void Release(IUnknown* object) {
  if (object) object->Release();
}

void Release(ID3DXBuffer* buffer) {
  if (buffer) buffer->Release();
}

// What D3DX handed out for one Mesh object; everything goes when the load is over.
struct Loaded {
  ID3DXBuffer* materials = nullptr;
  DWORD materialCount = 0;
  ID3DXBuffer* boneNames = nullptr;
  ID3DXBuffer* boneTransforms = nullptr;
  ID3DXSkinMesh* skin = nullptr;
  ID3DXMesh* mesh = nullptr;

  ~Loaded() {
    Release(mesh);
    Release(skin);
    Release(boneNames);
    Release(boneTransforms);
    Release(materials);
  }
};

// A skinned mesh holding the loaded bones, or null when the bone buffers do not hold them all.
VornSkinMesh* SkinMesh(const Loaded& loaded, uint32_t bones) {
  if (!loaded.boneNames || !loaded.boneTransforms ||
      loaded.boneNames->GetBufferSize() < bones * sizeof(char*) ||
      loaded.boneTransforms->GetBufferSize() < bones * 16 * sizeof(float))
    return nullptr;
  auto* mesh = new VornSkinMesh();
  if (!mesh->SetBones(bones, loaded.boneNames,
                      static_cast<const float*>(loaded.boneTransforms->GetBufferPointer()))) {
    mesh->Release();
    return nullptr;
  }
  return mesh;
}

}  // namespace

void VornModel::LoadMesh(IDirectXFileData* data, VornFrame* frame, VornProgressCallback callback) {
  char name[VornFrame::kNameSize];
  VornXFileName(data, name);
  Loaded loaded;
  if (FAILED(D3DXLoadSkinMeshFromXof(data, D3DXMESH_MANAGED, VornGraphics::GetDevice(), nullptr,
                                     &loaded.materials, &loaded.materialCount, &loaded.boneNames,
                                     &loaded.boneTransforms, &loaded.skin)) ||
      !loaded.skin) {
    VornApp::Log("    Error : メッシュ [%s] の読み込みに失敗\n", name);
    return;
  }
  Progress(callback);

  VornMesh* mesh = nullptr;
  const uint32_t bones = loaded.skin->GetNumBones();
  if (bones > 0) {
    mesh = SkinMesh(loaded, bones);
    if (!mesh) {
      VornApp::Log("    Error : メッシュ [%s] の読み込みに失敗\n", name);
      return;
    }
    VornApp::Log("    SkinnedMesh [%d BONE]\n", static_cast<int>(bones));
  } else {
    mesh = new VornMesh();
  }
  meshes.InsertEnd(mesh);
  // The mesh's name field holds 63 bytes and the terminator.
  std::memcpy(mesh->name, name, sizeof mesh->name - 1);
  mesh->name[sizeof mesh->name - 1] = '\0';
  mesh->frame = frame;
  Progress(callback);

  mesh->LoadMaterials(loaded.materialCount, loaded.materials, callback);
  Progress(callback);
  // A mesh that cannot be converted or copied is dropped; the model goes on without it.
  bool usable = mesh->ConvertSkinMesh(loaded.skin, &loaded.mesh, callback) && loaded.mesh;
  Progress(callback);
  if (usable) {
    mesh->stride = VornMesh::StrideOf(mesh->vertexKind);
    mesh->vertexCount = loaded.mesh->GetNumVertices();
    mesh->indexCount = 3 * loaded.mesh->GetNumFaces();
    usable = mesh->SetMeshData(loaded.mesh, callback) != 0;
  }
  if (!usable) {
    VornApp::Log("    Error : メッシュ [%s] の読み込みに失敗\n", name);
    mesh->Release();
    return;
  }
  Progress(callback);
  VornApp::Log(
      "\tMesh { Vertex %d, Index %d, (%8.3lf,%8.3lf,%8.3lf)-(%8.3lf,%8.3lf,%8.3lf), %.3lfKB}\n",
      static_cast<int>(mesh->vertexCount), static_cast<int>(mesh->indexCount),
      double{mesh->boxMin[0]}, double{mesh->boxMin[1]}, double{mesh->boxMin[2]},
      double{mesh->boxMax[0]}, double{mesh->boxMax[1]}, double{mesh->boxMax[2]},
      mesh->GetByteSize() / 1024.0);
}
