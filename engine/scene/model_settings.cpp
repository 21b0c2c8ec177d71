// Settings a model passes down to its meshes, their materials and their generated shaders. The
// model itself keeps none of them.
#include <cstring>

#include "engine/graphics/texture.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/shader.h"

namespace {

// The last refusal of SetMorphTarget, shared by every model.
char morphError[128];

const char* MorphError(const char* text) {
  std::strncpy(morphError, text, sizeof morphError - 1);
  return morphError;
}

// The object at place n of the list, or every object in list order when n is outside it.
template <class T, class Step>
void ForSelected(const VornObjectList& list, int32_t n, Step step) {
  if (n >= 0 && static_cast<uint32_t>(n) < list.GetCount()) {
    step(static_cast<T*>(list.GetData(static_cast<uint32_t>(n))));
    return;
  }
  for (VornObject* o = list.GetTop(); o; o = o->GetNext()) step(static_cast<T*>(o));
}

template <class Step>
void ForMeshes(const VornObjectList& meshes, int32_t meshId, Step step) {
  ForSelected<VornMesh>(meshes, meshId, step);
}

}  // namespace

const char* VornModel::SetMorphTarget(uint32_t meshId, VornModel* target, uint32_t targetMeshId) {
  if (meshId >= meshes.GetCount()) return MorphError("存在しないメッシュIDを指定しています");
  // A missing target model has no mesh of that id either.
  if (!target || targetMeshId >= target->meshes.GetCount())
    return MorphError("ターゲットに存在しないメッシュIDを指定しています");
  return MeshAt(meshId)->SetMorphTarget(target->MeshAt(targetMeshId), nullptr);
}

void VornModel::SetMorphWeight(float value, int32_t meshId) {
  ForMeshes(meshes, meshId, [value](VornMesh* m) { m->SetMorphWeight(value); });
}

void VornModel::SetTexture(uint32_t stage, VornTexture* texture, int32_t meshId,
                           int32_t materialNo) {
  ForMeshes(meshes, meshId, [=](VornMesh* m) {
    ForSelected<VornMaterial>(m->materials, materialNo, [=](VornMaterial* material) {
      material->SetTexture(texture, stage);
    });
  });
}

void VornModel::SetCulling(uint32_t flag, int32_t meshId) {
  ForMeshes(meshes, meshId, [flag](VornMesh* m) { m->frustumCull = flag; });
}

void VornModel::SetStealthScale(float value, int32_t meshId) {
  ForMeshes(meshes, meshId, [value](VornMesh* m) { m->SetStealthScale(value); });
}

void VornModel::SetExtrusion(float value, int32_t meshId) {
  ForMeshes(meshes, meshId, [value](VornMesh* m) { m->SetExtrusion(value); });
}

void VornModel::SetTextureOffsetU(float value, int32_t meshId) {
  ForMeshes(meshes, meshId, [value](VornMesh* m) { m->SetTextureOffsetU(value); });
}

void VornModel::SetTextureOffsetV(float value, int32_t meshId) {
  ForMeshes(meshes, meshId, [value](VornMesh* m) { m->SetTextureOffsetV(value); });
}

// The modes are passed on unchecked: a value the generator does not know leaves the mesh without
// a shader at the next generation, and the mesh then draws nothing.
void VornModel::SetColorMode(uint32_t mode, int32_t meshId) {
  ForMeshes(meshes, meshId, [mode](VornMesh* m) { m->shaderDesc.color = mode; });
}

void VornModel::SetTextureMode(uint32_t mode, int32_t meshId) {
  ForMeshes(meshes, meshId, [mode](VornMesh* m) { m->shaderDesc.texture = mode; });
}

void VornModel::SetFogMode(uint32_t mode, int32_t meshId) {
  ForMeshes(meshes, meshId, [mode](VornMesh* m) { m->shaderDesc.fog = mode; });
}

void VornModel::RebuildShader(int32_t meshId) {
  ForMeshes(meshes, meshId, [](VornMesh* m) { m->GenerateShader(); });
}

void VornModel::BakeLighting(int32_t meshId) {
  ForMeshes(meshes, meshId, [this](VornMesh* m) { m->BakeLighting(&world, nullptr); });
}

void VornModel::SetDiffuse(float a, float r, float g, float b, int32_t meshId) {
  ForMeshes(meshes, meshId, [=](VornMesh* m) {
    ForSelected<VornMaterial>(m->materials, -1, [=](VornMaterial* material) {
      D3DMATERIAL8 record;
      material->GetMaterial(&record);
      record.Diffuse = D3DCOLORVALUE{r, g, b, a};
      material->SetMaterial(&record);
    });
  });
}

void VornModel::SetVisible(uint32_t flag, int32_t meshId) {
  ForMeshes(meshes, meshId, [flag](VornMesh* m) { m->visible = flag; });
}

void VornModel::SetMaterialValue(uint32_t entry, uint32_t value, int32_t meshId,
                                 int32_t materialNo) {
  ForMeshes(meshes, meshId, [=](VornMesh* m) { m->SetMaterialValue(entry, value, materialNo); });
}

void VornModel::SetVertexShaderConstant(uint32_t reg, uint32_t flag, const float* values,
                                        int32_t meshId) {
  ForMeshes(meshes, meshId, [=](VornMesh* m) { m->SetVertexShaderConstant(reg, flag, values); });
}

void VornModel::SetPixelShaderConstant(uint32_t reg, uint32_t flag, const float* values,
                                       int32_t meshId) {
  ForMeshes(meshes, meshId, [=](VornMesh* m) { m->SetPixelShaderConstant(reg, flag, values); });
}
