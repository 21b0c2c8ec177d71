// "meshes": a model with one lit box mesh turning about the vertical axis, its bounding box drawn
// in lines, and a depth-coloured square behind it. The camera stands at (0, 0, -6) looking along
// +z (60 degrees of view, aspect 4 / 3), so the box's centre is the screen centre and the box
// face the ray through (320, 240) meets is the one whose normal faces the camera most: its
// colour is clamp(N . -L + ambient) x light x material, worked out here for the last frame's
// angle. The square at z = 14 (20 from the eye) fills the top-left corner with the grey of its
// z / w.
#include <algorithm>
#include <cmath>

#include "engine/graphics/graphics.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF183050u;
constexpr float kAmbient = 0.15f;
constexpr float kLight[3] = {1.0f, 0.9f, 0.7f};
constexpr float kMaterial[3] = {0.9f, 0.5f, 0.3f};
constexpr float kNear = 1.0f, kFar = 50.0f;
constexpr uint32_t kTurnPerFrame = 1500;

VornCamera* camera = nullptr;
VornModel* model = nullptr;
VornMesh* box = nullptr;
VornMesh* back = nullptr;
int lastFrame = 0;

VornMeshVertex Corner(float x, float y, float z, const float n[3]) {
  VornMeshVertex v{};
  const float p[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) {
    v.position[a] = v.morphPosition[a] = p[a];
    v.normal[a] = v.morphNormal[a] = n[a];
  }
  v.diffuse = 0xFFFFFFFFu;
  return v;
}

// A mesh on the model with its copies filled through `fill`, one material, buffers built.
template <class Fill>
VornMesh* AddMesh(uint32_t vertices, uint32_t indices, uint32_t color, Fill fill) {
  auto* mesh = new VornMesh();
  model->meshes.InsertEnd(mesh);
  if (!mesh->AllocateCopies(vertices, indices)) return nullptr;
  fill(mesh);
  mesh->vertexKind = VORN_MESH_PLAIN;
  mesh->stride = VornMesh::StrideOf(VORN_MESH_PLAIN);
  mesh->shaderDesc.color = color;
  auto* material = new VornMaterial();
  material->SetRange(0, indices / 3);
  mesh->materials.InsertEnd(material);
  mesh->CreateBuffer(nullptr);
  return mesh->vertexBuffer && mesh->indexBuffer ? mesh : nullptr;
}

// Six faces; with axes u, v where u x v = n, the corners n -/+ u -/+ v run clockwise seen from
// outside.
void FillBox(VornMesh* mesh) {
  static const float kFaces[6][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int f = 0; f < 6; ++f) {
    const float(*axes)[3] = kFaces[f];
    for (int k = 0; k < 4; ++k) {
      float p[3];
      for (int a = 0; a < 3; ++a)
        p[a] = axes[0][a] + kSigns[k][0] * axes[1][a] + kSigns[k][1] * axes[2][a];
      mesh->vertices[4 * f + k] = Corner(p[0], p[1], p[2], axes[0]);
    }
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) mesh->indices[6 * f + i] = static_cast<uint16_t>(4 * f + quad[i]);
  }
}

void FillBack(VornMesh* mesh) {
  const float n[3] = {0, 0, -1};
  const float corners[4][2] = {{-30, 30}, {0, 30}, {0, 8}, {-30, 8}};
  for (int k = 0; k < 4; ++k) mesh->vertices[k] = Corner(corners[k][0], corners[k][1], 14, n);
  const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) mesh->indices[i] = quad[i];
}

bool Setup(std::string* error) {
  camera = CreateCamera();
  model = new VornModel();
  VornModel::List().InsertEnd(model);
  if (!camera || !(box = AddMesh(24, 36, VS_COLOR_LIGHT, FillBox)) ||
      !(back = AddMesh(4, 6, VS_COLOR_DEPTH, FillBack))) {
    *error = "a camera or a mesh could not be created (see the log)";
    return false;
  }
  D3DMATERIAL8 m{};
  m.Diffuse = {kMaterial[0], kMaterial[1], kMaterial[2], 1.0f};
  static_cast<VornMaterial*>(box->materials.GetTop())->SetMaterial(&m);
  camera->SetPerspective(60.0f, kNear, kFar, 0.0f);
  const VornVector eye(0, 0, -6), target(0, 0, 0);
  camera->LookAt(&eye, &target, nullptr);
  camera->UpdateView();
  VornVector direction(0.5f, -0.4f, 0.75f);
  VornLight::SetDirection(0, &direction);
  VornLight::SetDiffuse(0, kLight[0], kLight[1], kLight[2]);
  VornLight::SetAmbient(kAmbient);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  return true;
}

// The box's world: a turn about y, then the top tipped towards the camera.
void BoxWorld(int frame, VornMatrix* world) {
  VornMatrix tilt;
  world->RotationY(static_cast<VornAngle>(frame * kTurnPerFrame + 1000));
  tilt.RotationX(static_cast<VornAngle>(-2500));
  world->MultiplySelf(tilt);
}

void Frame(int frame) {
  lastFrame = frame;
  camera->Apply();
  VornMatrix identity, world;
  identity.Identity();
  BoxWorld(frame, &world);
  for (VornMesh* mesh : {back, box}) {
    mesh->UpdateWorldMatrix(&mesh->world, &identity, mesh == box ? &world : &identity);
    VornGraphics::TransformBox(mesh->boxMin, mesh->boxMax, mesh->boxCorners,
                               reinterpret_cast<D3DXPLANE*>(&mesh->boxPlanes[0][0]), mesh->world);
    mesh->Rendering();
  }
  box->DrawBoundingBox(0xFFFFFF00u);
}

uint32_t Pack(const float rgb[3]) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c)
    out |= static_cast<uint32_t>(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f + 0.5f) << (16 - 8 * c);
  return out;
}

void Check(Problems* problems) {
  // The face nearest the camera along the centre ray: the largest -z of the turned normals.
  VornMatrix world;
  BoxWorld(lastFrame, &world);
  VornVector direction;
  VornLight::GetDirection(0, &direction);
  float best = 0.0f, k = 0.0f;
  for (int f = 0; f < 6; ++f) {
    VornVector n(f / 2 == 0 ? (f % 2 ? -1.0f : 1.0f) : 0.0f,
                 f / 2 == 1 ? (f % 2 ? -1.0f : 1.0f) : 0.0f,
                 f / 2 == 2 ? (f % 2 ? -1.0f : 1.0f) : 0.0f);
    n.TransformNormalSelf(world);
    if (-n.z > best) best = -n.z, k = -n.Dot(direction) + kAmbient;
  }
  float rgb[3];
  for (int c = 0; c < 3; ++c) rgb[c] = std::min(k * kLight[c] * kMaterial[c], 1.0f);
  ExpectPixel(problems, "lit box face at the centre", 320, 240, Pack(rgb));
  const float q = kFar / (kFar - kNear) * (20.0f - kNear) / 20.0f;  // view depth 20
  const float grey[3] = {q, q, q};
  ExpectPixel(problems, "depth square, top-left", 20, 20, Pack(grey));
  ExpectPixel(problems, "clear colour, bottom-right", 620, 460, kClear & 0xFFFFFFu);
}

void Teardown() {
  if (model) model->Release();
  if (camera) camera->Release();
  model = nullptr;
  camera = nullptr;
  box = back = nullptr;
}

}  // namespace

Demo MeshesDemo() { return Demo{"meshes", kClear, &Setup, &Frame, &Check, &Teardown}; }

}  // namespace vorndemo
