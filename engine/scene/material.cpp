#include "engine/scene/material.h"

#include <cstring>

VornMaterial::VornMaterial() {
  std::memset(valueTable_, 0xFF, sizeof valueTable_);
  std::memset(extraValues_, 0xFF, sizeof extraValues_);
  material_ = D3DMATERIAL8{};
  material_.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  material_.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
}

VornMaterial::~VornMaterial() {
  for (VornObject*& texture : textures_) {
    if (texture) texture->Release();
    texture = nullptr;
  }
}

void VornMaterial::SetRange(uint32_t startIndex, uint32_t primitiveCount) {
  startIndex_ = startIndex;
  primitiveCount_ = primitiveCount;
}

void VornMaterial::SetMaterial(const D3DMATERIAL8* material) {
  if (material) material_ = *material;
}

D3DMATERIAL8* VornMaterial::GetMaterialPointer() { return &material_; }

void VornMaterial::GetMaterial(D3DMATERIAL8* out) const {
  if (out) *out = material_;
}

void VornMaterial::SetTexture(VornObject* texture, uint32_t stage) {
  if (stage >= kStageCount) return;
  // The old texture goes first: when it is the same object, the caller's own reference keeps
  // it alive and it ends with exactly one reference from this material.
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = texture;
  if (texture) texture->AddRef();
}

VornObject* VornMaterial::GetTexture(uint32_t stage) const {
  return stage < kStageCount ? textures_[stage] : nullptr;
}

uint32_t VornMaterial::GetStartIndex() const { return startIndex_; }
uint32_t VornMaterial::GetPrimitiveCount() const { return primitiveCount_; }
