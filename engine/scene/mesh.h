// One drawable piece of a model: a triangle list in a vertex and a 16-bit index buffer, rebuilt
// from page-granular system copies after a device loss; one material per index range; an
// object-space box (and its world-space corners and planes, written by the model); a world
// matrix; and a vertex shader generated from the mesh's descriptor. Before each draw the mesh
// fills the constant registers its shader reads (see shader.h for the layout).
//
// The model's mesh list holds the mesh's only reference; the model module carries device loss
// and reset down to every mesh.
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/scene/shader.h"
#include "platform/d3d8.h"

class VornFrame;
class VornMaterial;
struct ID3DXBuffer;
struct ID3DXMesh;
struct ID3DXSkinMesh;

// The record of the vertex system copy.
struct VornMeshVertex {
  float position[3];
  float normal[3];
  float morphPosition[3];
  float morphNormal[3];
  float weight0;
  float weight1;
  uint8_t boneIndex[4];
  uint32_t diffuse;  // ARGB
  float u;
  float v;
};

enum VornMeshVertexKind : uint32_t {
  VORN_MESH_PLAIN = 0,
  VORN_MESH_MORPH = 1,
  VORN_MESH_SKIN = 2,
  VORN_MESH_MORPH_SKIN = 3,
  VORN_MESH_EMPTY = 5,  // no vertex data yet
};

// The matrices one draw is built from, in the order the constant setters read them.
struct VornMeshMatrixSet {
  VornMatrix world;  // times the model module's mirror matrix while its mirror flag is set
  VornMatrix worldView;
  VornMatrix worldViewProjection;
  VornMatrix view;
  VornMatrix viewProjection;
  VornMatrix inverseWorld;
};

class VornMesh : public VornObject {
 public:
  static constexpr uint32_t kUserVertexConstants = 96;
  static constexpr uint32_t kUserPixelConstants = 8;
  // Bytes per vertex in the vertex buffer for kinds 0 to 3; 0 for any other kind.
  static uint32_t StrideOf(uint32_t kind);

  struct UserConstant {
    uint32_t flag;
    float value[4];
  };

  VornMesh();
  ~VornMesh() override;

  // Device loss drops both device buffers; a reset rebuilds shader, buffers and bounds.
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // stride x vertexCount + 2 x indexCount + the object itself.
  virtual uint32_t GetByteSize();
  // X-file meshes (mesh_d3dx.cpp). ConvertSkinMesh: the renderable D3DX mesh of the skin in
  // *out, the material ranges from its attribute table and the unused materials removed; 1, or 0
  // with its error line. LoadMaterials: one material per D3DXMATERIAL of the buffer.
  virtual uint32_t ConvertSkinMesh(ID3DXSkinMesh* source, ID3DXMesh** out,
                                   VornProgressCallback progress);
  virtual void LoadMaterials(uint32_t count, ID3DXBuffer* materials, VornProgressCallback progress);
  // Nothing to bind for a plain mesh.
  virtual void FindBone(VornObjectList* frames);
  virtual void ComputeBounds();
  // Angle-weighted face normals into every vertex of the copy; the index copy holds u32 entries
  // here (the height-field builder's work mesh). Triangles with an index outside the vertex copy
  // or an edge of length 0 add nothing.
  virtual void ComputeNormals();
  virtual void Rendering();
  virtual void DrawBoundingBox(uint32_t colour);
  // Entry index of the value table of material number materialNo, or of every material when
  // materialNo is negative or not below the material count. An index outside the table is
  // ignored.
  virtual void SetMaterialValue(uint32_t index, uint32_t value, int32_t materialNo);
  virtual void Reserved1(uint32_t, uint32_t) {}
  virtual void Reserved2(uint32_t, uint32_t, uint32_t) {}
  virtual void Reserved3(uint32_t, uint32_t) {}
  virtual void Reserved4(uint32_t) {}
  virtual void Reserved5(uint32_t) {}
  // New shader from shaderDesc, new device buffers filled from the copies, then the bounds. A
  // failed creation logs its line and stops there; the caller learns nothing else.
  virtual void CreateBuffer(VornProgressCallback progress);
  // Both system copies from the D3DX mesh (stride, vertexCount and indexCount set by the
  // caller), then CreateBuffer. 0 with nothing changed for a mesh the 16-bit index buffer cannot
  // hold: more than 65,536 vertices, or an index not below the vertex count.
  virtual uint32_t SetMeshData(ID3DXMesh* mesh, VornProgressCallback progress);
  // Null on success; the message text when the vertex counts differ (nothing changes then).
  virtual const char* SetMorphTarget(VornMesh* target, VornProgressCallback progress);
  virtual void SetMorphWeight(float value) { morphWeight = value; }
  virtual void SetStealthScale(float value) { stealthScale = value; }
  virtual void SetExtrusion(float value) { extrusion = value; }
  virtual void SetTextureOffsetU(float value) { textureOffsetU = value; }
  virtual void SetTextureOffsetV(float value) { textureOffsetV = value; }
  // A lit colour from the light table into every vertex of the copy, then CreateBuffer.
  virtual void BakeLighting(const VornMatrix* modelWorld, VornProgressCallback progress);
  // world = frameMatrix x modelWorld, copied to out; returns out.
  virtual VornMatrix* UpdateWorldMatrix(VornMatrix* out, const VornMatrix* frameMatrix,
                                        const VornMatrix* modelWorld);
  virtual void SetCommonConstants(const VornMeshMatrixSet* m);
  virtual void SetTransformConstants(const VornMeshMatrixSet* m);
  virtual void SetLightConstants(const VornMeshMatrixSet* m);
  virtual void SetTextureModeConstants(const VornMeshMatrixSet* m);
  virtual void SetFogConstants(const VornMeshMatrixSet* m);
  // Store a user constant (value may be null: only the flag changes). Rendering sends the
  // flagged ones after the mesh's own registers. An index outside the table is ignored.
  virtual void SetVertexShaderConstant(uint32_t index, uint32_t flag, const float* value);
  virtual void SetPixelShaderConstant(uint32_t index, uint32_t flag, const float* value);

