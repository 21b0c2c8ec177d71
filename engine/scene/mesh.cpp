/*
 * Holds a mesh's vertices and indices in system memory, edits them there and writes them to device
 * buffers. AllocateCopies makes the copies, the caller fills them, and CreateBuffer then writes
 * them in the layout given by vertexKind and stride and computes the bounds. BakeLighting and
 * SetMorphTarget end in CreateBuffer because the buffers do not follow edits by themselves. A lost
 * device drops only the buffers, so a reset can rebuild them from the copies.
 */
#include "engine/scene/mesh.h"

#include <cmath>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/vector.h"
#include "engine/graphics/graphics.h"
#include "engine/scene/frame.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "platform/win32.h"

namespace {

void Progress(VornProgressCallback progress) {
  if (progress) progress(0);
}

// Per-vertex loops report progress for the first 1,024 of every 2,048 vertices.
void VertexProgress(VornProgressCallback progress, uint32_t done) {
  if (!(done & 1024)) Progress(progress);
}

// VirtualAlloc refuses a size of 0, so an empty mesh asks for 1 byte and can still get a valid
// pointer; the pages come zeroed.
void* AllocatePages(size_t bytes) {
  return VirtualAlloc(nullptr, bytes == 0 ? 1 : bytes, MEM_COMMIT, PAGE_READWRITE);
}

// One vertex in the buffer layout of its kind.
void WriteVertex(uint8_t* out, const VornMeshVertex& v, uint32_t kind) {
  const bool morph = kind == VORN_MESH_MORPH || kind == VORN_MESH_MORPH_SKIN;
  const bool skin = kind == VORN_MESH_SKIN || kind == VORN_MESH_MORPH_SKIN;
  auto put = [&out](const void* p, size_t n) {
    std::memcpy(out, p, n);
    out += n;
  };
  put(v.position, 12);
  put(v.normal, 12);
  if (morph) {
    put(v.morphPosition, 12);
    put(v.morphNormal, 12);
  }
  if (skin) {
    // The third weight is derived and not stored in the vertex: 0.5 and 0.25 leave 0.25, so the
    // three add up to 1.
    const float weights[3] = {v.weight0, v.weight1, 1.0f - v.weight0 - v.weight1};
    put(weights, 12);
    put(v.boneIndex, 4);
  }
  put(&v.diffuse, 4);
  put(&v.u, 4);
  put(&v.v, 4);
}

float Channel(float sum) {
  if (sum > 1.0f) return 1.0f;
  // A negative ambient level must not wrap round into a bright value.
  if (!(sum > 0.0f)) return 0.0f;
  return sum;
}

}  // namespace

// These sums must match what WriteVertex puts out, for example 24 + 24 + 12 = 60 for a morph
// vertex. An unknown kind gives 0, which any stride reaches, so CreateBuffer tests the kind as
// well.
uint32_t VornMesh::StrideOf(uint32_t kind) {
  switch (kind) {
    case VORN_MESH_PLAIN: return 36;
    case VORN_MESH_MORPH: return 60;
    case VORN_MESH_SKIN: return 52;
    case VORN_MESH_MORPH_SKIN: return 76;
    default: return 0;
  }
}

VornMesh::VornMesh() { world.Identity(); }

VornMesh::~VornMesh() {
  if (vertexShader) vertexShader->Release();
  vertexShader = nullptr;
  ReleaseBuffers();
  FreeCopies();
  materials.ReleaseAll();
}

void VornMesh::ReleaseBuffers() {
  if (indexBuffer) indexBuffer->Release();
  if (vertexBuffer) vertexBuffer->Release();
  indexBuffer = nullptr;
  vertexBuffer = nullptr;
}

void VornMesh::FreeCopies() {
  if (vertices) VirtualFree(vertices, 0, MEM_RELEASE);
  if (indices) VirtualFree(indices, 0, MEM_RELEASE);
  vertices = nullptr;
  indices = nullptr;
}

