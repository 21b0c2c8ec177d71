/*
 * Holds the bone data of a skinned mesh and converts a D3DX skin mesh to the indexed-palette form.
 * SetBones comes first, since ConvertSkinMesh limits its palette by the bone count and FindBone
 * fills the pointer array allocated there. FindBone then ties each bone name to the matrix of a
 * frame, and those pointers stay borrowed from the frames.
 */
#include "engine/scene/skin_mesh.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/scene/frame.h"
#include "platform/d3dx8mesh.h"

namespace {

// The third beta holds the packed indices, which leaves two stored weights per vertex.
constexpr DWORD kBlendedFvf = 0x115a;  // XYZB3 | LASTBETA_UBYTE4 | NORMAL | DIFFUSE | TEX1

void Progress(VornProgressCallback progress) {
  if (progress) progress(0);
}

}  // namespace

VornSkinMesh::VornSkinMesh() { shaderDesc.transform = VS_TRANSFORM_SKIN; }

// Frees the array of matrix pointers but not the matrices, which belong to the frames.
VornSkinMesh::~VornSkinMesh() {
  delete[] boneOffsets;
  delete[] boneMatrices;
  if (boneNames) boneNames->Release();
  if (boneCombinations) boneCombinations->Release();
}

// Allocates both arrays before touching the old ones, so a failure leaves the previous bones
// intact. offsets must hold 16 floats per bone; bone 2 starts at float 32.
bool VornSkinMesh::SetBones(uint32_t count, ID3DXBuffer* names, const float* offsets) {
  auto* pointers = new (std::nothrow) VornMatrix*[count]();
  auto* matrices = new (std::nothrow) VornMatrix[count];
  if (!pointers || !matrices) {
    delete[] pointers;
    delete[] matrices;
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) matrices[i].SetFloats(offsets + 16 * size_t{i});
  delete[] boneMatrices;
  delete[] boneOffsets;
  // AddRef comes before Release so that passing the buffer already held cannot destroy it.
  if (names) names->AddRef();
  if (boneNames) boneNames->Release();
  boneNames = names;
  boneMatrices = pointers;
  boneOffsets = matrices;
  boneCount = count;
  return true;
}

uint32_t VornSkinMesh::ConvertSkinMesh(ID3DXSkinMesh* source, ID3DXMesh** out,
                                       VornProgressCallback progress) {
  vertexKind = VORN_MESH_SKIN;
  const uint32_t palette = VornGraphics::GetBonePaletteSize();
  paletteSize = palette < boneCount ? palette : boneCount;
  if (boneCombinations) boneCombinations->Release();
  boneCombinations = nullptr;
  boneCombinationCount = 0;
  DWORD combinations = 0;
  if (!source ||
      FAILED(source->ConvertToIndexedBlendedMesh(D3DXMESH_SYSTEMMEM, nullptr, paletteSize, nullptr,
                                                 &combinations, &boneCombinations, nullptr, nullptr,
                                                 out)) ||
      !*out)
    return 0;
  // Never more combinations than the buffer holds.
  const DWORD held =
      boneCombinations
          ? static_cast<DWORD>(boneCombinations->GetBufferSize() / sizeof(D3DXBONECOMBINATION))
          : 0;
  boneCombinationCount = combinations < held ? combinations : held;
  Progress(progress);
  // Read before the clone, whose format always includes a normal; the later test must know whether
  // the source had one, or normals would never be computed.
  const DWORD fvf = (*out)->GetFVF();
  if (fvf != kBlendedFvf) {
    ID3DXMesh* clone = nullptr;
    if (SUCCEEDED((*out)->CloneMeshFVF((*out)->GetOptions(), kBlendedFvf, VornGraphics::GetDevice(),
                                       &clone)) &&
        clone) {
      (*out)->Release();
      *out = clone;
    }
  }
  Progress(progress);
  if (!(fvf & D3DFVF_NORMAL)) D3DXComputeNormals(*out, nullptr);
  Progress(progress);
  return 1;
}

// Returns the first match. The cast requires a list that holds only frames.
VornMatrix* VornSkinMesh::FindFrameMatrix(const char* name, VornObjectList* frames) {
  if (!name || !frames) return nullptr;
  for (VornObject* o = frames->GetTop(); o; o = o->GetNext()) {
    auto* frame = static_cast<VornFrame*>(o);
    if (std::strcmp(frame->GetName(), name) == 0) return frame->GetMatrix();
  }
  return nullptr;
}

// Must run again if the frames are replaced. Bones without a name or a matching frame get a null
// matrix.
void VornSkinMesh::FindBone(VornObjectList* frames) {
  VornApp::Log("-> Find Bone...\n");
  if (!boneMatrices) return;
  const auto* names =
      boneNames ? static_cast<const char* const*>(boneNames->GetBufferPointer()) : nullptr;
  const uint32_t named =
      boneNames ? static_cast<uint32_t>(boneNames->GetBufferSize() / sizeof(char*)) : 0;
  for (uint32_t i = 0; i < boneCount; ++i) {
    const char* name = i < named ? names[i] : nullptr;
    boneMatrices[i] = FindFrameMatrix(name, frames);
    VornApp::Log("    [%s] [0x%08X]\n", name ? name : "",
                 static_cast<uint32_t>(reinterpret_cast<uintptr_t>(boneMatrices[i])));
  }
}

// Ignores the parent matrix: the mesh takes the model's world matrix, or identity without one.
VornMatrix* VornSkinMesh::UpdateWorldMatrix(VornMatrix* out, const VornMatrix*,
                                            const VornMatrix* modelWorld) {
  if (modelWorld) {
    world = *modelWorld;
  } else {
    world.Identity();
  }
  if (out) *out = world;
  return out;
}

void VornSkinMesh::DrawBoundingBox(uint32_t colour) { VornMesh::DrawBoundingBox(colour); }
