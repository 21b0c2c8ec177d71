// The sprite fixture with the camera, shader and model modules started, a camera at the origin
// looking along +z (90 degrees vertical field, near 1, far 100), an empty light table, and
// helpers that fill meshes by hand, place their boxes and record their draws.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/shader.h"
#include "engine/sprite/sprite_fixture.h"
#include "platform/d3dx8math.h"

using Reg = std::array<float, 4>;

struct Vec {
  float x, y, z;
};

class MeshTest : public SpriteTest {
 protected:
  void TearDown() override {
    for (VornMesh* m : meshes_) m->Release();
    meshes_.clear();
    VornModel::Finalize();
    VornShader::Finalize();
    VornCamera::Finalize();
    ClearLights();
    SpriteTest::TearDown();
  }

  static void ClearLights() {
    for (uint32_t i = 0; i < VornLight::kSlotCount; ++i) VornLight::Clear(i);
    VornLight::SetAmbient(0.0f);
  }

  void StartMeshes(bool softwareVertexProcessing = false) {
    StartSprites(softwareVertexProcessing);
    VornCamera::Initialize();
    VornShader::Initialize();
    VornModel::Initialize();
    ClearLights();
    VornMatrix view, projection;
    view.Identity();
    projection.PerspectiveFov(1.5707964f, 1.0f, 100.0f, 0.75f);
    VornCamera::SetCurrentView(view);
    VornCamera::SetCurrentProjection(projection);
    VornCamera::UpdateTransform();
    Log();
  }

  // StartMeshes with front faces clockwise on screen and the vertex colour as the pixel's.
  void StartMeshPictures() {
    StartMeshes();
    VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  }

  // A mesh of the kind with copies of the given vertices and indices, one material over every
  // triangle, buffers built; the test fixture keeps the reference. Builders that know no
  // morph target copy position and normal into the morph fields.
  VornMesh* Make(uint32_t kind, const std::vector<VornMeshVertex>& vertices,
                 const std::vector<uint16_t>& indices) {
    auto* mesh = new VornMesh();
    meshes_.push_back(mesh);
    EXPECT_TRUE(mesh->AllocateCopies(static_cast<uint32_t>(vertices.size()),
                                     static_cast<uint32_t>(indices.size())));
    for (size_t i = 0; i < vertices.size(); ++i) mesh->vertices[i] = vertices[i];
    for (size_t i = 0; i < indices.size(); ++i) mesh->indices[i] = indices[i];
    mesh->vertexKind = kind;
    mesh->stride = VornMesh::StrideOf(kind);
    constexpr uint32_t kTransforms[] = {VS_TRANSFORM_STATIC, VS_TRANSFORM_MORPH, VS_TRANSFORM_SKIN,
                                        VS_TRANSFORM_MORPH_SKIN};
    mesh->shaderDesc.transform = kTransforms[kind];
    auto* material = new VornMaterial();
    material->SetRange(0, static_cast<uint32_t>(indices.size() / 3));
    mesh->materials.InsertEnd(material);
    mesh->CreateBuffer(nullptr);
    Place(mesh);
    return mesh;
  }

  // The world matrix and the world-space box, as the model writes them.
  static void Place(VornMesh* mesh, const VornMatrix* world = nullptr) {
    if (world) mesh->world = *world;
    VornGraphics::TransformBox(mesh->boxMin, mesh->boxMax, mesh->boxCorners,
                               reinterpret_cast<D3DXPLANE*>(&mesh->boxPlanes[0][0]), mesh->world);
  }

  // (public: the tests' own builders use it too)
 public:
  static VornMeshVertex Vertex(float x, float y, float z, float nx = 0.0f, float ny = 0.0f,
                               float nz = -1.0f, uint32_t diffuse = 0xFFFFFFFF) {
    VornMeshVertex v{};
    const float p[3] = {x, y, z}, n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
      v.position[a] = v.morphPosition[a] = p[a];
      v.normal[a] = v.morphNormal[a] = n[a];
    }
    v.diffuse = diffuse;
    return v;
  }

 protected:
  // A square facing the camera at depth z, from (x0, y0) to (x1, y1), clockwise on screen.
  static void Square(std::vector<VornMeshVertex>* v, std::vector<uint16_t>* idx, float x0, float y0,
                     float x1, float y1, float z, uint32_t diffuse = 0xFFFFFFFF) {
    const auto base = static_cast<uint16_t>(v->size());
    v->push_back(Vertex(x0, y1, z, 0, 0, -1, diffuse));
    v->push_back(Vertex(x1, y1, z, 0, 0, -1, diffuse));
    v->push_back(Vertex(x1, y0, z, 0, 0, -1, diffuse));
    v->push_back(Vertex(x0, y0, z, 0, 0, -1, diffuse));
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) idx->push_back(static_cast<uint16_t>(base + i));
  }

  // The draws of one Rendering.
  std::vector<platform::testing::RecordedDraw> Draw(VornMesh* mesh) {
    platform::testing::RecordDraws(true);
    VornGraphics::BeginScene();
    mesh->Rendering();
    VornGraphics::EndScene();
    auto draws = platform::testing::RecordedDraws();
    platform::testing::RecordDraws(false);
    return draws;
  }

  static Reg Constant(uint32_t reg) {
    Reg r{};
    VornGraphics::GetDevice()->GetVertexShaderConstant(reg, r.data(), 1);
    return r;
  }
  // Every register 0 to 95 set to a marker that no upload writes.
  static void MarkConstants() {
    std::vector<float> marks(96 * 4, -777.0f);
    VornGraphics::GetDevice()->SetVertexShaderConstant(0, marks.data(), 96);
  }
  static bool Marked(uint32_t reg) { return Constant(reg) == Reg{-777, -777, -777, -777}; }
  // Register reg + r holds row r of the transpose of m, for `rows` rows.
  static void ExpectMatrix(uint32_t reg, const VornMatrix& m, int rows) {
    for (int r = 0; r < rows; ++r) {
      const Reg c = Constant(reg + r);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], m.Get(k + 1, r + 1), 1e-4f) << reg + r;
    }
  }

  // The pixel nearest to where a world point lands.
  static void Screen(const Vec& p, int32_t* x, int32_t* y) {
    VornMatrix vp;
    VornCamera::GetViewProjection(&vp);
    const float cx = p.x * vp.Get(1, 1) + p.y * vp.Get(2, 1) + p.z * vp.Get(3, 1) + vp.Get(4, 1);
    const float cy = p.x * vp.Get(1, 2) + p.y * vp.Get(2, 2) + p.z * vp.Get(3, 2) + vp.Get(4, 2);
    const float cw = p.x * vp.Get(1, 4) + p.y * vp.Get(2, 4) + p.z * vp.Get(3, 4) + vp.Get(4, 4);
    *x = static_cast<int32_t>(std::lround((cx / cw + 1.0f) * 320.0f));
    *y = static_cast<int32_t>(std::lround((1.0f - cy / cw) * 240.0f));
  }

  static void ExpectColour(uint32_t pixel, const float rgb[3], const char* what) {
    for (int c = 0; c < 3; ++c) {
      const int got = static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF);
      const int want = static_cast<int>(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f + 0.5f);
      EXPECT_NEAR(got, want, 2) << what << " channel " << c;
    }
  }

  std::vector<VornMesh*> meshes_;
};