// Earlier copies are freed first. The counts stay 0 until both blocks exist, so a failure leaves
// an empty mesh and not counts without memory.
bool VornMesh::AllocateCopies(uint32_t vertexEntries, uint32_t indexEntries, uint32_t indexBytes) {
  FreeCopies();
  vertexCount = indexCount = 0;
  vertices =
      static_cast<VornMeshVertex*>(AllocatePages(size_t{vertexEntries} * sizeof(VornMeshVertex)));
  indices = static_cast<uint16_t*>(AllocatePages(size_t{indexEntries} * indexBytes));
  if (!vertices || !indices) {
    FreeCopies();
    return false;
  }
  vertexCount = vertexEntries;
  indexCount = indexEntries;
  return true;
}

// Direct3D 8 cannot reset a device while default-pool buffers exist, so they go here and
// CreateBuffer makes them anew after the reset.
void VornMesh::OnLostDevice() { ReleaseBuffers(); }

void VornMesh::OnResetDevice() { CreateBuffer(nullptr); }

uint32_t VornMesh::GetByteSize() {
  return stride * vertexCount + 2 * indexCount + static_cast<uint32_t>(sizeof(VornMesh));
}

void VornMesh::FindBone(VornObjectList*) {}

void VornMesh::CreateBuffer(VornProgressCallback progress) {
  const D3DPOOL pool = VornGraphics::GetCapsValue() == 1 ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
  ReleaseBuffers();
  Progress(progress);
  GenerateShader();
  Progress(progress);

  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device || FAILED(device->CreateIndexBuffer(indexCount * 2, D3DUSAGE_WRITEONLY,
                                                  D3DFMT_INDEX16, pool, &indexBuffer))) {
    indexBuffer = nullptr;
    VornApp::Log("ERROR : インデックスバッファの生成に失敗\n");
    return;
  }
  Progress(progress);
  if (FAILED(device->CreateVertexBuffer(stride * vertexCount, D3DUSAGE_WRITEONLY, 0, pool,
                                        &vertexBuffer))) {
    vertexBuffer = nullptr;
    VornApp::Log("ERROR :頂点バッファの生成に失敗\n");
    return;
  }

  Progress(progress);
  BYTE* bits = nullptr;
  if (indices && SUCCEEDED(indexBuffer->Lock(0, indexCount * 2, &bits, 0))) {
    std::memcpy(bits, indices, size_t{indexCount} * 2);
    indexBuffer->Unlock();
  }
  Progress(progress);
  if (SUCCEEDED(vertexBuffer->Lock(0, stride * vertexCount, &bits, 0))) {
    // The layout must fit the buffer: a stride smaller than the kind's would overrun it.
    if (vertices && vertexKind <= VORN_MESH_MORPH_SKIN && stride >= StrideOf(vertexKind)) {
      for (uint32_t i = 0; i < vertexCount; ++i) {
        WriteVertex(bits + size_t{i} * stride, vertices[i], vertexKind);
        VertexProgress(progress, i + 1);
      }
    }
    vertexBuffer->Unlock();
  }
  Progress(progress);
  ComputeBounds();
  Progress(progress);
}

void VornMesh::GenerateShader() {
  if (vertexShader) vertexShader->Release();
  vertexShader = CreateVertexShader();
  if (vertexShader) vertexShader->Generate(&shaderDesc);
}

void VornMesh::ComputeBounds() {
  if (!vertices || vertexCount == 0) return;
  // The box starts from a real vertex, since starting from 0 would pull in the origin. Both
  // positions count, so it also holds every linear blend between them.
  for (int a = 0; a < 3; ++a) boxMin[a] = boxMax[a] = vertices[0].position[a];
  for (uint32_t i = 0; i < vertexCount; ++i) {
    for (const float* p : {vertices[i].position, vertices[i].morphPosition}) {
      for (int a = 0; a < 3; ++a) {
        if (p[a] < boxMin[a]) boxMin[a] = p[a];
        if (p[a] > boxMax[a]) boxMax[a] = p[a];
      }
    }
  }
  for (int a = 0; a < 3; ++a) centre[a] = (boxMin[a] + boxMax[a]) / 2.0f;
  // Half the mean of the three extents, not a sphere around the corners: a 4 x 2 x 6 box gives 12
  // / 6 = 2.
  radius = ((boxMax[2] - boxMin[2]) + (boxMax[0] - boxMin[0]) + (boxMax[1] - boxMin[1])) / 6.0f;
}

