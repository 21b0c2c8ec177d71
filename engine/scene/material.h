// One drawing batch of a mesh: a Direct3D material record, the textures of stages 0 and 1 and
// the range of the mesh's index buffer drawn with them. Owned by its mesh's material list; the
// material never talks to the device.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "platform/d3d8types.h"

class VornMaterial : public VornObject {
 public:
  static constexpr uint32_t kStageCount = 2;
  static constexpr uint32_t kValueCount = 256;
  static constexpr uint32_t kExtraCount = 512;

  // Diffuse and ambient (1, 1, 1, 1), specular and emissive 0, power 0; no textures; range 0, 0;
  // every value 0xFFFFFFFF.
  VornMaterial();
  ~VornMaterial() override;

  virtual void SetRange(uint32_t startIndex, uint32_t primitiveCount);
  virtual void SetMaterial(const D3DMATERIAL8* material);
  virtual D3DMATERIAL8* GetMaterialPointer();
  virtual void GetMaterial(D3DMATERIAL8* out) const;
  // Releases the stage's texture, then holds one reference on the new one (null: none). A stage
  // other than 0 or 1 does nothing.
  virtual void SetTexture(VornObject* texture, uint32_t stage);
  // The stage's texture without a new reference; null for an empty or unknown stage.
  virtual VornObject* GetTexture(uint32_t stage) const;
  virtual uint32_t GetStartIndex() const;
  virtual uint32_t GetPrimitiveCount() const;

  // Per-material values (written through the mesh; nothing in the engine reads them).
  uint32_t* GetValueTable() { return valueTable_; }

 private:
  VornObject* textures_[kStageCount] = {nullptr, nullptr};
  uint32_t valueTable_[kValueCount];
  uint32_t extraValues_[kExtraCount];
  D3DMATERIAL8 material_;
  uint32_t startIndex_ = 0;
  uint32_t primitiveCount_ = 0;
};
