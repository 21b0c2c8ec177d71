// Drawing a skinned mesh: one draw per bone combination, each after its bones' matrices went
// into the palette registers.
#include "engine/graphics/graphics.h"
#include "engine/scene/material.h"
#include "engine/scene/skin_mesh.h"
#include "platform/d3dx8mesh.h"

namespace {

// Scratch of the palette upload (drawing thread only).
VornMatrix paletteMatrix;
VornMatrix paletteRows;
// What a combination without a material of its attribute draws with: white, untextured.
VornMaterial* DefaultMaterial() {
  static VornMaterial fallback;
  return &fallback;
}

}  // namespace

void VornSkinMesh::PaletteMatrix(uint32_t id, VornMatrix* out) const {
  if (!boneMatrices[id]) {
    out->Identity();
    return;
  }
  out->Multiply(boneOffsets[id], *boneMatrices[id]);
}

void VornSkinMesh::Rendering() {
  if (!boneMatrices || !boneOffsets || !boneCombinations) return;
  if (!BeginRendering()) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  const auto* combinations =
      static_cast<const D3DXBONECOMBINATION*>(boneCombinations->GetBufferPointer());
  for (uint32_t c = 0; c < boneCombinationCount; ++c) {
    const D3DXBONECOMBINATION& combination = combinations[c];
    auto* material = static_cast<VornMaterial*>(materials.GetData(combination.AttribId));
    if (!material) material = DefaultMaterial();
    for (uint32_t b = 0; combination.BoneId && b < paletteSize; ++b) {
      const DWORD id = combination.BoneId[b];
      if (id == 0xFFFFFFFFu || id >= boneCount) continue;
      PaletteMatrix(id, &paletteMatrix);
      paletteRows.Transpose(paletteMatrix);
      device->SetVertexShaderConstant(kPaletteRegister + 3 * b, paletteRows.GetPointer(), 3);
    }
    DrawRange(material, combination.VertexStart, combination.VertexCount, 3 * combination.FaceStart,
              combination.FaceCount);
  }
}