// Needs indices stored as 32 bits, as in the height field's whole grid; with 16-bit ones, two
// entries would be read as one and the loop would run past the data. Each vertex sums its
// triangles' normals, weighted by the angle at that corner, and is normalised at the end.
void VornMesh::ComputeNormals() {
  if (!vertices || !indices) return;
  const auto* entries = reinterpret_cast<const uint32_t*>(indices);
  for (uint32_t i = 0; i < vertexCount; ++i) std::memset(vertices[i].normal, 0, 12);
  constexpr float kPi = 3.14159265f;
  constexpr float kInversePi = 0.318309886f;
  for (uint32_t t = 0; t < indexCount / 3; ++t) {
    const uint32_t ia = entries[3 * t], ib = entries[3 * t + 1], ic = entries[3 * t + 2];
    if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) continue;
    const float* pa = vertices[ia].position;
    const float* pb = vertices[ib].position;
    const float* pc = vertices[ic].position;
    const VornVector a(pa[0], pa[1], pa[2]), b(pb[0], pb[1], pb[2]), c(pc[0], pc[1], pc[2]);
    const VornVector ab = a - b, ca = c - a, bc = b - c;
    const float lab = ab.Length(), lca = ca.Length(), lbc = bc.Length();
    if (lab == 0.0f || lca == 0.0f || lbc == 0.0f) continue;
    VornVector n;
    // This order gives the opposite of (b - a) x (c - a); the subtraction below turns it back.
    n.Cross(ca, b - a);
    n.NormalizeSelf();
    // The edges run head to tail round the triangle, so acos gives the outer angle and pi minus it
    // the inner one: an equilateral corner has cosine -0.5, so 120 degrees, hence 60. Rounding can
    // push the cosine past 1, where acos gives NaN, so it is clamped.
    auto angle = [kPi](const VornVector& p, const VornVector& q, float lengths) {
      float cosine = p.Dot(q) / lengths;
      if (cosine > 1.0f) cosine = 1.0f;
      if (cosine < -1.0f) cosine = -1.0f;
      return kPi - std::acos(cosine);
    };
    const float angles[3] = {angle(ab, ca, lab * lca), angle(ab, bc, lab * lbc),
                             angle(ca, bc, lca * lbc)};
    const uint32_t corner[3] = {ia, ib, ic};
    for (int k = 0; k < 3; ++k) {
      float* normal = vertices[corner[k]].normal;
      const float w = angles[k] * kInversePi;
      normal[0] -= n.x * w;
      normal[1] -= n.y * w;
      normal[2] -= n.z * w;
    }
  }
  for (uint32_t i = 0; i < vertexCount; ++i) {
    float* normal = vertices[i].normal;
    VornVector v(normal[0], normal[1], normal[2]);
    v.NormalizeSelf();
    normal[0] = v.x, normal[1] = v.y, normal[2] = v.z;
  }
}

