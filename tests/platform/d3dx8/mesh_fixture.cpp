/*
 * Turns the bytes of an X file into a loaded skin mesh, and builds and reads back small meshes for
 * the tests. Loading opens the bytes through the base fixture, searches the objects depth first
 * for a mesh, and hands that one to the D3DX loader, whose results land in a Loaded that releases
 * them. The reading helpers lock a buffer, copy the data out and unlock it again, so no pointer
 * into a mesh outlives a call.
 */
#include "tests/platform/d3dx8/mesh_fixture.h"

#include <cstring>

#include "platform/testing/d3dx8mesh.h"

namespace meshtest {

// Carries no xof header, because LoadText puts one in front of the whole body.
const char kSkinTemplates[] =
    "template XSkinMeshHeader {\n<3CF169CE-FF7C-44AB-93C0-F78F62D172E2>\n"
    "WORD nMaxSkinWeightsPerVertex;\nWORD nMaxSkinWeightsPerFace;\nWORD nBones;\n}\n"
    "template SkinWeights {\n<6F0D123B-BAD2-4167-A0D0-80224F25FABB>\n"
    "STRING transformNodeName;\nDWORD nWeights;\narray DWORD vertexIndices[nWeights];\n"
    "array FLOAT weights[nWeights];\nMatrix4x4 matrixOffset;\n}\n";

// Members still null are skipped, so a Loaded that was never filled can be destroyed too.
Loaded::~Loaded() {
  if (skin) skin->Release();
  for (LPD3DXBUFFER b : {materials, names, transforms})
    if (b) b->Release();
}

namespace {

// Returns the object itself if it is a mesh, otherwise the first mesh below it, or null. The
// caller owns a reference to the result.
IDirectXFileData* FindMesh(IDirectXFileData* data) {
  const GUID* type = nullptr;
  if (SUCCEEDED(data->GetType(&type)) && *type == TID_D3DRMMesh) {
    // Callers release data after the search, so the result needs a reference of its own.
    data->AddRef();
    return data;
  }
  IDirectXFileObject* object = nullptr;
  IDirectXFileData* found = nullptr;
  // found is tested first, so after a hit no further object is fetched that nobody would release.
  while (!found && SUCCEEDED(data->GetNextObject(&object))) {
    IDirectXFileData* child = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&child)))) {
      found = FindMesh(child);
      child->Release();
    }
    object->Release();
  }
  return found;
}

}  // namespace

void MeshTest::SetUp() {
  platform::testing::ResetMeshCalls();
  DxFileTest::SetUp();
}

void MeshTest::TearDown() {
  DxFileTest::TearDown();
  platform::testing::ResetMeshCalls();
}

HRESULT MeshTest::Load(const std::vector<uint8_t>& bytes, Loaded* out) {
  IDirectXFileEnumObject* objects = nullptr;
  const HRESULT opened = Open(bytes, &objects);
  if (FAILED(opened)) return opened;
  IDirectXFileData* mesh = nullptr;
  IDirectXFileData* top = nullptr;
  while (!mesh && SUCCEEDED(objects->GetNextDataObject(&top))) {
    mesh = FindMesh(top);
    top->Release();
  }
  objects->Release();
  // kNoMesh equals E_FAIL, so it cannot be told from a loader that returns E_FAIL itself.
  if (!mesh) return kNoMesh;
  const HRESULT hr =
      D3DXLoadSkinMeshFromXof(mesh, D3DXMESH_MANAGED, nullptr, nullptr, &out->materials,
                              &out->materialCount, &out->names, &out->transforms, &out->skin);
  mesh->Release();
  return hr;
}

// The caller releases the mesh, which is null if creation failed. The number of indices must be a
// multiple of three: the face count rounds down, while the copy below takes all of them.
ID3DXMesh* MakeMesh(const std::vector<D3DXVECTOR3>& positions, const std::vector<uint16_t>& indices,
                    const std::vector<DWORD>& attributes) {
  ID3DXMesh* mesh = nullptr;
  const DWORD faces = static_cast<DWORD>(indices.size() / 3);
  EXPECT_EQ(D3DXCreateMeshFVF(faces, static_cast<DWORD>(positions.size()), D3DXMESH_SYSTEMMEM,
                              D3DFVF_XYZ | D3DFVF_NORMAL, nullptr, &mesh),
            D3D_OK);
  if (!mesh) return nullptr;
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  // A vertex is 24 bytes, position then normal, 12 each. The normal is not written here.
  for (size_t i = 0; i < positions.size(); ++i) std::memcpy(v + 24 * i, &positions[i], 12);
  mesh->UnlockVertexBuffer();
  BYTE* x = nullptr;
  mesh->LockIndexBuffer(0, &x);
  std::memcpy(x, indices.data(), indices.size() * 2);
  mesh->UnlockIndexBuffer();
  DWORD* a = nullptr;
  mesh->LockAttributeBuffer(0, &a);
  // Surplus attributes are ignored, and faces without one keep what the new mesh gave them.
  for (size_t f = 0; f < attributes.size() && f < faces; ++f) a[f] = attributes[f];
  mesh->UnlockAttributeBuffer();
  return mesh;
}

// The position is the three floats at offset 0, so the normal reader serves for it.
D3DXVECTOR3 PositionOf(ID3DXMesh* mesh, DWORD i) { return NormalOf(mesh, i, 0); }

namespace {

template <typename T>
T ReadVertexPart(ID3DXMesh* mesh, DWORD i, DWORD offset) {
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  T out;
  // The stride comes from the mesh, so this works for any layout as long as offset fits it.
  // Copying avoids reading through a cast pointer.
  std::memcpy(&out, v + i * mesh->GetNumBytesPerVertex() + offset, sizeof out);
  mesh->UnlockVertexBuffer();
  return out;
}

}  // namespace

D3DXVECTOR3 NormalOf(ID3DXMesh* mesh, DWORD i, DWORD offset) {
  return ReadVertexPart<D3DXVECTOR3>(mesh, i, offset);
}

DWORD DiffuseOf(ID3DXMesh* mesh, DWORD i, DWORD offset) {
  return ReadVertexPart<DWORD>(mesh, i, offset);
}

std::vector<uint16_t> IndicesOf(ID3DXMesh* mesh) {
  BYTE* x = nullptr;
  mesh->LockIndexBuffer(0, &x);
  std::vector<uint16_t> out(mesh->GetNumFaces() * 3);
  std::memcpy(out.data(), x, out.size() * 2);
  mesh->UnlockIndexBuffer();
  return out;
}

}  // namespace meshtest
