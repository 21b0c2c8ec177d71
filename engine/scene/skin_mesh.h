// A mesh whose vertices follow bones: frames of the model found by name. Its vertex data is
// D3DX's indexed blended mesh (two stored weights, three palette slots a vertex), drawn one bone
// combination at a time with the combination's bone matrices in the registers from c26.
#pragma once

#include <cstdint>

#include "engine/scene/mesh.h"

class VornSkinMesh : public VornMesh {
 public:
  // The first register of the bone palette; bone slot b takes c[26 + 3b] to c[28 + 3b].
  static constexpr uint32_t kPaletteRegister = 26;

  VornSkinMesh();
  ~VornSkinMesh() override;

  // The indexed blended mesh (FVF 0x115a) in *out, the palette size and the bone combinations;
  // 1, or 0 when the conversion fails (no line is logged).
  uint32_t ConvertSkinMesh(ID3DXSkinMesh* source, ID3DXMesh** out,
                           VornProgressCallback progress) override;
  // Every bone to the combined matrix of the first frame of its name (null: none), logged.
  void FindBone(VornObjectList* frames) override;
  void Rendering() override;
  void DrawBoundingBox(uint32_t colour) override;
  // world = modelWorld: the bones carry the frames already.
  VornMatrix* UpdateWorldMatrix(VornMatrix* out, const VornMatrix* frameMatrix,
                                const VornMatrix* modelWorld) override;
  virtual VornMatrix* FindFrameMatrix(const char* name, VornObjectList* frames);

  // Takes over the loaded bones: the name buffer (one reference added), and boneCount offset
  // matrices from `offsets` (16 floats each, bone order). The pointer array starts null.
  // False (nothing kept) when memory runs out.
  bool SetBones(uint32_t count, ID3DXBuffer* names, const float* offsets);

  ID3DXBuffer* boneNames = nullptr;
  uint32_t paletteSize = 0;
  uint32_t boneCount = 0;
  uint32_t boneCombinationCount = 0;
  VornMatrix** boneMatrices = nullptr;  // owned array; the matrices are the frames'
  VornMatrix* boneOffsets = nullptr;    // owned array
  ID3DXBuffer* boneCombinations = nullptr;

 private:
  // Bone id's matrix for the palette: offset x frame matrix, identity without a frame.
  void PaletteMatrix(uint32_t id, VornMatrix* out) const;
};