void VornMesh::BakeLighting(const VornMatrix* modelWorld, VornProgressCallback progress) {
  VornMatrix w, n;
  if (frame) {
    w = *frame->GetMatrix();
  } else {
    w.Identity();
  }
  if (modelWorld) w.MultiplySelf(*modelWorld);
  // Lights are brought into the mesh's space once, instead of each normal into the world. The
  // translation row is cleared before inverting because a direction must not shift with the mesh's
  // position.
  n = w;
  n.Set(4, 1, 0.0f), n.Set(4, 2, 0.0f), n.Set(4, 3, 0.0f), n.Set(4, 4, 1.0f);
  n.InverseSelf();

  float ambient = 0.0f;
  VornLight::GetAmbient(&ambient);
  VornVector direction[VornLight::kSlotCount];
  float colour[VornLight::kSlotCount][3];
  for (uint32_t i = 0; i < VornLight::kSlotCount; ++i) {
    VornLight::GetDirection(i, &direction[i]);
    direction[i].TransformCoordSelf(n);
    VornLight::GetDiffuse(i, &colour[i][0], &colour[i][1], &colour[i][2]);
  }
  for (uint32_t v = 0; vertices && v < vertexCount; ++v) {
    const float* normal = vertices[v].normal;
    const VornVector nv(normal[0], normal[1], normal[2]);
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < VornLight::kSlotCount; ++i) {
      // Directions point away from the light, so a normal of (0, 1, 0) under direction (0, -1, 0)
      // gets 1; surfaces turned away get 0.
      float k = -direction[i].Dot(nv);
      if (k < 0.0f) k = 0.0f;
      // Ambient is added per light and scaled by that light's colour, so a black light contributes
      // no ambient either.
      k += ambient;
      for (int c = 0; c < 3; ++c) sum[c] += k * colour[i][c];
    }
    // Alpha is full and red lands in bits 16 to 23, then green and blue: (1, 0.5, 0) becomes
    // 0xFFFF7F00, as 127.5 is cut to 127.
    uint32_t argb = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
      argb |= (static_cast<uint32_t>(Channel(sum[c]) * 255.0f) & 0xFFu) << (16 - 8 * c);
    vertices[v].diffuse = argb;
    VertexProgress(progress, v + 1);
  }
  CreateBuffer(progress);
}

// Returns null on success, else a message. Vertices pair up by number, hence the equal counts;
// positions and normals are copied, so the target is not needed afterwards.
const char* VornMesh::SetMorphTarget(VornMesh* target, VornProgressCallback progress) {
  if (!target || target->vertexCount != vertexCount || (vertexCount && !target->vertices))
    return "頂点数が一致しません";
  for (uint32_t i = 0; vertices && i < vertexCount; ++i) {
    std::memcpy(vertices[i].morphPosition, target->vertices[i].position, 12);
    std::memcpy(vertices[i].morphNormal, target->vertices[i].normal, 12);
  }
  // Kind, shader transform and stride must agree before CreateBuffer runs. A mesh that already
  // morphs keeps its kind and just takes the new target data.
  if (vertexKind == VORN_MESH_PLAIN) {
    vertexKind = VORN_MESH_MORPH;
    shaderDesc.transform = VS_TRANSFORM_MORPH;
  } else if (vertexKind == VORN_MESH_SKIN) {
    vertexKind = VORN_MESH_MORPH_SKIN;
    shaderDesc.transform = VS_TRANSFORM_MORPH_SKIN;
  }
  stride = StrideOf(vertexKind);
  CreateBuffer(progress);
  return nullptr;
}

VornMatrix* VornMesh::UpdateWorldMatrix(VornMatrix* out, const VornMatrix* frameMatrix,
                                        const VornMatrix* modelWorld) {
  VornMatrix identity;
  identity.Identity();
  // A null out is handed back as null, yet world is still updated.
  world.Multiply(frameMatrix ? *frameMatrix : identity, modelWorld ? *modelWorld : identity);
  if (out) *out = world;
  return out;
}

void VornMesh::SetMaterialValue(uint32_t index, uint32_t value, int32_t materialNo) {
  if (index >= VornMaterial::kValueCount) return;
  const uint32_t count = materials.GetCount();
  // With three materials, 1 means the second alone, while -1 or 3 means all of them.
  const bool every = materialNo < 0 || static_cast<uint32_t>(materialNo) >= count;
  uint32_t number = 0;
  for (VornObject* o = materials.GetTop(); o; o = o->GetNext(), ++number)
    if (every || number == static_cast<uint32_t>(materialNo))
      static_cast<VornMaterial*>(o)->GetValueTable()[index] = value;
}

void VornMesh::SetVertexShaderConstant(uint32_t index, uint32_t flag, const float* value) {
  if (index >= kUserVertexConstants) return;
  userVertexConstants[index].flag = flag;
  // A null value changes the flag but keeps the four floats stored before.
  if (value) std::memcpy(userVertexConstants[index].value, value, 16);
}

void VornMesh::SetPixelShaderConstant(uint32_t index, uint32_t flag, const float* value) {
  if (index >= kUserPixelConstants) return;
  userPixelConstants[index].flag = flag;
  if (value) std::memcpy(userPixelConstants[index].value, value, 16);
}
