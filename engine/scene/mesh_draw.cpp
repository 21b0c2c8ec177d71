// Drawing a mesh: the frustum test, the draw's matrices, the constant registers of the generated
// shader, and one indexed draw per material; and the mesh's box as lines.
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/vector.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"

namespace {

// Scratch of the draw (module-wide: drawing allocates nothing and is not re-entrant).
VornMeshMatrixSet drawSet;
VornMatrix work;

struct LineVertex {
  float x, y, z;
  uint32_t colour;
};
constexpr DWORD kLineFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
LineVertex boxLines[24];
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

void Send(uint32_t reg, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  VornGraphics::GetDevice()->SetVertexShaderConstant(reg, v, 1);
}

// The matrix as its transpose, `rows` registers from reg.
void SendMatrix(uint32_t reg, const VornMatrix& m, uint32_t rows) {
  work.Transpose(m);
  VornGraphics::GetDevice()->SetVertexShaderConstant(reg, work.GetPointer(), rows);
}

// Light slot i's direction carried into object space, negated when asked.
void ObjectDirection(uint32_t slot, const VornMeshMatrixSet* m, VornVector* out) {
  VornLight::GetDirection(slot, out);
  out->TransformNormalSelf(m->inverseWorld);
}

void SendNegatedDirection(uint32_t reg, uint32_t slot, const VornMeshMatrixSet* m) {
  VornVector d;
  ObjectDirection(slot, m, &d);
  Send(reg, -d.x, -d.y, -d.z, 0.0f);
}

// The modes of the shader the mesh draws with, from the key its generation wrote: a mode word
// changed since (the model's per-mesh settings) takes effect only with the next shader, so the
// registers and stages must keep serving the one in use until then.
uint32_t ColorModeOf(const VornShaderDesc& d) { return d.key & 0x00003F00u; }
uint32_t TextureModeOf(const VornShaderDesc& d) { return d.key & 0x07FF0000u; }
uint32_t FogModeOf(const VornShaderDesc& d) { return d.key & 0x70000000u; }

void SendLightColour(uint32_t reg, uint32_t slot) {
  float r = 0.0f, g = 0.0f, b = 0.0f;
  VornLight::GetDiffuse(slot, &r, &g, &b);
  Send(reg, r, g, b, 1.0f);
}

}  // namespace

bool VornMesh::HasShader() {
  return vertexShader && vertexShader->GetHandle() != VornShader::kNoHandle;
}

void VornMesh::BuildMatrixSet(VornMeshMatrixSet* m) {
  VornCamera::GetCurrentView(&m->view);
  VornCamera::GetViewProjection(&m->viewProjection);
  const VornModel::State& module = VornModel::Module();
  if (module.mirrorFlag && module.mirrorMatrix) {
    m->world.Multiply(world, *module.mirrorMatrix);
  } else {
    m->world = world;
  }
  m->worldView.Multiply(m->world, m->view);
  m->worldViewProjection.Multiply(m->world, m->viewProjection);
  // A singular world leaves the inverse as it is: start it from identity.
  m->inverseWorld.Identity();
  m->inverseWorld.Inverse(m->world);
}

bool VornMesh::BeginRendering() {
  if (!visible) return false;
  if (frustumCull && !VornCamera::IsVisible(boxCorners, boxPlanes)) return false;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  // Without a shader the draw would read the buffers through whatever format was current.
  if (!device || !HasShader() || !vertexBuffer || !indexBuffer) return false;

  BuildMatrixSet(&drawSet);
  SetCommonConstants(&drawSet);
  SetTransformConstants(&drawSet);
  SetLightConstants(&drawSet);
  SetTextureModeConstants(&drawSet);
  SetFogConstants(&drawSet);

  // The format cache only learns the key here: batches set their formats straight on the
  // device behind it, so the shader is always selected.
  VornGraphics::CheckVertexFormat(shaderDesc.key);
  VornGraphics::SetVertexShader(vertexShader);
  device->SetStreamSource(0, vertexBuffer, stride);
  device->SetIndices(indexBuffer, 0);
  VornGraphics::SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, VornGraphics::GetCapsValue());
  return true;
}

void VornMesh::DrawRange(VornMaterial* material, uint32_t minIndex, uint32_t vertices,
                         uint32_t startIndex, uint32_t primitives) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  device->SetVertexShaderConstant(11, material->GetMaterialPointer(), 1);
  SendUserConstants();
  for (uint32_t stage = 0; stage < 2; ++stage) {
    VornTexture* texture = ColorModeOf(shaderDesc) == VS_COLOR_DEPTH
                               ? nullptr
                               : static_cast<VornTexture*>(material->GetTexture(stage));
    VornGraphics::SetTexture(texture, stage);
  }
  if (SUCCEEDED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, minIndex, vertices, startIndex,
                                             primitives)))
    VornApp::AddPolygonCount(static_cast<int32_t>(primitives));
}

void VornMesh::Rendering() {
  if (!BeginRendering()) return;
  for (VornObject* o = materials.GetTop(); o; o = o->GetNext()) {
    auto* material = static_cast<VornMaterial*>(o);
    DrawRange(material, 0, vertexCount, material->GetStartIndex(), material->GetPrimitiveCount());
  }
}

