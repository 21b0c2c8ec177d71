// Meshes read from X files: the renderable D3DX mesh of a loaded skin mesh, the materials of
// the file with their textures, and the system copies taken from the D3DX mesh.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "platform/d3dx8mesh.h"

namespace {

constexpr DWORD kPlainFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x152
constexpr DWORD kBlendedFvf = 0x115a;  // XYZB3 | LASTBETA_UBYTE4 | NORMAL | DIFFUSE | TEX1
// 16-bit indices reach this many vertices.
constexpr uint32_t kMaxVertices = 65536;

void Progress(VornProgressCallback progress) {
  if (progress) progress(0);
}

// A texture of the material's file name: the image file of its last part, else the entry of
// that part without its extension in the model module's texture archive. Null when neither
// gives a valid texture.
VornTexture* MaterialTexture(const char* fileName, VornProgressCallback progress) {
  const char* slash = std::strrchr(fileName, '\\');
  std::string name = slash ? slash + 1 : fileName;
  VornApp::Log("    ");
  VornTexture* texture = CreateTexture(name.c_str(), 0u, 0u, progress);
  if (texture && texture->IsValid()) return texture;
  VornApp::Log("    ");
  if (texture) texture->Release();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  VornApp::Log("    ");
  texture = CreateTexture(VornModel::Module().textureArchive, name.c_str(), 1, progress);
  if (texture && texture->IsValid()) return texture;
  VornApp::Log("    ");
  if (texture) texture->Release();
  return nullptr;
}

// One vertex of the D3DX layout into the record; position and normal also become the morph
// target.
void ReadVertex(const uint8_t* in, DWORD fvf, VornMeshVertex* out) {
  std::memcpy(out->position, in, 12);
  in += 12;
  if (fvf == kBlendedFvf) {
    std::memcpy(&out->weight0, in, 4);
    std::memcpy(&out->weight1, in + 4, 4);
    std::memcpy(out->boneIndex, in + 8, 4);
    in += 12;
  }
  std::memcpy(out->normal, in, 12);
  std::memcpy(&out->diffuse, in + 12, 4);
  std::memcpy(&out->u, in + 16, 4);
  std::memcpy(&out->v, in + 20, 4);
  std::memcpy(out->morphPosition, out->position, 12);
  std::memcpy(out->morphNormal, out->normal, 12);
}

}  // namespace

uint32_t VornMesh::ConvertSkinMesh(ID3DXSkinMesh* source, ID3DXMesh** out, VornProgressCallback) {
  vertexKind = VORN_MESH_PLAIN;
  ID3DXMesh* base = nullptr;
  if (!source || FAILED(source->GetOriginalMesh(&base)) || !base) {
    VornApp::Log("ERROR Failed GetOriginalMesh\n");
    return 0;
  }
  const DWORD fvf = base->GetFVF();
  ID3DXMesh* clone = nullptr;
  const HRESULT cloned = base->CloneMeshFVF(0, kPlainFvf, VornGraphics::GetDevice(), &clone);
  base->Release();
  if (FAILED(cloned) || !clone) {
    VornApp::Log("ERROR Failed CloneMeshFVF\n");
    return 0;
  }
  const HRESULT optimized =
      clone->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr, out);
  clone->Release();
  if (FAILED(optimized) || !*out) {
    VornApp::Log("ERROR Failed Optimize\n");
    return 0;
  }
  DWORD count = 0;
  std::vector<D3DXATTRIBUTERANGE> table;
  bool read = SUCCEEDED((*out)->GetAttributeTable(nullptr, &count));
  if (read) {
    table.resize(count);
    read = count == 0 || SUCCEEDED((*out)->GetAttributeTable(table.data(), &count));
  }
  if (!read) {
    VornApp::Log("ERROR Failed GetAttributeTable\n");
    return 0;
  }
  for (const D3DXATTRIBUTERANGE& r : table) {
    // Faces of an attribute the file gave no material for are left out of every range.
    auto* material = static_cast<VornMaterial*>(materials.GetData(r.AttribId));
    if (material) material->SetRange(3 * r.FaceStart, r.FaceCount);
  }
  for (VornObject* o = materials.GetTop(); o;) {
    VornObject* next = o->GetNext();
    if (static_cast<VornMaterial*>(o)->GetPrimitiveCount() == 0) o->Release();
    o = next;
  }
  if (!(fvf & D3DFVF_NORMAL)) D3DXComputeNormals(*out, nullptr);
  return 1;
}

void VornMesh::LoadMaterials(uint32_t count, ID3DXBuffer* buffer, VornProgressCallback progress) {
  if (!buffer) return;
  const auto* entries = static_cast<const D3DXMATERIAL*>(buffer->GetBufferPointer());
  // The buffer may hold fewer records than the count claims.
  const uint32_t held = static_cast<uint32_t>(buffer->GetBufferSize() / sizeof(D3DXMATERIAL));
  for (uint32_t i = 0; i < count && i < held; ++i) {
    auto* material = new VornMaterial();
    materials.InsertEnd(material);
    D3DMATERIAL8 m = entries[i].MatD3D;
    m.Ambient = m.Diffuse;
    material->SetMaterial(&m);
    if (!entries[i].pTextureFilename) continue;
    if (VornTexture* texture = MaterialTexture(entries[i].pTextureFilename, progress)) {
      material->SetTexture(texture, 0);
      texture->Release();
    }
  }
}

uint32_t VornMesh::SetMeshData(ID3DXMesh* mesh, VornProgressCallback progress) {
  if (!mesh || vertexCount > kMaxVertices || vertexCount > mesh->GetNumVertices() ||
      indexCount > 3 * mesh->GetNumFaces())
    return 0;
  BYTE* bits = nullptr;
  if (FAILED(mesh->LockIndexBuffer(0, &bits))) return 0;
  std::vector<uint16_t> read(indexCount);
  std::memcpy(read.data(), bits, size_t{indexCount} * 2);
  mesh->UnlockIndexBuffer();
  for (uint16_t index : read)
    if (index >= vertexCount) return 0;

  const uint32_t vertexEntries = vertexCount, indexEntries = indexCount;
  if (!AllocateCopies(vertexEntries, indexEntries)) return 0;
  Progress(progress);
  std::memcpy(indices, read.data(), size_t{indexCount} * 2);
  Progress(progress);

  const DWORD fvf = mesh->GetFVF();
  const DWORD size = mesh->GetNumBytesPerVertex();
  const bool known = (fvf == kPlainFvf && size == 36) || (fvf == kBlendedFvf && size == 48);
  if (SUCCEEDED(mesh->LockVertexBuffer(0, &bits))) {
    for (uint32_t i = 0; known && i < vertexCount; ++i) {
      ReadVertex(bits + size_t{i} * size, fvf, &vertices[i]);
      if (!((i + 1) & 1024)) Progress(progress);
    }
    mesh->UnlockVertexBuffer();
  }
  Progress(progress);
  CreateBuffer(progress);
  Progress(progress);
  return 1;
}