  // Builders: page-granular system copies of vertexCount vertices and indexCount indices of
  // indexBytes each (2, or 4 for ComputeNormals), zero-filled; the old copies are freed and the
  // counts set. False (no copies, counts 0) when memory runs out.
  bool AllocateCopies(uint32_t vertices, uint32_t indexEntries, uint32_t indexBytes = 2);
  // A new vertex shader object generated from shaderDesc in place of the old one (none when
  // memory runs out; a descriptor the generator refuses leaves one without a device shader).
  void GenerateShader();

  char name[64] = {};
  VornObjectList materials;
  VornFrame* frame = nullptr;  // not owned
  float radius = 0.0f;
  float centre[3] = {};
  float boxMin[3] = {};
  float boxMax[3] = {};
  float boxCorners[8][3] = {};
  float boxPlanes[6][4] = {};
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  VornMeshVertex* vertices = nullptr;
  uint16_t* indices = nullptr;
  uint32_t visible = 1;
  uint32_t frustumCull = 1;
  uint32_t vertexKind = VORN_MESH_EMPTY;
  uint32_t stride = 0;
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  float morphWeight = 0.0f;
  float stealthScale = 0.0f;
  float extrusion = 0.0f;
  float textureOffsetU = 0.0f;
  float textureOffsetV = 0.0f;
  VornShaderDesc shaderDesc{VS_TRANSFORM_STATIC, VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE, 0};
  UserConstant userVertexConstants[kUserVertexConstants] = {};
  UserConstant userPixelConstants[kUserPixelConstants] = {};
  VornVertexShader* vertexShader = nullptr;
  VornMatrix world;

 protected:
  // The draw's matrices from the current camera, the mesh's world and the mirror setting.
  void BuildMatrixSet(VornMeshMatrixSet* m);
  // The flagged user constants to the device.
  void SendUserConstants();
  void ReleaseBuffers();
  void FreeCopies();
  // A shader object that the device took.
  bool HasShader();
  // Drawing steps shared with the skinned mesh: the visibility and frustum tests, the constant
  // registers, shader, stream and indices (false: nothing to draw); then one range drawn with a
  // material's colour and textures.
  bool BeginRendering();
  void DrawRange(VornMaterial* material, uint32_t minIndex, uint32_t vertices, uint32_t startIndex,
                 uint32_t primitives);
};