void VornMesh::SendUserConstants() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  for (uint32_t i = 0; i < kUserVertexConstants; ++i)
    if (userVertexConstants[i].flag)
      device->SetVertexShaderConstant(i, userVertexConstants[i].value, 1);
  for (uint32_t i = 0; i < kUserPixelConstants; ++i)
    if (userPixelConstants[i].flag)
      VornGraphics::SetPixelShaderConstant(i, userPixelConstants[i].value, 1);
}

void VornMesh::SetCommonConstants(const VornMeshMatrixSet*) {
  Send(0, 0.5f, -0.5f, 1.0f, 765.01f);
  const float start = VornGraphics::GetFogStart(), end = VornGraphics::GetFogEnd();
  // Start = end has no fog range: factor 1 everywhere rather than inf or NaN.
  if (end != start) {
    Send(1, textureOffsetU, textureOffsetV, -1.0f / (end - start), end / (end - start));
  } else {
    Send(1, textureOffsetU, textureOffsetV, 0.0f, 1.0f);
  }
  VornVector eye;
  VornCamera::GetCurrentPosition(&eye);
  float ambient = 0.0f;
  VornLight::GetAmbient(&ambient);
  Send(2, eye.x, eye.y, eye.z, ambient);
}

void VornMesh::SetTransformConstants(const VornMeshMatrixSet* m) {
  Send(12, stealthScale, extrusion, morphWeight, 0.0f);
  SendMatrix(20, m->worldViewProjection, 4);
}

void VornMesh::SetLightConstants(const VornMeshMatrixSet* m) {
  const uint32_t color = ColorModeOf(shaderDesc);
  if (color == VS_COLOR_LIGHT) {
    for (uint32_t i = 0; i < VornLight::kSlotCount; ++i) SendNegatedDirection(3 + i, i, m);
    for (uint32_t i = 0; i < VornLight::kSlotCount; ++i) SendLightColour(7 + i, i);
  } else if (color == VS_COLOR_HEMISPHERE) {
    SendNegatedDirection(3, 0, m);
    VornVector up(0.0f, 1.0f, 0.0f);
    up.TransformNormalSelf(m->inverseWorld);
    Send(4, up.x, up.y, up.z, 0.0f);
    SendLightColour(7, 0);
    SendLightColour(8, 1);
  }
}

void VornMesh::SetTextureModeConstants(const VornMeshMatrixSet* m) {
  switch (TextureModeOf(shaderDesc)) {
    case VS_TEXTURE_TOON_UV:
    case VS_TEXTURE_UV_TOON: SendNegatedDirection(3, 0, m); break;
    case VS_TEXTURE_STEALTH_UV:
    case VS_TEXTURE_UV_STEALTH: SendMatrix(16, m->worldView, 4); break;
    case VS_TEXTURE_REFLECT_UV:
    case VS_TEXTURE_UV_REFLECT: SendMatrix(16, m->world, 4); break;
    case VS_TEXTURE_SHADOW_UV:
    case VS_TEXTURE_UV_SHADOW: {
      // Without a shadow camera the projection is identity.
      VornMatrix shadow;
      shadow.Identity();
      if (const VornCamera* camera = VornModel::Module().shadowCamera)
        camera->GetViewProjectionMatrix(&shadow);
      VornMatrix m16;
      m16.Multiply(m->world, shadow);
      SendMatrix(16, m16, 4);
      break;
    }
    case VS_TEXTURE_TOON_REFLECT:
    case VS_TEXTURE_REFLECT_TOON:
      SendNegatedDirection(3, 0, m);
      SendMatrix(16, m->world, 4);
      break;
    default: break;
  }
}

void VornMesh::SetFogConstants(const VornMeshMatrixSet* m) {
  const uint32_t fog = FogModeOf(shaderDesc);
  if (fog == VS_FOG_NONE) {
    VornGraphics::SetRenderState(D3DRS_FOGENABLE, 0);
  } else if (fog == VS_FOG_LINEAR) {
    VornGraphics::SetRenderState(D3DRS_FOGENABLE, 1);
    SendMatrix(13, m->worldView, 3);
  } else if (fog == VS_FOG_RANGE) {
    VornGraphics::SetRenderState(D3DRS_FOGENABLE, 1);
    SendMatrix(13, m->world, 3);
  }
}

void VornMesh::DrawBoundingBox(uint32_t colour) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return;
  for (int e = 0; e < 12; ++e) {
    for (int end = 0; end < 2; ++end) {
      const float* corner = boxCorners[kBoxEdges[e][end]];
      boxLines[2 * e + end] = LineVertex{corner[0], corner[1], corner[2], colour};
    }
  }
  for (uint32_t stage = 0; stage < 4; ++stage) VornGraphics::SetTexture(nullptr, stage);
  // The corners are in world space already; a world transform left by other drawing would move
  // the lines.
  D3DMATRIX identity;
  work.Identity();
  work.ToD3DMatrix(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetVertexShader(kLineFvf);
  device->DrawPrimitiveUP(D3DPT_LINELIST, 12, boxLines, sizeof(LineVertex));
}
